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

}  // namespace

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
    widget->hide();
  } else if (IsIconic(w)) {
    widget->showMinimized();
  } else if (natives[w].fullScreen) {
    widget->showFullScreen();
  } else {
    if (widget->windowState() & (Qt::WindowMinimized | Qt::WindowFullScreen)) widget->showNormal();
    else widget->show();
  }
  TakeKeyboardIfActive(w);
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
  pendingActivation = w;
  top->raise();
  top->activateWindow();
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
  // Bounds after the state: leaving full screen, Qt puts back a geometry of its own.
  ApplyVisibility(w);
  ApplyBounds(w);
  if (top->isVisible()) {
    top->raise();
    if (GetActiveWindow() == w) {
      pendingActivation = w;
      top->activateWindow();
    }
  }
}

void TQtHost::TImpl::BuildMenu(HWND w) {
  auto* top = qobject_cast<QMainWindow*>(Widget(w));
  if (!top) return;
  QMenuBar* bar = top->menuBar();
  bar->clear();
  HMENU menu = GetMenu(w);
  bar->setVisible(menu != nullptr && !natives[w].fullScreen);
  if (!menu) return;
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
}

