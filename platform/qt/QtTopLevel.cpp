#include <vantir/platform/qt/QtTopLevel.h>

#include <vantir/platform/qt/QtHostImpl.h>

namespace {

// A top-level window: the menu bar and the client area.
class TTopLevelWidget : public QMainWindow {
 public:
  TTopLevelWidget(HWND hwnd, QWidget* owner, Qt::WindowFlags flags) : QMainWindow(owner, flags), hwnd_(hwnd) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    // The program decides: WM_CLOSE, whose default handling destroys the window.
    event->ignore();
    const HWND hwnd = hwnd_;
    Deliver([hwnd] { HostClose(hwnd); });
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange && IsWindow(hwnd_)) {
      const bool minimized = (windowState() & Qt::WindowMinimized) != 0;
      if (minimized != (IsIconic(hwnd_) != 0)) {
        const HWND hwnd = hwnd_;
        Deliver([hwnd, minimized] { HostMinimized(hwnd, minimized); });
      }
    } else if (event->type() == QEvent::ActivationChange && g_impl && IsWindow(hwnd_)) {
      if (isActiveWindow()) {
        if (!g_impl->pendingActivation || g_impl->pendingActivation == hwnd_) {
          g_impl->pendingActivation = nullptr;
          if (GetActiveWindow() != hwnd_ || !GetForegroundWindow()) {
            const HWND hwnd = hwnd_;
            Deliver([hwnd] { HostActivate(hwnd); });
          }
        }
      }
    }
    QMainWindow::changeEvent(event);
  }

 private:
  HWND hwnd_;
};

// Another program may destroy one of our native windows (a window manager's
// "destroy", xdotool windowclose): the window is gone for the player, so the program
// hears it as a close, as if the window's close button had been pressed.
class TNativeDestroyFilter : public QAbstractNativeEventFilter {
 public:
  // The X window a top-level widget shows in now; 0 when it has none.
  static uint32_t NativeWindowId(const QWidget* widget) {
    const QWindow* window = widget ? widget->windowHandle() : nullptr;
    return window && window->handle() ? static_cast<uint32_t>(window->winId()) : 0;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (!g_impl || type != "xcb_generic_event_t") return false;
    // An X DestroyNotify event: type 17, then a sequence number, the window the event
    // was reported on and the window destroyed.
    constexpr uint8_t kDestroyNotify = 17;
    const auto* bytes = static_cast<const uint8_t*>(message);
    if ((bytes[0] & 0x7F) != kDestroyNotify) return false;
    uint32_t destroyed = 0;
    std::memcpy(&destroyed, bytes + 8, sizeof destroyed);
    for (const auto& [hwnd, native] : g_impl->natives) {
      if (IsChildWindow(hwnd) || NativeWindowId(native.widget) != destroyed) continue;
      const HWND closing = hwnd;
      const QPointer<QWidget> widget = native.widget;
      // Not from inside the toolkit's event dispatch: the close may end the program.
      // The toolkit destroys and makes native windows itself (a switch to full
      // screen): only a window it still counts as its shown one was taken from it.
      QTimer::singleShot(0, g_impl->filter, [closing, widget, destroyed] {
        if (!widget || !widget->isVisible() || NativeWindowId(widget) != destroyed) return;
        if (IsWindow(closing)) Deliver([closing] { HostClose(closing); });
      });
      break;
    }
    return false;
  }
};

// What lies around the client area once it no longer fills the window is black, as
// around a game's field on a screen of another shape.
class TStageWidget : public QWidget {
 public:
  explicit TStageWidget(HWND hwnd) : hwnd_(hwnd) {
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (g_impl && IsWindow(hwnd_)) g_impl->PlaceClient(hwnd_);
  }

 private:
  HWND hwnd_;
};

}  // namespace

QWidget* NewStageWidget(HWND hwnd) { return new TStageWidget(hwnd); }

QMainWindow* NewTopLevelWidget(HWND hwnd, Qt::WindowFlags flags) {
  return new TTopLevelWidget(hwnd, nullptr, flags);
}

std::unique_ptr<QAbstractNativeEventFilter> NewNativeDestroyFilter() {
  return std::make_unique<TNativeDestroyFilter>();
}

void TQtHost::TImpl::ApplyVisibility(HWND w) {
  QWidget* widget = Widget(w);
  if (!widget) return;
  const bool visible = (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0;
  if (IsChildWindow(w)) {
    widget->setVisible(visible);
    return;
  }
  if (!visible) {
    // The keyboard goes to another of our windows (the one a dialog was opened from).
    if (widget->isActiveWindow() || GetActiveWindow() == w) SettleFor(kHandOverMs);
    widget->hide();
  } else if (IsIconic(w)) {
    PlaceAwayFromOthersOnce(w);
    widget->showMinimized();
    KeepUsableIfNotMinimized(w);
  } else if (natives[w].fullScreen || natives[w].userFullScreen) {
    widget->showFullScreen();
  } else {
    PlaceAwayFromOthersOnce(w);
    if (widget->windowState() & (Qt::WindowMinimized | Qt::WindowFullScreen)) widget->showNormal();
    else widget->show();
  }
  TakeKeyboardIfActive(w);
}

void TQtHost::TImpl::KeepUsableIfNotMinimized(HWND w) {
  // Minimising is a request to the window manager, which may do something else with
  // it, and without one nothing at all: a window still shown once the request had
  // time to act was not minimised, and the program hears it restored, so that it is
  // not left looking minimised (and paused) on the screen with no way back.
  QTimer::singleShot(kSwitchSettleMs, filter, [w, widget = QPointer<QWidget>(Widget(w))] {
    if (!g_impl || !widget || !IsWindow(w) || !IsIconic(w)) return;
    const QWindow* window = widget->windowHandle();
    if (!window || !window->isExposed()) return;
    widget->showNormal();
    Deliver([w] { HostMinimized(w, false); });
  });
}

void TQtHost::TImpl::TakeKeyboardIfActive(HWND w) {
  // The program may activate a window, or focus one of its controls, before showing
  // it (a dialog focusing its edit as it opens); the native window cannot take the
  // keyboard until it is shown, so it takes it now.
  QWidget* top = Widget(w);
  if (!top || !top->isVisible() || IsIconic(w) || GetActiveWindow() != w) return;
  if (const HWND focus = GetFocus(); focus && focus != w && TopLevelWindowOf(focus) == w)
    if (QWidget* control = Client(focus)) control->setFocus(Qt::ActiveWindowFocusReason);
  if (top->isActiveWindow()) return;
  RequestActivation(w, top);
}

void TQtHost::TImpl::RequestActivation(HWND w, QWidget* top) {
  pendingActivation = w;
  SettleFor(kHandOverMs);
  top->raise();
  top->activateWindow();
}

void TQtHost::TImpl::SettleFor(int ms) {
  if (switchSettles.remainingTime() < ms) switchSettles.setRemainingTime(ms);
}

void TQtHost::TImpl::ApplicationStateChanged(Qt::ApplicationState state) {
  if (!g_impl || state == Qt::ApplicationActive) return;
  if (g_impl->switchSettles.hasExpired()) {
    ForegroundLost();
    return;
  }
  // Judged once the switch or hand-over has settled.
  QTimer::singleShot(g_impl->switchSettles.remainingTime() + 1, g_impl->filter, [] { JudgeInactive(true); });
}

void TQtHost::TImpl::JudgeInactive(bool mayReclaim) {
  if (!g_impl || QGuiApplication::applicationState() == Qt::ApplicationActive) return;
  if (!g_impl->switchSettles.hasExpired()) {
    QTimer::singleShot(g_impl->switchSettles.remainingTime() + 1, g_impl->filter,
                       [mayReclaim] { JudgeInactive(mayReclaim); });
    return;
  }
  // The keyboard was lost while it passed between our windows (a window manager that
  // focuses what lies under the pointer as one of them goes): the window the program
  // holds active asks for it once more before the program counts as inactive.
  const HWND active = GetActiveWindow();
  QWidget* top = g_impl->Widget(active);
  if (mayReclaim && top && top->isVisible() && !IsIconic(active)) {
    g_impl->RequestActivation(active, top);
    QTimer::singleShot(g_impl->switchSettles.remainingTime() + 1, g_impl->filter, [] { JudgeInactive(false); });
    return;
  }
  ForegroundLost();
}

void TQtHost::TImpl::ForegroundLost() {
  if (!g_impl || !GetForegroundWindow()) return;
  // Another program took the foreground.
  g_impl->pendingActivation = nullptr;
  Deliver([] {
    HostReleaseAllKeys();
    HostActivate(nullptr);
  });
}

void TQtHost::TImpl::ApplyFullScreen(HWND w) {
  auto* top = qobject_cast<QMainWindow*>(Widget(w));
  if (!top || IsChildWindow(w)) return;
  TNative& native = natives[w];
  const bool full = IsWindowFullScreen(w) != FALSE;
  if (native.fullScreen == full) return;
  native.fullScreen = full;
  switchSettles.setRemainingTime(kSwitchSettleMs);
  // Changing the flags hides the window; ApplyVisibility shows it again.
  if (full) {
    native.normalFlags = top->windowFlags();
    top->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    top->menuBar()->setVisible(false);
  } else {
    Qt::WindowFlags flags = native.normalFlags;
    flags.setFlag(Qt::WindowStaysOnTopHint, (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
    top->setWindowFlags(flags);
    top->menuBar()->setVisible(GetMenu(w) != nullptr);
  }
  // Bounds after the state: leaving full screen, Qt puts back a geometry of its own,
  // and may do so again once the server answers; a resizable window's field would
  // then grow to it, so its bounds are laid once more when the switch has settled.
  ApplyVisibility(w);
  RenewPixelChildren(w);
  ApplyBounds(w);
  if (!full)
    QTimer::singleShot(kSwitchSettleMs, top, [w] {
      if (g_impl && g_impl->natives.count(w)) g_impl->ApplyBounds(w);
    });
  if (top->isVisible()) {
    top->raise();
    if (GetActiveWindow() == w) RequestActivation(w, top);
  }
}

void TQtHost::EnterMenuBar(HWND w) {
  auto* top = qobject_cast<QMainWindow*>(impl_->Widget(w));
  if (!top || !top->isVisible() || IsIconic(w) || QApplication::activePopupWidget()) return;
  QMenuBar* bar = top->menuBar();
  QAction* first = nullptr;
  for (QAction* action : bar->actions())
    if (action->isEnabled() && action->isVisible() && !action->isSeparator()) {
      first = action;
      break;
    }
  if (!first) return;
  // Opened from the toolkit's own loop, as a click would open it: opened from inside
  // the program's dispatch, the menu takes the keys but is not drawn.
  QTimer::singleShot(0, bar, [bar, top, first = QPointer<QAction>(first)] {
    if (!first || QApplication::activePopupWidget()) return;
    if (!bar->isHidden()) {
      // The first menu opens from the bar: Left and Right go on to the others.
      bar->setActiveAction(first);
    } else if (QMenu* menu = first->menu()) {
      // Full screen shows no bar: the first menu opens at the window's corner.
      menu->popup(top->mapToGlobal(QPoint(0, 0)));
    }
  });
}

void TQtHost::TImpl::BuildMenu(HWND w) {
  auto* top = qobject_cast<QMainWindow*>(Widget(w));
  if (!top) return;
  QMenuBar* bar = top->menuBar();
  bar->clear();
  HMENU menu = GetMenu(w);
  const bool shown = menu != nullptr && !natives[w].fullScreen && !natives[w].userFullScreen;
  // The window grows or shrinks by the bar, once it holds its items; the client area
  // keeps its size.
  const bool barChanged = shown != !bar->isHidden();
  bar->setVisible(shown);
  if (!menu) {
    if (barChanged) ApplyBounds(w);
    return;
  }
  std::function<void(HMENU, QWidget*)> fill = [&](HMENU m, QWidget* into) {
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
      const UINT state = GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION);
      const QString text = FromUtf8(ShownMenuString(m, static_cast<UINT>(i)));
      if (state & MF_SEPARATOR) {
        if (auto* qmenu = qobject_cast<QMenu*>(into)) qmenu->addSeparator();
        continue;
      }
      if (HMENU sub = GetSubMenu(m, i)) {
        auto* qmenu = new QMenu(text, into);
        qmenu->setEnabled(!(state & (MF_GRAYED | MF_DISABLED)));
        QObject::connect(qmenu, &QMenu::aboutToShow, qmenu,
                         [w, sub] { Deliver([=] { HostMenuOpening(w, sub); }); });
        if (qobject_cast<QMenuBar*>(into)) {
          // A menu of the bar open is the program's menu loop: its idle work waits.
          QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [w] { Deliver([=] { HostMenuLoop(w, true); }); });
          QObject::connect(qmenu, &QMenu::aboutToHide, qmenu, [w] { Deliver([=] { HostMenuLoop(w, false); }); });
        }
        fill(sub, qmenu);
        if (auto* parentMenu = qobject_cast<QMenu*>(into)) parentMenu->addMenu(qmenu);
        else if (auto* parentBar = qobject_cast<QMenuBar*>(into)) parentBar->addMenu(qmenu);
        continue;
      }
      // Text after a tab is the shortcut's name, shown beside the caption; the program
      // handles the key itself.
      auto* action = new QAction(text, into);
      action->setEnabled(!(state & (MF_GRAYED | MF_DISABLED)));
      if (state & MF_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
      }
      const UINT id = GetMenuItemID(m, i);
      QObject::connect(action, &QAction::triggered, action,
                       [w, id] { Deliver([=] { HostMenuCommand(w, id); }); });
      into->addAction(action);
    }
  };
  fill(menu, bar);
  if (barChanged) ApplyBounds(w);
}

