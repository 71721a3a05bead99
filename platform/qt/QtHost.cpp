#include <vantir/platform/qt/QtHost.h>

#include <QAbstractNativeEventFilter>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QValidator>
#include <QWheelEvent>
#include <QWindow>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <vantir/platform/base/CodePage.h>
#include <vantir/platform/gdi/Fonts.h>
#include <vantir/platform/windows/KeyTable.h>
#include <vantir/platform/windows/Keyboard.h>
#include <vantir/platform/pixels/Pixels.h>
#include <vantir/platform/windows/Screen.h>
#include <vantir/platform/base/SystemClock.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/dinput/Mouse.h>
#include <vantir/platform/qt/QtMessages.h>
#include <vantir/platform/qt/XShmPresenter.h>

namespace {

// How long a switch to or from full screen may take to show the window again.
constexpr int kSwitchSettleMs = 1000;
// Room kept for a window manager's borders and title bar: what they take is known
// only once a window is framed, and not reliably while it changes state.
constexpr int kBorderAllowance = 8;
constexpr int kTitleAllowance = 32;

// A client rectangle as shown, shrunk, rounded outwards.
QRect ScaledRect(const RECT& r, double shrink) {
  if (shrink == 1.0) return QRect(r.left, r.top, RectWidth(r), RectHeight(r));
  return QRectF(r.left * shrink, r.top * shrink, RectWidth(r) * shrink, RectHeight(r) * shrink)
      .toAlignedRect();
}

bool IsClass(HWND w, const char* name) { return strcasecmp(GetClassNameA(w).c_str(), name) == 0; }
bool IsChildWindow(HWND w) { return (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) != 0; }

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The platform's line breaks are CR LF; Qt's are LF.
QString ToQtText(const std::string& s) { return FromUtf8(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
std::string FromQtText(const QString& s, bool multiLine) {
  QString t = s;
  if (multiLine) t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return t.toUtf8().toStdString();
}

// Qt keys to virtual keys, for events that carry no native scan code. Printable keys
// are their (upper-case) characters.
BYTE VirtualKeyOf(int key) {
  if (key > 0 && key < 0x80) return VirtualKeyOfCharacter(static_cast<char32_t>(key));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<BYTE>(VK_F1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    default: return 0;
  }
}

// X11 key codes are evdev codes + 8.
bool ScanCodeOfNative(quint32 native, BYTE& scan, bool& extended) {
  return native >= 8 && ScanCodeOfEvdev(native - 8, scan, extended);
}

}  // namespace

// ---- widgets ----

namespace {

// A narrow edit's rules: its limit counts bytes of the text's code page 932 form, and
// with ES_OEMCONVERT a character that code page lacks shows as the '?' it becomes.
// What does not fit is cut from what was just typed or pasted, in whole characters.
class TCodePageValidator : public QValidator {
 public:
  TCodePageValidator(QLineEdit* edit, int limit, bool convert)
      : QValidator(edit), edit_(edit), limit_(limit), convert_(convert) {}

  State validate(QString& input, int& pos) const override {
    if (convert_) {
      QString shown;
      for (const char32_t c : input.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        const bool lacking = c != U'?' && Utf8ToCp932(one.toUtf8().toStdString()) == "?";
        shown += lacking ? QStringLiteral("?") : one;
      }
      if (shown.size() != input.size()) pos = std::min<int>(pos, static_cast<int>(shown.size()));
      input = shown;
    }
    if (limit_ <= 0 || Bytes(input) <= limit_) return Acceptable;
    // The part that changed: between what the old and the new text share at the front
    // and at the back.
    const QString old = edit_->text();
    qsizetype front = 0;
    while (front < old.size() && front < input.size() && old[front] == input[front]) ++front;
    qsizetype back = 0;
    while (back < old.size() - front && back < input.size() - front &&
           old[old.size() - 1 - back] == input[input.size() - 1 - back])
      ++back;
    QList<uint> inserted = input.mid(front, input.size() - front - back).toUcs4();
    const QString head = input.left(front), tail = input.right(back);
    while (!inserted.isEmpty() && Bytes(head + QString::fromUcs4(reinterpret_cast<const char32_t*>(inserted.constData()), inserted.size()) + tail) > limit_)
      inserted.removeLast();
    const QString kept = QString::fromUcs4(reinterpret_cast<const char32_t*>(inserted.constData()), inserted.size());
    if (Bytes(head + kept + tail) > limit_) return Invalid;
    input = head + kept + tail;
    pos = static_cast<int>(head.size() + kept.size());
    return Acceptable;
  }

 private:
  static int Bytes(const QString& text) { return static_cast<int>(Utf8ToCp932(text.toUtf8().toStdString()).size()); }
  QLineEdit* edit_;
  int limit_;
  bool convert_;
};

}  // namespace

struct TQtHost::TImpl {
  struct TNative {
    QPointer<QWidget> widget;  // the top-level window or the child widget
    QPointer<QWidget> client;  // where the client pixels / children go
    bool fullScreen = false;   // shown frameless over the whole screen
    // A top-level window too large for the screen even at scale 1 shows its client
    // area shrunk by this much (children and their pixels with it).
    double shrink = 1.0;
    Qt::WindowFlags normalFlags;
  };
  std::unordered_map<HWND, TNative> natives;
  std::unordered_map<const QWidget*, HWND> owners;  // widget -> window
  QTimer wake;
  int delivered = 0;  // platform calls made from native events
  int handlerDepth = 0;
  HWND pendingActivation = nullptr;
  // Switching a window to or from full screen hides and shows it again; the program
  // may look inactive meanwhile without another program having the foreground.
  QDeadlineTimer switchSettles;
  bool cursorHidden = false;
  std::unique_ptr<QApplication> ownApplication;
  // Pixels shown straight from their memory (made after, and gone before, the
  // application and its X connection), and what waits to be shown that way.
  std::unique_ptr<TXShmPresenter> presenter;
  std::unordered_map<HWND, std::vector<RECT>> pendingPuts;
  QTimer putTimer;
  void PutPending();
  // The primary screen's size, asked for by every present; read again after the
  // toolkit reports a change of screens or of a screen's geometry.
  std::optional<QSize> screenSize;
  QSize ScreenSize();
  void WatchScreens();
  QObject* filter = nullptr;
  std::unique_ptr<QAbstractNativeEventFilter> nativeFilter;
  // Key events already passed on (Qt offers one event to each parent in turn).
  const QEvent* lastKey = nullptr;
  ulong lastKeyTime = 0;
  int lastKeyCode = 0;
  int lastKeyType = 0;

  HWND WindowOf(const QObject* object) const {
    for (auto* w = qobject_cast<const QWidget*>(object); w; w = w->parentWidget()) {
      auto it = owners.find(w);
      if (it != owners.end()) return it->second;
    }
    return nullptr;
  }
  HWND TopLevelWindowOf(HWND w) const {
    while (w && IsChildWindow(w)) w = GetParent(w);
    return w;
  }
  double ShrinkOf(HWND w) const {
    auto it = natives.find(TopLevelWindowOf(w));
    return it == natives.end() ? 1.0 : it->second.shrink;
  }
  QWidget* Widget(HWND w) const {
    auto it = natives.find(w);
    return it == natives.end() ? nullptr : it->second.widget.data();
  }
  QWidget* Client(HWND w) const {
    auto it = natives.find(w);
    return it == natives.end() ? nullptr : it->second.client.data();
  }
  // A switch to or from full screen is on its way: it applies bounds and z-order itself.
  bool SwitchPending(HWND w) const {
    auto it = natives.find(w);
    return it != natives.end() && it->second.fullScreen != (IsWindowFullScreen(w) != FALSE);
  }

  void ApplyBounds(HWND w);
  double ShrinkToFit(HWND w, QWidget* top, int width, int height);
  QPoint InsideAvailableArea(HWND w, QWidget* top, QPoint at);
  void ApplyVisibility(HWND w);
  void TakeKeyboardIfActive(HWND w);
  void ApplyStyle(HWND w);
  void ApplyFullScreen(HWND w);
  static void ForegroundLost();
  void ApplyCaption(HWND w);
  void ApplyFont(HWND w);
  void ApplyColors(HWND w);
  void BuildMenu(HWND w);
  void ApplyCursor(HWND w);
  void ApplySelection(HWND w);
};

namespace {

TQtHost::TImpl* g_impl = nullptr;

// Runs a platform call made from a Qt event handler. Counted, so that waiting knows
// something arrived, and marked, so that widgets are not deleted under a handler.
template <typename F>
void Deliver(F call) {
  if (!g_impl) return;
  ++g_impl->delivered;
  ++g_impl->handlerDepth;
  call();
  if (g_impl) --g_impl->handlerDepth;
}

// A window's client area showing its pixel buffer.
class TPixelWidget : public QWidget {
 public:
  TPixelWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
  }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    Mouse(WM_MOUSEMOVE, event);
    // DirectInput's mouse counts movement, wherever the pointer is.
    const QPoint global = event->globalPosition().toPoint();
    if (pointerKnown_) {
      const QPoint d = global - lastPointer_;
      Deliver([d] { HostMouseMotion(d.x(), d.y(), 0); });
    }
    lastPointer_ = global;
    pointerKnown_ = true;
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) Mouse(WM_LBUTTONDOWN, event);
    if (event->button() == Qt::RightButton) Mouse(WM_RBUTTONDOWN, event);
    MouseButton(event->button(), true);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) Mouse(WM_LBUTTONUP, event);
    if (event->button() == Qt::RightButton) Mouse(WM_RBUTTONUP, event);
    MouseButton(event->button(), false);
  }
  void leaveEvent(QEvent*) override { pointerKnown_ = false; }
  void wheelEvent(QWheelEvent* event) override {
    const int notches = event->angleDelta().y();
    Deliver([notches] { HostMouseMotion(0, 0, notches); });
  }
  static void MouseButton(Qt::MouseButton button, bool down) {
    const int index = button == Qt::LeftButton     ? 0
                      : button == Qt::RightButton  ? 1
                      : button == Qt::MiddleButton ? 2
                      : button == Qt::BackButton   ? 3
                                                   : -1;
    if (index >= 0) Deliver([index, down] { HostMouseButton(index, down); });
  }
  void Mouse(UINT message, QMouseEvent* event) {
    const double shrink = g_impl ? g_impl->ShrinkOf(hwnd_) : 1.0;
    const QPoint p = (event->position() / shrink).toPoint();
    const HWND hwnd = hwnd_;
    Deliver([=] { HostMouseEvent(hwnd, message, p.x(), p.y()); });
  }
  QPoint lastPointer_;
  bool pointerKnown_ = false;

  void paintEvent(QPaintEvent* event) override {
    if (!IsWindow(hwnd_)) return;
    if (direct_) {
      const QRect r = event->rect();
      if (Put(RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1})) g_impl->presenter->Sent();
      return;
    }
    TPixelView view;
    if (!GetWindowPixels(hwnd_, view)) return;
    QImage image = Wrap(view);
    if (image.isNull()) return;
    QPainter painter(this);
    // The buffer is in device-independent pixels; a whole-factor ratio keeps it crisp,
    // and a screen too small for the window at 1 gets it smoothly shrunk.
    const double shrink = g_impl ? g_impl->ShrinkOf(hwnd_) : 1.0;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, shrink != 1.0);
    painter.drawImage(QRectF(0, 0, view.width * shrink, view.height * shrink), image);
  }

 public:
  ~TPixelWidget() override {
    if (direct_ && g_impl && g_impl->presenter) g_impl->presenter->Forget(static_cast<uint32_t>(internalWinId()));
  }
  // Shown from the window's pixel memory by the X server itself: a native window that
  // Qt leaves to us to paint, not a part of the top-level window's backing store. Only
  // while the widget has no children of its own (they would be painted over) and its
  // pixels are not scaled.
  bool Direct() const { return direct_; }
  void SetDirect(bool direct) {
    if (direct == direct_) return;
    direct_ = direct;
    if (direct) {
      setAttribute(Qt::WA_DontCreateNativeAncestors);
      setAttribute(Qt::WA_NativeWindow);
    }
    setAttribute(Qt::WA_PaintOnScreen, direct);
    update();
  }
  QPaintEngine* paintEngine() const override { return nullptr; }
  // Shows rect (client coordinates) of the window's pixels; false when they cannot be
  // shown that way any more, and the widget then paints through Qt again.
  bool Put(const RECT& rect) {
    TPixelView view;
    const bool put = g_impl && g_impl->presenter && PixelRatio() == 1 && g_impl->ShrinkOf(hwnd_) == 1.0 &&
                     !HasChildWidgets() &&
                     GetWindowPixels(hwnd_, view) &&
                     g_impl->presenter->Put(static_cast<uint32_t>(winId()), view, rect);
    if (!put) SetDirect(false);
    return put;
  }

 private:
  bool HasChildWidgets() const {
    for (const QObject* child : children())
      if (child->isWidgetType()) return true;
    return false;
  }
  bool direct_ = false;
  // The device pixel ratio, asked for by every put: read again once the widget is shown
  // anew, resized or moved to another screen.
  double pixelRatio_ = 0;
  double PixelRatio() {
    if (pixelRatio_ == 0) pixelRatio_ = devicePixelRatio();
    return pixelRatio_;
  }
  bool event(QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::ScreenChangeInternal || type == QEvent::Show || type == QEvent::Resize ||
        type == QEvent::WinIdChange || type == QEvent::ParentChange)
      pixelRatio_ = 0;
    return QWidget::event(event);
  }

  QImage Wrap(const TPixelView& view) {
    const TPixelView v = WithDefaultMasks(view);
    const auto* bits = static_cast<const uchar*>(v.bits);
    if (v.bitCount == 32 && v.redMask == 0xFF0000 && v.greenMask == 0xFF00 && v.blueMask == 0xFF)
      return QImage(bits, v.width, v.height, v.pitch, QImage::Format_RGB32);
    if (v.bitCount == 16 && v.redMask == 0xF800 && v.greenMask == 0x07E0 && v.blueMask == 0x1F)
      return QImage(bits, v.width, v.height, v.pitch, QImage::Format_RGB16);
    if (v.bitCount == 16 && v.redMask == 0x7C00 && v.greenMask == 0x03E0 && v.blueMask == 0x1F)
      return QImage(bits, v.width, v.height, v.pitch, QImage::Format_RGB555);
    // Anything else goes through a 32-bit copy.
    converted_ = TPixelBuffer(v.width, v.height, 32);
    CopyPixels(converted_.View(), RECT{0, 0, v.width, v.height}, v, RECT{0, 0, v.width, v.height});
    const TPixelView& c = converted_.View();
    return QImage(static_cast<const uchar*>(c.bits), c.width, c.height, c.pitch, QImage::Format_RGB32);
  }

  HWND hwnd_;
  TPixelBuffer converted_;
};

// Scroll bars shown as needed can keep each other once shown, each narrowing the
// view for the other (text laid out before its lines were spaced, or before the
// window took its width). Where the whole text fits the view without them, there
// are none.
void FitMemoScrollBars(QTextEdit* memo) {
  const QSizeF text = memo->document()->documentLayout()->documentSize();
  const QSize view = memo->contentsRect().size();
  const Qt::ScrollBarPolicy policy =
      text.width() <= view.width() && text.height() <= view.height() ? Qt::ScrollBarAlwaysOff
                                                                     : Qt::ScrollBarAsNeeded;
  memo->setHorizontalScrollBarPolicy(policy);
  memo->setVerticalScrollBarPolicy(policy);
}

// A multi-line edit spaces its lines by the character height of its font (the
// font's pixel size), as the platform's edits do, rather than by the face's full
// ascent, descent and gap: a window laid out for 12-pixel lines shows all of them.
// The text keeps a pixel from the border.
QTextBlockFormat MemoLineSpacing(QTextEdit* memo) {
  QTextBlockFormat spacing;
  if (const int pixels = memo->font().pixelSize(); pixels > 0)
    spacing.setLineHeight(pixels, QTextBlockFormat::FixedHeight);
  return spacing;
}

void SpaceMemoLines(QTextEdit* memo) {
  QSignalBlocker block(memo);
  memo->document()->setDocumentMargin(1);
  QTextCursor all(memo->document());
  all.select(QTextCursor::Document);
  all.mergeBlockFormat(MemoLineSpacing(memo));
  FitMemoScrollBars(memo);
}

// New text is laid out once, already spaced.
void SetMemoText(QTextEdit* memo, const QString& text) {
  {
    QSignalBlocker block(memo);
    memo->clear();
    memo->document()->setDocumentMargin(1);
    QTextCursor cursor(memo->document());
    cursor.setBlockFormat(MemoLineSpacing(memo));
    cursor.insertText(text);
  }
  FitMemoScrollBars(memo);
}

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

class TEventFilter : public QObject {
 public:
  using QObject::QObject;

 private:
  // A key held down as a window opens (the paddle's key as the name prompt appears)
  // repeats into that window: its repeats are not typing there. Keys are followed
  // from their first press to their release.
  bool HeldFromAnotherWindow(QWidget* widget, const QKeyEvent* key) {
    QWidget* window = widget->window();
    if (!key->isAutoRepeat()) {
      if (key->type() == QEvent::KeyPress) pressedIn_[key->key()] = window;
      else pressedIn_.erase(key->key());
      return false;
    }
    const auto found = pressedIn_.find(key->key());
    return key->type() == QEvent::KeyPress && found != pressedIn_.end() && found->second != window;
  }
  std::unordered_map<int, QPointer<QWidget>> pressedIn_;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!g_impl) return false;
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
      // The user put the keyboard on a control (clicked it, tabbed to it).
      auto found = g_impl->owners.find(static_cast<QWidget*>(watched));
      if (found != g_impl->owners.end() && IsWindow(found->second) && GetFocus() != found->second) {
        const HWND hwnd = found->second;
        Deliver([hwnd] { SetFocus(hwnd); });
      }
      return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    if (watched->isWidgetType() && HeldFromAnotherWindow(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)))
      return true;
    // Keys pressed in an open menu belong to it: Esc closes the menu, arrows and
    // Return move and choose. The program's window must not see them as its own;
    // releases still reach it, so that a key held as the menu opened comes up.
    if (event->type() == QEvent::KeyPress &&
        (QApplication::activePopupWidget() || qobject_cast<QMenu*>(watched) ||
         qobject_cast<QMenuBar*>(watched)))
      return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Qt offers an unaccepted key to each parent in turn: pass it on once.
    if (g_impl->lastKey == event && g_impl->lastKeyTime == key->timestamp() &&
        g_impl->lastKeyCode == key->key() && g_impl->lastKeyType == event->type())
      return false;
    HWND hwnd = g_impl->WindowOf(watched);
    if (!hwnd) return false;
    g_impl->lastKey = event;
    g_impl->lastKeyTime = key->timestamp();
    g_impl->lastKeyCode = key->key();
    g_impl->lastKeyType = event->type();
    const bool down = event->type() == QEvent::KeyPress;
    if (!down && key->isAutoRepeat()) return false;
    BYTE scan = 0, vk = 0;
    bool extended = false;
    // One mapping for the key state and DirectInput: the native key gives the scan
    // code, and the scan code the virtual key.
    const bool native = ScanCodeOfNative(key->nativeScanCode(), scan, extended);
    if (native) vk = VirtualKeyOfScan(scan, extended);
    if (!vk) {
      vk = VirtualKeyOf(key->key());
      if (!vk) return false;
      if (!native) scan = ScanCodeOfVirtualKey(vk, extended);
    }
    Deliver([=] { HostKeyEvent(hwnd, vk, scan, extended, down); });
    return false;
  }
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

void TQtHost::TImpl::ApplyBounds(HWND w) {
  RECT r;
  if (!GetWindowRect(w, r)) return;
  if (IsChildWindow(w)) {
    const double s = ShrinkOf(w);
    if (QWidget* widget = Widget(w)) {
      widget->setGeometry(QRectF(r.left * s, r.top * s, RectWidth(r) * s, RectHeight(r) * s).toRect());
      if (auto* memo = qobject_cast<QTextEdit*>(widget)) FitMemoScrollBars(memo);
    }
    return;
  }
  QWidget* top = Widget(w);
  QWidget* client = Client(w);
  if (!top || !client || SwitchPending(w)) return;
  const double shrink = ShrinkToFit(w, top, RectWidth(r), RectHeight(r));
  client->setFixedSize(QSizeF(RectWidth(r) * shrink, RectHeight(r) * shrink).toSize());
  top->adjustSize();
  top->move(InsideAvailableArea(w, top, QPoint(r.left, r.top)));
  if (shrink != natives[w].shrink) {
    natives[w].shrink = shrink;
    for (HWND child : GetChildWindows(w)) ApplyBounds(child);
    client->update();
  }
}

double TQtHost::TImpl::ShrinkToFit(HWND w, QWidget* top, int width, int height) {
  // The scale factor is whole and at least 1 (FittingScale); on a screen too small
  // for the window even at 1 (a 640 x 480 screen and a 480-pixel play field under a
  // menu bar), its client area is shown smaller rather than cut off.
  QScreen* screen = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
  if (!screen || natives[w].fullScreen || width <= 0 || height <= 0) return 1.0;
  const QSize area = screen->availableGeometry().size();
  const int frameW = kBorderAllowance, frameH = kTitleAllowance;
  const QMenuBar* bar = qobject_cast<QMainWindow*>(top) ? static_cast<QMainWindow*>(top)->menuBar() : nullptr;
  const int menuH = bar && !bar->isHidden() ? bar->sizeHint().height() : 0;
  const double fitW = static_cast<double>(area.width() - frameW) / width;
  const double fitH = static_cast<double>(area.height() - frameH - menuH) / height;
  return std::clamp(std::min(fitW, fitH), 0.25, 1.0);
}

QPoint TQtHost::TImpl::InsideAvailableArea(HWND w, QWidget* top, QPoint at) {
  // A window at its designed place must not hang off the screen (a dialog placed for
  // a larger screen, or a scaled one); where it is larger than the area, its top left
  // shows.
  QScreen* screen = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
  if (!screen || natives[w].fullScreen) return at;
  const QRect area = screen->availableGeometry();
  const QSize size = top->size() + QSize(kBorderAllowance, kTitleAllowance);
  const int x = std::max(area.left(), std::min(at.x(), area.right() + 1 - size.width()));
  const int y = std::max(area.top(), std::min(at.y(), area.bottom() + 1 - size.height()));
  return QPoint(x, y);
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

void TQtHost::TImpl::ApplyStyle(HWND w) {
  QWidget* widget = Widget(w);
  if (!widget) return;
  const DWORD style = static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
  widget->setEnabled(!(style & WS_DISABLED));
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setReadOnly(style & ES_READONLY);
    const LRESULT limit = SendMessageA(w, EM_GETLIMITTEXT, 0, 0);
    const bool convert = (style & ES_OEMCONVERT) != 0;
    // Every character takes at least one byte.
    edit->setMaxLength(limit > 0 ? static_cast<int>(std::min<LRESULT>(limit, 32767)) : 32767);
    const QValidator* old = edit->validator();
    if (limit > 0 || convert) edit->setValidator(new TCodePageValidator(edit, static_cast<int>(limit), convert));
    else edit->setValidator(nullptr);
    delete old;
  }
  if (auto* memo = qobject_cast<QTextEdit*>(widget)) memo->setReadOnly(style & ES_READONLY);
  if (!IsChildWindow(w) && !natives[w].fullScreen && !SwitchPending(w)) {
    const bool topmost = (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    if (topmost != widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
      const bool shown = widget->isVisible();
      widget->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
      if (shown) widget->show();
    }
    if (topmost && widget->isVisible()) widget->raise();
  }
  ApplyColors(w);
}

void TQtHost::TImpl::ApplyCaption(HWND w) {
  QWidget* widget = Widget(w);
  if (!widget) return;
  const std::string text = GetWindowTextA(w);
  if (!IsChildWindow(w)) {
    widget->setWindowTitle(FromUtf8(text));
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    if (edit->text() != FromUtf8(text)) {
      QSignalBlocker block(edit);
      edit->setText(FromUtf8(text));
    }
  } else if (auto* memo = qobject_cast<QTextEdit*>(widget)) {
    if (FromQtText(memo->toPlainText(), true) != text) {
      SetMemoText(memo, ToQtText(text));
    }
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(FromUtf8(text));
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(ToQtText(text));
  }
}

void TQtHost::TImpl::ApplyFont(HWND w) {
  QWidget* widget = Widget(w);
  if (!widget || !IsChildWindow(w)) return;
  TResolvedFont font;
  if (!ResolveFont(GetWindowFont(w), font)) return;
  QFont qfont(FromUtf8(font.family));
  qfont.setPixelSize(std::max(1, font.pixelSize));
  qfont.setBold(font.bold);
  qfont.setItalic(font.italic);
  widget->setFont(qfont);
  if (auto* memo = qobject_cast<QTextEdit*>(widget)) SpaceMemoLines(memo);
}

void TQtHost::TImpl::ApplyColors(HWND w) {
  QWidget* widget = Widget(w);
  if (!widget || !IsChildWindow(w)) return;
  if (!IsClass(w, "EDIT") && !IsClass(w, "STATIC") && !IsClass(w, "BUTTON")) return;
  COLORREF text, back;
  GetControlColors(w, text, back);
  const QColor fg(GetRValue(text), GetGValue(text), GetBValue(text));
  const QColor bg(GetRValue(back), GetGValue(back), GetBValue(back));
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, bg);
  palette.setColor(QPalette::Window, bg);
  palette.setColor(QPalette::Button, bg);
  palette.setColor(QPalette::Text, fg);
  palette.setColor(QPalette::WindowText, fg);
  palette.setColor(QPalette::ButtonText, fg);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

void TQtHost::TImpl::ApplyCursor(HWND w) {
  QWidget* client = Client(w);
  if (!client) return;
  Qt::CursorShape shape = Qt::ArrowCursor;
  switch (CursorId(GetWindowCursor(w))) {
    case 0: shape = Qt::BlankCursor; break;
    case IDC_IBEAM: shape = Qt::IBeamCursor; break;
    case IDC_WAIT: shape = Qt::WaitCursor; break;
    case IDC_CROSS: shape = Qt::CrossCursor; break;
    case IDC_HAND: shape = Qt::PointingHandCursor; break;
    default: break;
  }
  if (shape == Qt::ArrowCursor) client->unsetCursor();
  else client->setCursor(shape);
}

void TQtHost::TImpl::ApplySelection(HWND w) {
  auto* edit = qobject_cast<QLineEdit*>(Widget(w));
  if (!edit) return;
  const LRESULT sel = SendMessageA(w, EM_GETSEL, 0, 0);
  // Positions count characters; the edit counts UTF-16 units.
  const QList<uint> chars = edit->text().toUcs4();
  auto unit = [&](int position) {
    return static_cast<int>(QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()),
                                              std::min<qsizetype>(position, chars.size())).size());
  };
  const int start = unit(LOWORD(sel)), end = unit(HIWORD(sel));
  edit->setSelection(start, end - start);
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
      const QString text = FromUtf8(GetMenuStringA(m, static_cast<UINT>(i), MF_BYPOSITION));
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

// ---- the host ----

namespace {

// What a top-level window adds to its client area at most: a menu bar and a window
// manager's title bar and borders, in the toolkit's pixels at scale 1.
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 56;

// The scale factor for a main window of that client size on the primary screen: the
// current one when the window fits, else the largest whole factor below it that fits,
// and 1 at least (ShrinkToFit shows a window smaller where even 1 is too large). 0
// when there is nothing to judge.
double FittingScale(int fitWidth, int fitHeight) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || fitWidth <= 0 || fitHeight <= 0) return 0;
  const double current = screen->devicePixelRatio();
  const QSize area = screen->availableGeometry().size() * current;  // device pixels
  const double needW = fitWidth + kFrameAllowanceWidth, needH = fitHeight + kFrameAllowanceHeight;
  auto fits = [&](double scale) { return needW * scale <= area.width() && needH * scale <= area.height(); };
  if (fits(current)) return current;
  for (int whole = static_cast<int>(std::ceil(current)) - 1; whole > 1; --whole)
    if (fits(whole)) return whole;
  return std::min(current, 1.0);
}

}  // namespace

TQtHost::TQtHost(int& argc, char** argv, int fitWidth, int fitHeight) : impl_(std::make_unique<TImpl>()) {
  InstallQtMessageFilter();
  if (!QApplication::instance()) {
    // Pixels shown 1:1 need whole scale factors.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    // The toolkit fixes its scale factor as it starts, before it knows the screen to
    // us: a first start on a copy of the arguments finds the screen, and when the
    // game's window would not fit at the toolkit's factor, the real start uses one
    // that fits.
    std::vector<std::string> copies(argv, argv + argc);
    std::vector<char*> probeArgv;
    for (std::string& a : copies) probeArgv.push_back(a.data());
    probeArgv.push_back(nullptr);
    int probeArgc = argc;
    double current = 0, fitting = 0;
    if (fitWidth > 0 && fitHeight > 0) {
      QApplication probe(probeArgc, probeArgv.data());
      if (QScreen* screen = QGuiApplication::primaryScreen()) current = screen->devicePixelRatio();
      fitting = FittingScale(fitWidth, fitHeight);
    }
    const QByteArray userFactor = qgetenv("QT_SCALE_FACTOR");
    const bool change = fitting > 0 && std::abs(fitting - current) > 1e-6;
    if (change) {
      const double given = userFactor.isEmpty() ? 1.0 : std::max(0.01, userFactor.toDouble());
      qputenv("QT_SCALE_FACTOR", QByteArray::number(given * fitting / current, 'g', 10));
    }
    impl_->ownApplication = std::make_unique<QApplication>(argc, argv);
    if (change) {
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
  QObject::connect(&impl_->putTimer, &QTimer::timeout, [] {
    if (g_impl) g_impl->PutPending();
  });
  impl_->filter = new TEventFilter(qApp);
  qApp->installEventFilter(impl_->filter);
  impl_->nativeFilter = std::make_unique<TNativeDestroyFilter>();
  qApp->installNativeEventFilter(impl_->nativeFilter.get());
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, impl_->filter,
                   [](Qt::ApplicationState state) {
                     if (!g_impl || state == Qt::ApplicationActive) return;
                     if (!g_impl->switchSettles.hasExpired()) {
                       // Judge once the switch has settled.
                       QTimer::singleShot(g_impl->switchSettles.remainingTime() + 1,
                                          g_impl->filter, [] {
                                            if (QGuiApplication::applicationState() !=
                                                Qt::ApplicationActive)
                                              TImpl::ForegroundLost();
                                          });
                       return;
                     }
                     TImpl::ForegroundLost();
                   });
  impl_->WatchScreens();
  g_impl = impl_.get();
}

void TQtHost::TImpl::WatchScreens() {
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
    screenSize = screen ? screen->geometry().size() : QSize(1280, 1024);
  }
  return *screenSize;
}

bool TQtHost::SetWindowIcon(const std::vector<std::string_view>& pngImages) {
  QIcon icon;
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
  if (impl_->cursorHidden) QGuiApplication::restoreOverrideCursor();
  qApp->removeEventFilter(impl_->filter);
  qApp->removeNativeEventFilter(impl_->nativeFilter.get());
  delete impl_->filter;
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
  const int before = impl_->delivered;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Destroyed windows' widgets go once no Qt handler of theirs is running.
  if (impl_->handlerDepth == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (impl_->delivered == before && timeoutMs != 0) {
    // Sleep in the event loop until something happens or the time is up.
    if (timeoutMs != 0xFFFFFFFFu) impl_->wake.start(static_cast<int>(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF)));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
    if (!(style & WS_MAXIMIZEBOX)) flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    // Owned windows are not Qt children: disabling the owner for a modal dialog must
    // leave the dialog usable. The owner is only the native transient parent.
    auto* top = new TTopLevelWidget(w, nullptr, flags);
    if (owner) {
      top->winId();
      owner->winId();
      if (top->windowHandle() && owner->windowHandle())
        top->windowHandle()->setTransientParent(owner->windowHandle());
    }
    auto* client = new TPixelWidget(w, top);
    top->setCentralWidget(client);
    top->menuBar()->setVisible(false);
    top->setAttribute(Qt::WA_DeleteOnClose, false);
    native.widget = top;
    native.client = client;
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
      auto* pixels = new TPixelWidget(w, parent);
      // A window in memory the X server reads (a child window showing pixels) shows
      // its frames without Qt's copy into its backing store.
      TPixelView view;
      if (impl_->presenter && GetWindowPixels(w, view) && impl_->presenter->Shares(view))
        pixels->SetDirect(true);
      widget = pixels;
    }
    if (auto* parentPixels = dynamic_cast<TPixelWidget*>(parent)) parentPixels->SetDirect(false);
    native.widget = widget;
    native.client = widget;
    impl_->owners[widget] = w;
  }
  impl_->natives[w] = native;
  impl_->ApplyCaption(w);
  impl_->ApplyBounds(w);
  impl_->ApplyStyle(w);
  impl_->ApplyFont(w);
  impl_->ApplyCursor(w);
  if (style & WS_CHILD) impl_->ApplyVisibility(w);
}

void TQtHost::DestroyNativeWindow(HWND w) {
  auto it = impl_->natives.find(w);
  if (it == impl_->natives.end()) return;
  QPointer<QWidget> widget = it->second.widget;
  QPointer<QWidget> client = it->second.client;
  impl_->owners.erase(widget.data());
  impl_->owners.erase(client.data());
  impl_->natives.erase(it);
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
  if (!widget || !widget->isVisible()) return;
  if (widget->isActiveWindow()) return;
  impl_->pendingActivation = w;
  widget->raise();
  widget->activateWindow();
}

void TQtHost::FocusNativeWindow(HWND w) {
  if (QWidget* client = impl_->Client(w)) client->setFocus(Qt::OtherFocusReason);
}

void TQtHost::PresentWindow(HWND w, const RECT& rect) {
  QWidget* client = impl_->Client(w);
  if (!client) return;
  auto* pixels = dynamic_cast<TPixelWidget*>(client);
  // A window shown shrunk on a small screen is scaled by Qt's painter; the direct path
  // puts pixels one to one.
  const double shrink = impl_->ShrinkOf(w);
  if (pixels && pixels->Direct() && shrink != 1.0) pixels->SetDirect(false);
  if (!pixels || !pixels->Direct()) {
    client->update(ScaledRect(rect, shrink));
    return;
  }
  // Shown at the event loop's next turn, as Qt's own updates are. A frame comes as
  // the runs of rows it changed: runs that meet are put as one.
  auto [pending, first] = impl_->pendingPuts.try_emplace(w);
  std::vector<RECT>& rects = pending->second;
  RECT grown;
  const RECT* last = rects.empty() ? nullptr : &rects.back();
  if (last && last->left == rect.left && last->right == rect.right && rect.top <= last->bottom &&
      rect.bottom >= last->top) {
    UnionRect(rects.back(), rects.back(), rect);
  } else if (rects.size() >= 16) {
    UnionRect(grown, rects.back(), rect);
    for (const RECT& r : rects) UnionRect(grown, grown, r);
    rects.assign(1, grown);
  } else {
    rects.push_back(rect);
  }
  // Our loop puts them first thing in ProcessEvents. A part painted from inside a Qt
  // handler may come in one of Qt's own loops (a modal box), which the timer serves;
  // unlike a posted event it needs no wake-up call. The frames our loop draws need none.
  if (first && impl_->pendingPuts.size() == 1 && impl_->handlerDepth > 0) impl_->putTimer.start();
}

void TQtHost::TImpl::PutPending() {
  if (putTimer.isActive()) putTimer.stop();
  std::unordered_map<HWND, std::vector<RECT>> puts;
  puts.swap(pendingPuts);
  bool sent = false;
  for (const auto& [w, rects] : puts) {
    auto* pixels = IsWindow(w) ? dynamic_cast<TPixelWidget*>(Client(w)) : nullptr;
    if (!pixels) continue;
    for (const RECT& rect : rects) {
      if (!pixels->Direct()) {
        pixels->update(rect.left, rect.top, RectWidth(rect), RectHeight(rect));
        continue;
      }
      // A hidden window is painted when it is shown again.
      if (pixels->isVisible() && pixels->Put(rect)) sent = true;
    }
  }
  if (sent) presenter->Sent();
}

std::unique_ptr<TPixelMemory> TQtHost::WindowPixelMemory(HWND w, size_t bytes) {
  // Child windows showing pixels are shown from their memory (the display's control).
  if (!impl_->presenter || !IsChildWindow(w)) return nullptr;
  return impl_->presenter->Allocate(bytes);
}

void TQtHost::BeforeWindowPixels(HWND) {
  if (impl_->presenter) impl_->presenter->WaitUntilRead();
}

int TQtHost::MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  QWidget* parent = owner ? impl_->Widget(impl_->TopLevelWindowOf(owner)) : nullptr;
  // Not a Qt child: an owner disabled by a modal loop would disable the box too.
  QMessageBox box;
  if (parent) {
    box.winId();
    parent->winId();
    if (box.windowHandle() && parent->windowHandle())
      box.windowHandle()->setTransientParent(parent->windowHandle());
  }
  box.setWindowTitle(FromUtf8(caption));
  box.setText(ToQtText(text));
  switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  switch (type & 0xF) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return (type & 0xF) == MB_YESNO ? IDNO : ((type & 0xF) == MB_OK ? IDOK : IDCANCEL);
  }
}

void TQtHost::SetCursorVisible(bool visible) {
  if (visible == !impl_->cursorHidden) return;
  impl_->cursorHidden = !visible;
  if (visible) QGuiApplication::restoreOverrideCursor();
  else QGuiApplication::setOverrideCursor(Qt::BlankCursor);
}

TPixelLayout TQtHost::ScreenFormat() { return TPixelLayout{}; }

int TQtHost::ScreenWidth() { return impl_->ScreenSize().width(); }
int TQtHost::ScreenHeight() { return impl_->ScreenSize().height(); }

void* TQtHost::NativeWidget(HWND w) const { return impl_->Widget(w); }
void* TQtHost::ClientWidget(HWND w) const { return impl_->Client(w); }
