#pragma once
// What the desktop host's files share: its state (TQtHost::TImpl) and the one
// instance of it, the delivery of native events as platform calls, and small helpers.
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
#include <vantir/platform/qt/QtHost.h>
#include <vantir/platform/qt/XShmPresenter.h>

namespace qt_host {

// How long a switch to or from full screen may take to show the window again.
constexpr int kSwitchSettleMs = 1000;
// How long the keyboard may take to pass between two of our windows.
constexpr int kHandOverMs = 700;
// Room kept for a window manager's borders and title bar: what they take is known
// only once a window is framed, and not reliably while it changes state.
constexpr int kBorderAllowance = 8;
constexpr int kTitleAllowance = 32;

// A client rectangle as shown, shrunk, rounded outwards.
inline QRect ScaledRect(const RECT& r, double shrink) {
  if (shrink == 1.0) return QRect(r.left, r.top, RectWidth(r), RectHeight(r));
  return QRectF(r.left * shrink, r.top * shrink, RectWidth(r) * shrink, RectHeight(r) * shrink)
      .toAlignedRect();
}

inline bool IsClass(HWND w, const char* name) { return strcasecmp(GetClassNameA(w).c_str(), name) == 0; }
inline bool IsChildWindow(HWND w) { return (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) != 0; }

inline QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The platform's line breaks are CR LF; Qt's are LF.
inline QString ToQtText(const std::string& s) { return FromUtf8(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
inline std::string FromQtText(const QString& s, bool multiLine) {
  QString t = s;
  if (multiLine) t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return t.toUtf8().toStdString();
}

// The scale factor for a main window of that client size (QtPlacement.cpp).
double FittingScale(int fitWidth, int fitHeight);
// A QT_SCALE_FACTOR the toolkit cannot scale by (not a number, not above zero, not
// finite) is taken out of the environment, with one warning on stderr naming the
// program.
void IgnoreUnusableScaleFactor(const char* program);

}  // namespace qt_host

using namespace qt_host;

class TPixelWidget;

struct TQtHost::TImpl {
  struct TNative {
    QPointer<QWidget> widget;  // the top-level window or the child widget
    QPointer<QWidget> client;  // where the client pixels / children go
    bool fullScreen = false;   // shown frameless over the whole screen
    // A top-level window's area under its menu bar, in which the client area shows
    // scaled to fit, keeping its shape, and centred.
    QPointer<QWidget> stage;
    // A main window (one with a minimise button) may be resized by the user and put
    // full screen with F11; the program's window keeps its size.
    bool resizable = false;
    bool userFullScreen = false;
    QRect normalGeometry;  // where it was before the user made it full screen
    // How far a top-level window is shown from where the program put it, so as not to
    // cover another of the program's windows; decided as it is first shown.
    QPoint awayFromOthers;
    bool placed = false;
    // The scale the client area shows at (children and their pixels with it): below 1
    // where the screen is too small for it at 1, and whatever fits the stage once the
    // user resized the window or made it full screen.
    double shrink = 1.0;
    Qt::WindowFlags normalFlags;
  };
  std::unordered_map<HWND, TNative> natives;
  std::unordered_map<const QWidget*, HWND> owners;  // widget -> window
  QTimer wake;
  int delivered = 0;  // platform calls made from native events
  int handlerDepth = 0;
  HWND pendingActivation = nullptr;
  // Switching a window to or from full screen hides and shows it again, and the
  // keyboard passing from one of our windows to another (a dialog opening or closing)
  // may rest nowhere for a moment: the program may look inactive meanwhile without
  // another program having the foreground.
  QDeadlineTimer switchSettles;
  void SettleFor(int ms);
  // Asks the window system for the keyboard for a shown top-level window.
  void RequestActivation(HWND w, QWidget* top);
  static void ApplicationStateChanged(Qt::ApplicationState state);
  static void JudgeInactive(bool mayReclaim);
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

  // A child window showing pixels, shown straight from memory where it can be.
  TPixelWidget* NewPixelChild(HWND w, QWidget* parent);
  // A top-level widget whose flags change gets a new native window, and its native
  // children's windows go with the old one, though the toolkit goes on as if they were
  // there: the children that show pixels that way are made anew.
  void RenewPixelChildren(HWND w);
  void ApplyBounds(HWND w);
  void PlaceClient(HWND w);
  void PlaceAwayFromOthersOnce(HWND w);
  // F11 on a resizable window: full screen and back. False for other windows.
  bool ToggleUserFullScreen(HWND w);
  double ShrinkToFit(HWND w, QWidget* top, int width, int height);
  QPoint InsideAvailableArea(HWND w, QWidget* top, QPoint at);
  void ApplyVisibility(HWND w);
  void TakeKeyboardIfActive(HWND w);
  void KeepUsableIfNotMinimized(HWND w);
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

namespace qt_host {

extern TQtHost::TImpl* g_impl;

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

}  // namespace qt_host
