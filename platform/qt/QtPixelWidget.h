#pragma once
// Pixels of a window shown in a Qt widget: painted through Qt, or put by the X server
// straight from the memory it shares with us.
#include <vantir/platform/qt/QtHostImpl.h>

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
    // The buffer is in device-independent pixels; a whole factor keeps it sharp, any
    // other (a screen too small for the window at 1, a window made larger by the user)
    // scales it smoothly.
    const double shrink = g_impl ? g_impl->ShrinkOf(hwnd_) : 1.0;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, shrink != std::floor(shrink));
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
  // A window shown scaled is painted through Qt, whose painter scales; one that left
  // the direct path only for that goes back to it once shown one to one again.
  void FollowScale(bool scaled) {
    if (scaled && direct_) {
      SetDirect(false);
      scaledOff_ = true;
    } else if (!scaled && scaledOff_) {
      scaledOff_ = false;
      SetDirect(true);
    }
  }
  QPaintEngine* paintEngine() const override { return nullptr; }
  // Shows rect (client coordinates) of the window's pixels; false when they cannot be
  // shown that way any more, and the widget then paints through Qt again.
  bool Put(const RECT& rect) {
    if (g_impl && g_impl->ShrinkOf(hwnd_) != 1.0) {
      FollowScale(true);
      return false;
    }
    TPixelView view;
    const bool put = g_impl && g_impl->presenter && PixelRatio() == 1 && !HasChildWidgets() &&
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
  bool scaledOff_ = false;  // off the direct path while shown scaled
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
