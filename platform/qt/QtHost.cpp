/*
 * Binds the program's window handles to Qt widgets. The host creates a QApplication if none
 * exists. Its impl keeps a map from each HWND to its widgets and a reverse map from widgets to
 * HWNDs. Creating a window builds its widget and then replays caption, bounds, style, font and
 * cursor through the Apply methods. Later changes come in through NativeWindowChanged, which
 * dispatches to those same methods. g_impl lets capture-free Qt callbacks reach the live impl and
 * is cleared on destruction, so such callbacks then do nothing.
 */
#include <vantir/platform/qt/QtHost.h>

#include <vantir/platform/qt/QtHostImpl.h>
#include <vantir/platform/qt/QtControls.h>
#include <vantir/platform/qt/QtKeys.h>
#include <vantir/platform/qt/QtMessages.h>
#include <vantir/platform/qt/QtPixelWidget.h>
#include <vantir/platform/qt/QtTopLevel.h>

namespace qt_host {

// Set only at the end of the constructor and cleared in the destructor; the callbacks connected
// below check it before use.
TQtHost::TImpl* g_impl = nullptr;

}  // namespace qt_host

TQtHost::TQtHost(int& argc, char** argv, int fitWidth, int fitHeight) : impl_(std::make_unique<TImpl>()) {
  InstallQtMessageFilter();
  if (!QApplication::instance()) {
    IgnoreUnusableScaleFactor(argc > 0 ? argv[0] : nullptr);
    // Pixels shown 1:1 need whole scale factors.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    // The toolkit fixes its scale factor as it starts, before it knows the screen to
    // us: a first start on a copy of the arguments finds the screen, and when the
    // game's window would not fit at the toolkit's factor, the real start uses one
    // that fits.
    std::vector<std::string> copies(argv, argv + argc);
    // QApplication may rewrite argc and argv, so the probe gets its own copies and the real start
    // still sees the caller's originals.
    std::vector<char*> probeArgv;
    for (std::string& a : copies) probeArgv.push_back(a.data());
    probeArgv.push_back(nullptr);
    int probeArgc = argc;
    double current = 0, fitting = 0;
    if (fitWidth > 0 && fitHeight > 0) {
      // The probe lives only inside this block and is gone before the real application is created.
      QApplication probe(probeArgc, probeArgv.data());
      if (QScreen* screen = QGuiApplication::primaryScreen()) current = screen->devicePixelRatio();
      fitting = FittingScale(fitWidth, fitHeight);
    }
    const QByteArray userFactor = qgetenv("QT_SCALE_FACTOR");
    const bool change = fitting > 0 && std::abs(fitting - current) > 1e-6;
    if (change) {
      // The fit is applied relative to what the probe found and on top of any user factor. For
      // example, a user factor of 2, a probe ratio of 2 and a fit of 1 give 2 * 1 / 2 = 1.
      const double given = userFactor.isEmpty() ? 1.0 : std::max(0.01, userFactor.toDouble());
      qputenv("QT_SCALE_FACTOR", QByteArray::number(given * fitting / current, 'g', 10));
    }
    impl_->ownApplication = std::make_unique<QApplication>(argc, argv);
    if (change) {
      // The variable is put back as the user left it, so the override affects only this one start.
      if (userFactor.isEmpty()) qunsetenv("QT_SCALE_FACTOR");
      else qputenv("QT_SCALE_FACTOR", userFactor);
    }
  }
  impl_->wake.setSingleShot(true);
  // Idle waits end a tick before a frame is due; a coarse timer could miss it.
  impl_->wake.setTimerType(Qt::PreciseTimer);
  impl_->presenter = TXShmPresenter::Open();
  impl_->putTimer.setSingleShot(true);
  impl_->putTimer.setInterval(0);
  // The zero-interval single-shot timer runs PutPending once control returns to the event loop,
  // reaching the impl through g_impl.
  QObject::connect(&impl_->putTimer, &QTimer::timeout, [] {
    if (g_impl) g_impl->PutPending();
  });
  impl_->filter = NewKeyFilter(qApp);
  qApp->installEventFilter(impl_->filter);
  impl_->nativeFilter = NewNativeDestroyFilter();
  qApp->installNativeEventFilter(impl_->nativeFilter.get());
  // The key filter is the context object, so this connection ends when the destructor deletes the
  // filter.
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, impl_->filter,
                   &TImpl::ApplicationStateChanged);
  impl_->WatchScreens();
  g_impl = impl_.get();
}

void TQtHost::TImpl::WatchScreens() {
  // A screen change only drops the cached size; ScreenSize measures again on its next call.
  auto forget = [] {
    if (g_impl) g_impl->screenSize.reset();
  };
  auto watch = [this, forget](QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, filter, forget);
    screenSize.reset();
  };
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  QObject::connect(qApp, &QGuiApplication::screenAdded, filter, watch);
  QObject::connect(qApp, &QGuiApplication::screenRemoved, filter, forget);
  QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, filter, forget);
}

QSize TQtHost::TImpl::ScreenSize() {
  if (!screenSize) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a fixed 1280x1024 is reported, and it is cached like a measured
    // size.
    screenSize = screen ? screen->geometry().size() : QSize(1280, 1024);
  }
  return *screenSize;
}

bool TQtHost::SetWindowIcon(const std::vector<std::string_view>& pngImages) {
  QIcon icon;
  // A PNG that fails to load ends the call before the icon is set, so a partial set is never
  // applied.
  for (std::string_view png : pngImages) {
    QPixmap pixmap;
    if (!pixmap.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                             static_cast<uint>(png.size()), "PNG"))
      return false;
    icon.addPixmap(pixmap);
  }
  QApplication::setWindowIcon(icon);
  return true;
}

TQtHost::~TQtHost() {
  RetireHost(this);
  // SetCursorVisible pushes the blank override cursor only once, so it is popped only once here.
  if (impl_->cursorHidden) QGuiApplication::restoreOverrideCursor();
  qApp->removeEventFilter(impl_->filter);
  qApp->removeNativeEventFilter(impl_->nativeFilter.get());
  delete impl_->filter;
  // Only top-level widgets are deleted directly; child widgets have Qt parents under them and are
  // deleted along with them.
  for (auto& [hwnd, native] : impl_->natives)
    if (native.widget && !IsChildWindow(hwnd)) delete native.widget.data();
  impl_->natives.clear();
  g_impl = nullptr;
}

uint32_t TQtHost::TickCount() { return SystemTickCount(); }
void TQtHost::Sleep(uint32_t ms) { SystemSleep(ms); }
void TQtHost::YieldUntilNextTick() { SystemYieldUntilNextTick(); }

bool TQtHost::ProcessEvents(uint32_t timeoutMs) {
  if (!impl_->pendingPuts.empty()) impl_->PutPending();
  // If the counter changed during this call, something was delivered; ProcessEvents returns that.
  const int before = impl_->delivered;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Destroyed windows' widgets go once no Qt handler of theirs is running.
  if (impl_->handlerDepth == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (impl_->delivered == before && timeoutMs != 0) {
    // Sleep in the event loop until something happens or the time is up.
    if (timeoutMs != 0xFFFFFFFFu) impl_->wake.start(static_cast<int>(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF)));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Stopped so that a timer left over from this wait cannot end a later one early.
    impl_->wake.stop();
  }
  return impl_->delivered != before;
}

void TQtHost::CreateNativeWindow(HWND w) {
  TImpl::TNative native;
  const DWORD style = static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(w, GWL_EXSTYLE));
  if (!(style & WS_CHILD)) {
    QWidget* owner = GetParent(w) ? impl_->Widget(GetParent(w)) : nullptr;
    Qt::WindowFlags flags = owner ? Qt::Dialog : Qt::Window;
    if (exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    if (exStyle & WS_EX_TOOLWINDOW) flags |= Qt::Tool;
    // Without a maximize box, the title bar is built from title, system menu and close hints only,
    // so no maximize button is offered.
    if (!(style & WS_MAXIMIZEBOX)) flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    // Owned windows are not Qt children: disabling the owner for a modal dialog must
    // leave the dialog usable. The owner is only the native transient parent.
    QMainWindow* top = NewTopLevelWidget(w, flags);
    if (owner) {
      // winId creates the native windows; without them windowHandle may be null and no transient
      // parent can be set.
      top->winId();
      owner->winId();
      if (top->windowHandle() && owner->windowHandle())
        top->windowHandle()->setTransientParent(owner->windowHandle());
    }
    QWidget* stage = NewStageWidget(w);
    top->setCentralWidget(stage);
    auto* client = new TPixelWidget(w, stage);
    native.stage = stage;
    native.resizable = !owner && (style & WS_MINIMIZEBOX);
    top->menuBar()->setVisible(false);
    // Closing the frame must not delete it; the widget lives until DestroyNativeWindow.
    top->setAttribute(Qt::WA_DeleteOnClose, false);
    native.widget = top;
    native.client = client;
    // Both the frame and the pixel client map back to w, so events on either one find the window.
    impl_->owners[top] = w;
    impl_->owners[client] = w;
  } else {
    QWidget* parent = impl_->Client(GetParent(w));
    QWidget* widget = nullptr;
    if (IsClass(w, "EDIT")) {
      if (style & ES_MULTILINE) {
        auto* memo = new QTextEdit(parent);
        memo->setAcceptRichText(false);
        memo->setLineWrapMode(QTextEdit::NoWrap);
        QObject::connect(memo, &QTextEdit::textChanged, memo, [w, memo] {
          Deliver([=] { HostControlTextChanged(w, FromQtText(memo->toPlainText(), true)); });
        });
        widget = memo;
      } else {
        auto* edit = new QLineEdit(parent);
        // textEdited fires only for user edits, not for setText, so text set by ApplyCaption is
        // not reported back.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [w](const QString& text) {
          Deliver([=] { HostControlTextChanged(w, FromQtText(text, false)); });
        });
        widget = edit;
      }
    } else if (IsClass(w, "BUTTON")) {
      auto* button = new QPushButton(parent);
      button->setDefault(style & BS_DEFPUSHBUTTON);
      QObject::connect(button, &QPushButton::clicked, button,
                       [w] { Deliver([=] { HostButtonClicked(w); }); });
      widget = button;
    } else if (IsClass(w, "STATIC")) {
      widget = new QLabel(parent);
    } else {
      widget = impl_->NewPixelChild(w, parent);
    }
    // A parent that shows pixels directly stops doing so once it holds a child widget.
    if (auto* parentPixels = dynamic_cast<TPixelWidget*>(parent)) parentPixels->SetDirect(false);
    native.widget = widget;
    native.client = widget;
    impl_->owners[widget] = w;
  }
  // The entry must exist before the Apply calls, which look the window up by its handle.
  impl_->natives[w] = native;
  impl_->ApplyCaption(w);
  impl_->ApplyBounds(w);
  impl_->ApplyStyle(w);
  impl_->ApplyFont(w);
  impl_->ApplyCursor(w);
  // Only children get their visibility applied here; top-level widgets stay hidden until a
  // Visibility change.
  if (style & WS_CHILD) impl_->ApplyVisibility(w);
}

TPixelWidget* TQtHost::TImpl::NewPixelChild(HWND w, QWidget* parent) {
  auto* pixels = new TPixelWidget(w, parent);
  // A window in memory the X server reads (a child window showing pixels) shows its
  // frames without Qt's copy into its backing store.
  TPixelView view;
  // Direct display needs a presenter, the window's pixels, and that memory shared with the X
  // server. If any of these is missing, the widget is left as created and SetDirect(true) is not
  // called.
  if (presenter && GetWindowPixels(w, view) && presenter->Shares(view)) pixels->SetDirect(true);
  return pixels;
}

void TQtHost::TImpl::RenewPixelChildren(HWND w) {
  for (HWND child : GetChildWindows(w)) {
    auto found = natives.find(child);
    if (found == natives.end()) continue;
    auto* old = dynamic_cast<TPixelWidget*>(found->second.widget.data());
    // Only pixel children that already have a native window are replaced.
    if (!old || !old->testAttribute(Qt::WA_NativeWindow)) continue;
    const bool focused = old->hasFocus();
    // The replacement takes over the maps and bounds before the old widget is hidden. Focus moves
    // to it if the old one had it.
    TPixelWidget* fresh = NewPixelChild(child, old->parentWidget());
    owners.erase(old);
    owners[fresh] = child;
    found->second.widget = fresh;
    found->second.client = fresh;
    old->hide();
    old->deleteLater();
    ApplyBounds(child);
    ApplyCursor(child);
    ApplyVisibility(child);
    if (focused) fresh->setFocus(Qt::OtherFocusReason);
  }
}

void TQtHost::DestroyNativeWindow(HWND w) {
  auto it = impl_->natives.find(w);
  if (it == impl_->natives.end()) return;
  // QPointer turns null if the widget is already deleted; then only the maps are cleaned.
  QPointer<QWidget> widget = it->second.widget;
  QPointer<QWidget> client = it->second.client;
  // The owner entries go first, so events arriving before the deferred delete no longer map to w.
  impl_->owners.erase(widget.data());
  impl_->owners.erase(client.data());
  impl_->natives.erase(it);
  // A pending activation of this window is dropped along with the window.
  if (impl_->pendingActivation == w) impl_->pendingActivation = nullptr;
  if (widget) {
    widget->hide();
    // The window may be going away inside one of its own event handlers.
    widget->deleteLater();
  }
}

void TQtHost::NativeWindowChanged(HWND w, TNativeChange change) {
  switch (change) {
    case TNativeChange::Visibility: impl_->ApplyVisibility(w); break;
    case TNativeChange::Caption: impl_->ApplyCaption(w); break;
    case TNativeChange::Bounds: impl_->ApplyBounds(w); break;
    case TNativeChange::Style: impl_->ApplyStyle(w); break;
    case TNativeChange::Menu: impl_->BuildMenu(w); break;
    case TNativeChange::Font: impl_->ApplyFont(w); break;
    case TNativeChange::Cursor: impl_->ApplyCursor(w); break;
    case TNativeChange::FullScreen: impl_->ApplyFullScreen(w); break;
    case TNativeChange::Selection: impl_->ApplySelection(w); break;
  }
}

void TQtHost::ActivateNativeWindow(HWND w) {
  QWidget* widget = impl_->Widget(w);
  // Hidden or already active windows are left alone; the rest go through RequestActivation.
  if (!widget || !widget->isVisible()) return;
  if (widget->isActiveWindow()) return;
  impl_->RequestActivation(w, widget);
}

void TQtHost::FocusNativeWindow(HWND w) {
  if (QWidget* client = impl_->Client(w)) client->setFocus(Qt::OtherFocusReason);
}

void TQtHost::SetCursorVisible(bool visible) {
  // Repeats are ignored, so each hide pushes the override cursor once and each show pops it once.
  if (visible == !impl_->cursorHidden) return;
  impl_->cursorHidden = !visible;
  if (visible) QGuiApplication::restoreOverrideCursor();
  else QGuiApplication::setOverrideCursor(Qt::BlankCursor);
}

TPixelLayout TQtHost::ScreenFormat() { return TPixelLayout{}; }

int TQtHost::ScreenDepth() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // 0 when there is no primary screen.
  return screen ? screen->depth() : 0;
}

int TQtHost::ScreenWidth() { return impl_->ScreenSize().width(); }
int TQtHost::ScreenHeight() { return impl_->ScreenSize().height(); }

void* TQtHost::NativeWidget(HWND w) const { return impl_->Widget(w); }
void* TQtHost::ClientWidget(HWND w) const { return impl_->Client(w); }
