// Where top-level windows go and at what scale: kept inside the screen's available
// area, shrunk where even scale 1 does not fit.
#include <vantir/platform/qt/QtHostImpl.h>
#include <vantir/platform/qt/QtCascade.h>
#include <vantir/platform/qt/QtControls.h>

#include <cstdio>
#include <filesystem>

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
  TNative& native = natives[w];
  QWidget* stage = native.stage;
  if (!top || !stage || SwitchPending(w)) return;
  const double shrink = ShrinkToFit(w, top, RectWidth(r), RectHeight(r));
  const QSize stageSize = QSizeF(RectWidth(r) * shrink, RectHeight(r) * shrink).toSize();
  stage->setFixedSize(stageSize);
  // The window's size from the stage's, now (the size limits are let go of below, and
  // the layout may not have heard of a menu bar shown meanwhile).
  const auto* main = qobject_cast<QMainWindow*>(top);
  const QMenuBar* bar = main ? main->menuBar() : nullptr;
  top->resize(stageSize + QSize(0, bar && !bar->isHidden() ? bar->sizeHint().height() : 0));
  if (native.resizable && !native.fullScreen) {
    // From that size on the user may make it larger or smaller.
    stage->setMinimumSize(QSize(std::max(1, RectWidth(r) / 4), std::max(1, RectHeight(r) / 4)));
    stage->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  if (!native.userFullScreen) {
    const QPoint at = InsideAvailableArea(w, top, QPoint(r.left, r.top) + native.awayFromOthers);
    top->move(at);
    if (native.placed) MarkPlace(top, at);
  }
  PlaceClient(w);
}

void TQtHost::TImpl::PlaceAwayFromOthersOnce(HWND w) {
  auto found = natives.find(w);
  if (found == natives.end() || found->second.placed || found->second.fullScreen || !found->second.widget) return;
  TNative& native = found->second;
  native.placed = true;
  QWidget* top = native.widget;
  QScreen* screen = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
  const QPoint at = top->pos();
  // The room the window manager's frame takes is kept, as everywhere a window is placed.
  const QRect area = screen ? screen->availableGeometry().adjusted(0, 0, -kBorderAllowance, -kTitleAllowance) : QRect();
  const QPoint place = PlaceAwayFromOthers(top, at, area);
  native.awayFromOthers = place - at;
  if (place != at) top->move(place);
  MarkPlace(top, place);
}

void TQtHost::TImpl::PlaceClient(HWND w) {
  // The client area as large as the stage allows with its shape kept, centred; the
  // pointer's positions are the client's own, so they follow.
  RECT r;
  auto found = natives.find(w);
  if (found == natives.end() || !GetWindowRect(w, r) || RectWidth(r) <= 0 || RectHeight(r) <= 0) return;
  TNative& native = found->second;
  QWidget* stage = native.stage;
  QWidget* client = native.client;
  if (!stage || !client) return;
  const QSize room = stage->size();
  const double scale = std::min(static_cast<double>(room.width()) / RectWidth(r),
                                static_cast<double>(room.height()) / RectHeight(r));
  if (!(scale > 0)) return;
  const QSize shown = QSizeF(RectWidth(r) * scale, RectHeight(r) * scale).toSize();
  client->setGeometry(QRect(QPoint((room.width() - shown.width()) / 2, (room.height() - shown.height()) / 2), shown));
  if (scale != native.shrink) {
    native.shrink = scale;
    for (HWND child : GetChildWindows(w)) ApplyBounds(child);
    client->update();
  }
}

bool TQtHost::TImpl::ToggleUserFullScreen(HWND w) {
  auto found = natives.find(w);
  if (found == natives.end() || !found->second.resizable || found->second.fullScreen) return false;
  TNative& native = found->second;
  auto* top = qobject_cast<QMainWindow*>(native.widget.data());
  if (!top || !top->isVisible() || IsIconic(w)) return false;
  native.userFullScreen = !native.userFullScreen;
  SettleFor(kSwitchSettleMs);
  // Frameless and on top over the whole screen, so that it covers the screen also
  // where no window manager does it. Changing the flags hides the window.
  if (native.userFullScreen) {
    native.normalFlags = top->windowFlags();
    // Where its frame was: put back by the client's place, a window manager that
    // does not take it as such would move the window down by its title bar each time.
    native.normalGeometry = QRect(top->pos(), top->size());
    top->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  } else {
    top->setWindowFlags(native.normalFlags);
  }
  // The menu's keys still work full screen; its bar would only take room.
  top->menuBar()->setVisible(!native.userFullScreen && GetMenu(w) != nullptr);
  QScreen* screen = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
  if (native.userFullScreen) {
    if (screen) top->setGeometry(screen->geometry());
    top->showFullScreen();
  } else {
    top->showNormal();
    top->resize(native.normalGeometry.size());
    top->move(native.normalGeometry.topLeft());
  }
  RenewPixelChildren(w);
  top->raise();
  if (GetActiveWindow() == w) RequestActivation(w, top);
  return true;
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


namespace qt_host {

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
  if (!std::isfinite(current) || current <= 0) return 0;
  const QSize area = screen->availableGeometry().size() * current;  // device pixels
  const double needW = fitWidth + kFrameAllowanceWidth, needH = fitHeight + kFrameAllowanceHeight;
  auto fits = [&](double scale) { return needW * scale <= area.width() && needH * scale <= area.height(); };
  if (fits(current)) return current;
  for (int whole = static_cast<int>(std::ceil(current)) - 1; whole > 1; --whole)
    if (fits(whole)) return whole;
  return std::min(current, 1.0);
}


void IgnoreUnusableScaleFactor(const char* program) {
  const QByteArray given = qgetenv("QT_SCALE_FACTOR");
  if (given.isEmpty()) return;
  bool number = false;
  const double factor = given.toDouble(&number);
  if (number && std::isfinite(factor) && factor > 0) return;
  const std::string name = program ? std::filesystem::path(program).filename().string() : "vantir";
  std::fprintf(stderr, "%s: QT_SCALE_FACTOR=%s is not a number above zero; it is ignored\n", name.c_str(),
               given.constData());
  qunsetenv("QT_SCALE_FACTOR");
}

}  // namespace qt_host
