/*
 * Checks how pixels put on the headless screen are split among overlapping windows: each pixel
 * lands only in the topmost window under it, or, with a clipper window given, only in that
 * window's visible region. Reading back from the screen returns what the windows hold. The
 * fixture's host also sets the screen format, and window pixels take that format.
 */
#include <gtest/gtest.h>

#include <vantir/platform/gdi/WinGdi.h>
#include <vantir/platform/pixels/Pixels.h>
#include <vantir/platform/windows/Screen.h>
#include "tests/platform/HeadlessFixture.h"

namespace {

using Screen = HeadlessTest;

// CLR_INVALID stands for a window with no pixels, so a comparison fails instead of reading.
COLORREF WindowPixel(HWND w, int x, int y) {
  TPixelView view;
  if (!GetWindowPixels(w, view)) return CLR_INVALID;
  const TPixelCodec f(view);
  return f.Decode(f.Read(view, x, y));
}

HWND Window(int x, int y, int w, int h, DWORD exStyle = 0) {
  return CreateWindowExA(exStyle, "Form", "", WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr);
}

// The upper window is created later and sits over the lower one from screen 50,50. Its child pane
// covers the upper window's own 15,15. Black means the first put never reached that pixel.
TEST_F(Screen, PixelsLandInTheTopmostWindowUnderThem) {
  HWND lower = Window(0, 0, 100, 100);
  HWND upper = Window(50, 50, 100, 100);
  HWND pane = CreateWindowExA(0, "Pane", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, upper, nullptr, nullptr);
  TPixelBuffer red(200, 200, 32);
  FillPixels(red.View(), RECT{0, 0, 200, 200}, RGB(255, 0, 0));
  EXPECT_TRUE(PutScreenPixels(red.View(), RECT{0, 0, 200, 200}, RECT{0, 0, 200, 200}));
  EXPECT_EQ(WindowPixel(lower, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(WindowPixel(lower, 60, 60), RGB(0, 0, 0)) << "covered by the upper window";
  EXPECT_EQ(WindowPixel(upper, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(WindowPixel(upper, 15, 15), RGB(0, 0, 0)) << "covered by its child";
  EXPECT_EQ(WindowPixel(pane, 0, 0), RGB(255, 0, 0));
  EXPECT_GT(host.PresentCount(upper), 0);

  // Read back as the screen shows it.
  TPixelBuffer back(4, 1, 32);
  // The green fill shows that every pixel read back was written. Only screen pixel 60,60 turns
  // blue; its neighbours on the row keep the red from the first put.
  FillPixels(back.View(), RECT{0, 0, 4, 1}, RGB(0, 255, 0));
  FillPixels(red.View(), RECT{0, 0, 200, 200}, RGB(0, 0, 255));
  PutScreenPixels(red.View(), RECT{0, 0, 1, 1}, RECT{60, 60, 61, 61});
  GetScreenPixels(RECT{58, 60, 62, 61}, back.View(), 0, 0);
  const TPixelCodec f(back.View());
  EXPECT_EQ(f.Decode(f.Read(back.View(), 0, 0)), RGB(255, 0, 0)) << "lower window";
  EXPECT_EQ(f.Decode(f.Read(back.View(), 2, 0)), RGB(0, 0, 255)) << "upper window at 60,60";
  EXPECT_EQ(f.Decode(f.Read(back.View(), 3, 0)), RGB(255, 0, 0));
}

// The topmost dialog covers screen 300..420 by 100..200 of the display, that is, its local x
// 200..319 and y 0..99. The 160 x 120 frame is stretched to 320 x 240.
TEST_F(Screen, AClipperWindowTakesOnlyItsVisibleArea) {
  HWND form = Window(100, 100, 320, 240);
  HWND display = CreateWindowExA(0, "Display", "", WS_CHILD | WS_VISIBLE, 0, 0, 320, 240, form, nullptr, nullptr);
  HWND dialog = Window(300, 100, 200, 100, WS_EX_TOPMOST);
  TPixelBuffer frame(160, 120, 32);
  FillPixels(frame.View(), RECT{0, 0, 160, 120}, RGB(0, 255, 0));
  // Presented twice the size onto the display's client area.
  POINT origin{0, 0};
  ClientToScreen(display, origin);
  EXPECT_EQ(origin.x, 100);
  EXPECT_TRUE(PutScreenPixels(frame.View(), RECT{0, 0, 160, 120},
                              Bounds(origin.x, origin.y, 320, 240), display));
  EXPECT_EQ(WindowPixel(display, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(WindowPixel(display, 199, 99), RGB(0, 255, 0));
  EXPECT_EQ(WindowPixel(display, 201, 50), RGB(0, 0, 0)) << "under the topmost dialog";
  EXPECT_EQ(WindowPixel(dialog, 0, 0), RGB(0, 0, 0)) << "the clipper keeps the copy in its window";
  const std::vector<RECT> region = GetVisibleRegion(display);
  LONG area = 0;
  for (const RECT& r : region) area += RectWidth(r) * RectHeight(r);
  // Visible area is the whole client area less the dialog's 120 x 100 overlap: 76800 - 12000.
  EXPECT_EQ(area, 320 * 240 - 120 * 100);

  // A minimized form has no visible area, so the put fails.
  ShowWindow(form, SW_MINIMIZE);
  EXPECT_FALSE(PutScreenPixels(frame.View(), RECT{0, 0, 160, 120}, Bounds(100, 100, 320, 240), display));
}

// In a 5-6-5 layout, pure blue fills the 0x001F mask.
TEST_F(Screen, OtherScreenFormatsConvertOnTheWay) {
  host.SetScreen(640, 480, TPixelLayout{16, 0xF800, 0x07E0, 0x001F});
  HWND w = Window(0, 0, 8, 8);
  TPixelView view;
  ASSERT_TRUE(GetWindowPixels(w, view));
  EXPECT_EQ(view.bitCount, 16);
  TPixelBuffer source(2, 2, 32);
  FillPixels(source.View(), RECT{0, 0, 2, 2}, RGB(0, 0, 255));
  PutScreenPixels(source.View(), RECT{0, 0, 2, 2}, RECT{0, 0, 2, 2});
  ASSERT_TRUE(GetWindowPixels(w, view));
  EXPECT_EQ(*static_cast<uint16_t*>(view.bits), 0x001F);

  // The screen's context reads and writes the windows.
  HDC screen = GetDC(nullptr);
  // The screen context reports the screen's format and reads and writes the window under each
  // point.
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
  EXPECT_EQ(GetPixel(screen, 1, 1), RGB(0, 0, 255));
  SetPixel(screen, 3, 3, RGB(255, 0, 0));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(WindowPixel(w, 3, 3), RGB(255, 0, 0));
}

}  // namespace
