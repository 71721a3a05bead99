/*
 * Checks the canvas drawing layer against a real memory device context: most tests select a 32-bit
 * section filled with green into a DC, draw on it through a TCanvas attached with SetHandle, then
 * read the pixels back to count or probe colours. Each canvas is detached with SetHandle(nullptr)
 * before its TPixels goes out of scope and frees the bitmap and DC.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include <vantir/framework/Canvas.h>

namespace {

// A memory context over a 32-bit top-down section, filled green.
struct TPixels {
  static constexpr int W = 128, H = 32;
  HDC dc = CreateCompatibleDC(nullptr);
  uint32_t* bits = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  TPixels() {
    BITMAPINFO info;
    info.bmiHeader.biWidth = W;
    // A negative height makes the section top-down, so row y starts at bits + y * W, as At
    // assumes.
    info.bmiHeader.biHeight = -H;
    info.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    // Each pixel is 0x00RRGGBB, so this is pure green; At decodes red from bits 16 to 23 of the
    // same layout.
    for (int i = 0; i < W * H; ++i) bits[i] = 0x00FF00;
    // The previous object is kept so the destructor can select it back before deleting the bitmap.
    old = SelectObject(dc, bitmap);
  }
  ~TPixels() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const {
    // There is no bounds check: callers must keep 0 <= x < W and 0 <= y < H.
    const uint32_t p = bits[static_cast<size_t>(y * W + x)];
    return RGB(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p));
  }
  int Count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) n += At(x, y) == c;
    return n;
  }
};

TEST(Canvas, FontSizeIsPointsAtNinetySixDots) {
  TFont font;
  font.SetSize(12);
  // 12 points at 96 dots per inch is 12 * 96 / 72 = 16 pixels, negative for a character height;
  // going back, -12 gives 12 * 72 / 96 = 9.
  EXPECT_EQ(font.Height(), -16);
  font.SetHeight(-12);
  EXPECT_EQ(font.Size(), 9);
}

TEST(Canvas, FillRectUsesTheBrushAndAClearBrushFillsNothing) {
  TPixels px;
  TCanvas canvas;
  canvas.SetHandle(px.dc);
  canvas.Brush()->SetColor(clNavy);
  canvas.FillRect(RECT{0, 0, 10, 10});
  // The right and bottom edges are excluded, so a 10 x 10 rectangle gives 100 navy pixels.
  EXPECT_EQ(px.Count(RGB(0, 0, 128)), 100);
  canvas.Brush()->SetStyle(bsClear);
  canvas.FillRect(RECT{20, 0, 30, 10});
  // An unchanged count shows the clear brush filled nothing.
  EXPECT_EQ(px.Count(RGB(0, 0, 128)), 100);
  canvas.SetHandle(nullptr);
}

// Text has the brush's colour behind it unless the brush is clear.
TEST(Canvas, TextOutDrawsInTheFontColourOnTheBrush) {
  for (const bool clear : {true, false}) {
    TPixels px;
    TCanvas canvas;
    canvas.SetHandle(px.dc);
    canvas.Brush()->SetColor(clNavy);
    if (clear) canvas.Brush()->SetStyle(bsClear);
    canvas.Font()->SetColor(clWhite);
    canvas.Font()->SetSize(12);
    canvas.TextOut(2, 2, "Score:1234");
    const SIZE size = canvas.TextExtent("Score:1234");
    EXPECT_GT(size.cx, 20);
    EXPECT_GT(px.Count(RGB(255, 255, 255)), 10);
    // Navy behind the text appears only when the brush is solid.
    EXPECT_EQ(px.Count(RGB(0, 0, 128)) > 0, !clear);
    // Nothing outside the text's box.
    ASSERT_LT(2 + size.cx + 2, TPixels::W);
    // Two pixels past the text's extent must still be the green fill.
    EXPECT_EQ(px.At(2 + size.cx + 2, 2), RGB(0, 255, 0));
    canvas.SetHandle(nullptr);
  }
}

// Drawing at the edges of the 32-bit range: the pen stops at the limit, and a line
// between the far ends draws what lands on the pixels without walking the range.
TEST(Canvas, ThePenAtTheCoordinateLimits) {
  TPixels px;
  TCanvas canvas;
  canvas.SetHandle(px.dc);
  canvas.TextOut(5, 0, "abc");
  EXPECT_EQ(canvas.PenPos().x, 5 + canvas.TextWidth("abc"));
  // Start plus text width would overflow the range; the pen position stops at INT32_MAX instead.
  canvas.TextOut(INT32_MAX - 2, 0, "abc");
  EXPECT_EQ(canvas.PenPos().x, INT32_MAX);
  EXPECT_EQ(canvas.PenPos().y, 0);

  canvas.Pen()->SetColor(clRed);
  const struct {
    POINT from, to;
    POINT drawn[2];  // two points the line passes
  } lines[] = {
      {{INT32_MIN, 10}, {INT32_MAX, 10}, {{0, 10}, {TPixels::W - 1, 10}}},
      {{INT32_MAX, 20}, {INT32_MIN, 20}, {{0, 20}, {TPixels::W - 1, 20}}},
      {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {{0, 0}, {TPixels::H - 1, TPixels::H - 1}}},
      {{3, INT32_MIN}, {3, INT32_MAX}, {{3, 0}, {3, TPixels::H - 1}}},
      {{100, 5}, {100, INT32_MAX}, {{100, 5}, {100, TPixels::H - 1}}},
  };
  for (const auto& l : lines) {
    canvas.MoveTo(l.from.x, l.from.y);
    canvas.LineTo(l.to.x, l.to.y);
    EXPECT_EQ(canvas.PenPos().x, l.to.x);
    for (const POINT& p : l.drawn) EXPECT_EQ(px.At(p.x, p.y), RGB(255, 0, 0)) << p.x << "," << p.y;
  }
  EXPECT_EQ(px.At(100, 4), RGB(0, 255, 0)) << "nothing before the line's start";
  canvas.SetHandle(nullptr);
}

TEST(Canvas, ChangingTheFontBetweenTextsTakesEffect) {
  TPixels px;
  TCanvas canvas;
  canvas.SetHandle(px.dc);
  canvas.Font()->SetSize(8);
  const int small = canvas.TextHeight("Game Over");
  canvas.Font()->SetSize(32);
  const int large = canvas.TextHeight("Game Over");
  // Four times the point size must give more than twice the height, so the second font really took
  // effect.
  EXPECT_GT(large, small * 2);
  canvas.SetHandle(nullptr);
}

TEST(Canvas, CopyRectStretchesFromAnotherCanvas) {
  TPixels src, dst;
  TCanvas from, to;
  from.SetHandle(src.dc);
  to.SetHandle(dst.dc);
  from.Brush()->SetColor(clRed);
  from.FillRect(RECT{0, 0, 4, 4});
  // A 4 x 4 red source stretched to 8 x 8 covers 64 pixels.
  to.CopyRect(RECT{0, 0, 8, 8}, &from, RECT{0, 0, 4, 4});
  EXPECT_EQ(dst.Count(RGB(255, 0, 0)), 64);
  from.SetHandle(nullptr);
  to.SetHandle(nullptr);
}

TEST(Canvas, ChangeEventsSurroundEveryDrawing) {
  TPixels px;
  TCanvas canvas;
  canvas.SetHandle(px.dc);
  int changing = 0, changed = 0;
  canvas.OnChanging = [&](TObject*) { ++changing; };
  canvas.OnChange = [&](TObject*) {
    // OnChanging must fire once before each OnChange, so it leads by exactly one.
    EXPECT_EQ(changing, changed + 1);
    ++changed;
  };
  canvas.FillRect(RECT{0, 0, 2, 2});
  canvas.TextOut(0, 0, "x");
  EXPECT_EQ(changed, 2);
  canvas.SetHandle(nullptr);
}

}  // namespace
