// The display component in a real window on the desktop host (Xvfb in ./test): the
// game's stored main window starts its display when shown, and the frames it presents
// are what the screen shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>

#include <vantir/components/DXForm.h>
#include <vantir/display/DXDraws.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Menus.h>
#include <vantir/framework/StoredForms.h>
#include <vantir/platform/base/SystemClock.h>
#include <vantir/platform/windows/WinUser.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/qt/QtHost.h>
#include "tests/support/QtTestHost.h"
#include "tests/support/StoredGameForm.h"

namespace {

const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new TQtTestEnvironment([] { DDrawResetDriver(); }));

// The game's main window as stored: a display filling the 320 x 480 client area.
class TPlayForm : public TDXForm {
  VANTIR_CLASS(TPlayForm)
 public:
  using TDXForm::TDXForm;
  ~TPlayForm() override { DestroyHandle(); }
  TDXDraw* DXDraw = nullptr;
  int finalized = 0;
  void DXDrawFinalize(TObject*) { ++finalized; }
};

}  // namespace

VANTIR_DEFINE_CLASS(TPlayForm, TDXForm, [](auto& c) {
  c.Field("DXDraw", &TPlayForm::DXDraw);
  c.Method("DXDrawFinalize", &TPlayForm::DXDrawFinalize);
})

namespace {

const std::string kPlayForm = StoredGameForm("PlayForm", "TPlayForm", 60, 40);

// What the X server shows of a widget's area.
QImage Capture(QWidget* widget, int width, int height) {
  const QPoint global = widget->mapToGlobal(QPoint(0, 0));
  return widget->screen()->grabWindow(0, global.x(), global.y(), width, height).toImage().convertToFormat(QImage::Format_RGB32);
}

// The back surface's pixels as colours.
QImage Frame(TDirectDrawSurface* back) {
  QImage image(back->Width(), back->Height(), QImage::Format_RGB32);
  DDSURFACEDESC d;
  EXPECT_TRUE(back->LockPixels(nullptr, d));
  EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 32u);
  for (int y = 0; y < back->Height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch);
    for (int x = 0; x < back->Width(); ++x) image.setPixel(x, y, 0xFF000000u | (row[x] & 0xFFFFFF));
  }
  back->UnlockPixels();
  return image;
}

// One frame as the game draws it: clear, shapes and text through the canvas, present.
void DrawFrame(TDXDraw* draw) {
  TDirectDrawSurface* back = draw->BackSurface();
  back->ClearSurface(0);
  TDirectDrawSurfaceCanvas* canvas = back->AcquireCanvas();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clRed);
  canvas->FillRect(RECT{10, 20, 110, 70});
  canvas->Brush()->SetColor(clLime);
  canvas->FillRect(RECT{200, 300, 310, 470});
  canvas->Brush()->SetColor(clBlue);
  canvas->FillRect(RECT{150, 100, 170, 400});
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetColor(clWhite);
  canvas->Font()->SetSize(12);
  canvas->TextOut(20, 420, "SCORE 12345 スコア");
  canvas->ReleaseCanvas();
  draw->Present();
}

TEST(DXDrawOnScreen, StoredGameWindowShowsItsFramesExactly) {
  if (!QtTestHost()) GTEST_SKIP() << "no display";
  auto* form = new TPlayForm(nullptr);
  ReadComponentText(form, kPlayForm);
  TDXDraw* draw = form->DXDraw;
  ASSERT_NE(draw, nullptr);
  EXPECT_FALSE(draw->IsInitialized());

  form->Show();
  auto* window = static_cast<QWidget*>(QtTestHost()->NativeWidget(form->Handle()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ASSERT_TRUE(draw->IsInitialized()) << "started when its form was shown";
  EXPECT_EQ(draw->EffectiveOptions().Bits(), (TDXDrawOptions{doWaitVBlank, doCenter}).Bits());
  ASSERT_EQ(draw->BackSurface()->Width(), 320);
  ASSERT_EQ(draw->BackSurface()->Height(), 480);

  auto* client = static_cast<QWidget*>(QtTestHost()->ClientWidget(form->Handle()));
  ASSERT_NE(client, nullptr);
  QImage expected, shown;
  // A few frames through the game's loop, then the screen must show the last one.
  int frames = 0;
  const bool same = PumpUntil([&] {
    if (draw->IsDrawable()) {
      DrawFrame(draw);
      ++frames;
      expected = Frame(draw->BackSurface());
    }
    if (frames < 3) return false;
    shown = Capture(client, 320, 480);
    return shown == expected;
  });
  EXPECT_GE(frames, 3);
  ASSERT_FALSE(expected.isNull());
  EXPECT_TRUE(same) << "the window shows the back surface pixel for pixel";

  // And those pixels are what was drawn.
  EXPECT_EQ(shown.pixelColor(10, 20), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(109, 69), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(110, 70), QColor(0, 0, 0));
  EXPECT_EQ(shown.pixelColor(250, 400), QColor(0, 255, 0));
  EXPECT_EQ(shown.pixelColor(160, 250), QColor(0, 0, 255));
  EXPECT_EQ(shown.pixelColor(5, 5), QColor(0, 0, 0));
  EXPECT_EQ(shown.pixelColor(319, 479), QColor(0, 0, 0));
  int white = 0, stray = 0;
  for (int y = 400; y < 460; ++y)
    for (int x = 0; x < 200; ++x) {
      const QColor c = shown.pixelColor(x, y);
      if (c.red() > 200 && c.green() > 200 && c.blue() > 200) {
        if (x >= 20 && y >= 420) ++white; else ++stray;
      }
    }
  EXPECT_GT(white, 100) << "the text is there";
  EXPECT_EQ(stray, 0) << "and only where it was written";

  delete form;
  PumpUntil([] { return true; });
}

TEST(DXDrawOnScreen, FullScreenModeFillsTheScreenAndTheWindowComesBack) {
  if (!QtTestHost()) GTEST_SKIP() << "no display";
  // The stored window, its display asking for 640 x 480 full screen.
  std::string text = kPlayForm;
  const std::string options = "Options = [doAllowReboot, doWaitVBlank, doCenter, doFlip]";
  text.replace(text.find(options), options.size(),
               "Options = [doFullScreen, doFlip]\n    Display.BitCount = 32\n"
               "    Display.Width = 640\n    Display.Height = 480");
  auto* form = new TPlayForm(nullptr);
  ReadComponentText(form, text);
  TDXDraw* draw = form->DXDraw;
  auto* menu = new TMainMenu(form);
  auto* game = new TMenuItem(form);
  game->SetCaption("ゲーム");
  menu->Items()->Add(game);
  form->SetMenu(menu);
  const HWND w = form->Handle();
  RECT normal;
  GetWindowRect(w, normal);

  int restores = 0;  // each loss of the foreground costs the surfaces a restore
  draw->OnRestoreSurface = [&](TObject*) { ++restores; };
  form->Show();
  // The window manager may report the program inactive while the switch hides and
  // shows the window; that is no loss of the foreground (it would minimise the window).
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  auto* window = static_cast<QMainWindow*>(QtTestHost()->NativeWidget(w));
  QScreen* screen = window->screen();
  const QRect whole = screen->geometry();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ASSERT_TRUE(draw->IsInitialized());
  ASSERT_EQ(draw->BackSurface()->Width(), 640);
  ASSERT_TRUE(IsWindowFullScreen(w));
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(window->menuBar()->isVisible());

  // Quarters of the mode in red and blue, a small green mark at its right edge.
  auto drawFrame = [&] {
    TDirectDrawSurface* back = draw->BackSurface();
    back->ClearSurface(0);
    TDirectDrawSurfaceCanvas* canvas = back->AcquireCanvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clRed);
    canvas->FillRect(RECT{0, 0, 320, 240});
    canvas->Brush()->SetColor(clBlue);
    canvas->FillRect(RECT{320, 240, 640, 480});
    canvas->Brush()->SetColor(clLime);
    canvas->FillRect(RECT{600, 20, 640, 60});
    canvas->ReleaseCanvas();
    draw->Present();
  };
  // Screen points and the colours they must show: the mode scaled to 1280 x 1024.
  const double sx = whole.width() / 640.0, sy = whole.height() / 480.0;
  auto at = [&](double x, double y) { return QPoint(int(x * sx), int(y * sy)); };
  const struct {
    QPoint point;
    QColor color;
  } expected[] = {
      {at(0, 0), QColor(255, 0, 0)},     {at(160, 120), QColor(255, 0, 0)},
      {at(318, 238), QColor(255, 0, 0)}, {at(322, 242), QColor(0, 0, 255)},
      {at(480, 360), QColor(0, 0, 255)}, {at(639.9, 479.9), QColor(0, 0, 255)},
      {at(480, 120), QColor(0, 0, 0)},   {at(160, 360), QColor(0, 0, 0)},
      {at(620, 40), QColor(0, 255, 0)},  {at(620, 62), QColor(0, 0, 0)},
  };
  QImage shown;
  auto fillsScreen = [&] {
    return PumpUntil([&] {
      if (draw->IsDrawable()) drawFrame();
      if (QRect(window->pos(), window->size()) != whole) return false;
      shown = screen->grabWindow(0, 0, 0, whole.width(), whole.height()).toImage();
      for (const auto& e : expected)
        if (shown.pixelColor(e.point) != e.color) return false;
      return true;
    });
  };
  const bool fills = fillsScreen();
  EXPECT_EQ(QRect(window->pos(), window->size()), whole) << "the window covers the screen";
  ASSERT_FALSE(shown.isNull());
  for (const auto& e : expected)
    EXPECT_EQ(shown.pixelColor(e.point), e.color) << e.point.x() << "," << e.point.y();
  EXPECT_TRUE(fills);
  const uint32_t settled = SystemTickCount() + 1100;
  PumpUntil([&] { return SystemTickCount() - settled < 0x80000000u; });
  EXPECT_FALSE(IsIconic(w));
  EXPECT_EQ(GetForegroundWindow(), w);
  EXPECT_EQ(restores, 1) << "only the start's";

  // Another program takes the foreground: the window steps aside; back, it covers again.
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_TRUE(PumpUntil([&] { return IsIconic(w) && !draw->IsDrawable(); }));
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  HostActivate(w);
  EXPECT_FALSE(IsIconic(w));
  EXPECT_TRUE(fillsScreen()) << "the window covers the screen and shows frames again";
  EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
  EXPECT_EQ(restores, 2);

  // Stopping gives back the window as it was: framed, with its menu bar, its size.
  draw->FinalizeDisplay();
  EXPECT_FALSE(IsWindowFullScreen(w));
  RECT r;
  GetWindowRect(w, r);
  EXPECT_EQ(r, normal);
  auto* client = static_cast<QWidget*>(QtTestHost()->ClientWidget(w));
  EXPECT_TRUE(PumpUntil([&] {
    return window->isVisible() && !(window->windowState() & Qt::WindowFullScreen) &&
           client->size() == QSize(320, 480) && window->menuBar()->isVisible();
  }));
  EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_LT(window->width(), whole.width());
  EXPECT_EQ(window->pos(), QPoint(60, 40));

  delete form;
  PumpUntil([] { return true; });
}

}  // namespace
