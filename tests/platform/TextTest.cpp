#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

#include <vantir/platform/gdi/Fonts.h>
#include <vantir/platform/pixels/Pixels.h>
#include <vantir/platform/gdi/WinGdi.h>
#include "tests/platform/HeadlessFixture.h"

namespace {

using Text = HeadlessTest;

// A white 32-bit canvas with a font selected.
struct TCanvasFixture {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ oldBitmap;
  HFONT font = nullptr;
  HGDIOBJ oldFont = nullptr;
  void* bits = nullptr;
  int width, height;

  TCanvasFixture(int w, int h, int bitCount = 32) : width(w), height(h) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitCount);
    if (bitCount == 8)
      for (int i = 0; i < 256; ++i)
        info.bmiColors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    info.bmiColors[1] = RGBQUAD{0, 0, 255, 0};  // red for 8 bits
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    oldBitmap = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  void Use(const std::string& face, LONG height, LONG weight = FW_NORMAL, BYTE underline = 0) {
    LOGFONTA lf;
    lf.lfFaceName = face;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfUnderline = underline;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    HFONT next = CreateFontIndirectA(&lf);
    HGDIOBJ previous = SelectObject(dc, next);
    if (!oldFont) oldFont = previous;
    if (font) DeleteObject(font);
    font = next;
  }
  ~TCanvasFixture() {
    SelectObject(dc, oldFont);
    if (font) DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // The bounding box of pixels that are not white, and how many are pure text colour.
  RECT Ink(COLORREF text, int& exact) const {
    RECT box{width, height, 0, 0};
    exact = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        if (c == RGB(255, 255, 255)) continue;
        if (c == text) ++exact;
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
    return box;
  }
  std::vector<bool> Mask() const {
    std::vector<bool> mask;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) mask.push_back(GetPixel(dc, x, y) != RGB(255, 255, 255));
    return mask;
  }
};

TEST_F(Text, DesignFacesMapToTheInstalledJapaneseFonts) {
  EXPECT_EQ(SubstituteFontFamily("ＭＳ Ｐゴシック"), "IPAPGothic");
  EXPECT_EQ(SubstituteFontFamily("ＭＳ ゴシック"), "IPAGothic");
  for (auto [face, family] : {std::pair{"ＭＳ Ｐゴシック", "IPAPGothic"}, std::pair{"ＭＳ ゴシック", "IPAGothic"}}) {
    LOGFONTA lf;
    lf.lfFaceName = face;
    lf.lfHeight = -12;
    HFONT font = CreateFontIndirectA(&lf);
    TResolvedFont resolved;
    ASSERT_TRUE(ResolveFont(font, resolved));
    EXPECT_EQ(resolved.family, family);
    EXPECT_EQ(resolved.pixelSize, 12);
    DeleteObject(font);
  }
  // The default face writes Japanese too.
  TResolvedFont fallback;
  ASSERT_TRUE(ResolveFont(nullptr, fallback));
  TCanvasFixture canvas(40, 30);
  canvas.Use("", -20);
  SetBkMode(canvas.dc, TRANSPARENT);
  TextOutA(canvas.dc, 2, 2, "ゲ");
  int exact;
  EXPECT_FALSE(IsRectEmpty(canvas.Ink(0, exact))) << fallback.family;
}

TEST_F(Text, GlyphsLandInTheTextColourInsideTheExtent) {
  TCanvasFixture canvas(200, 40);
  canvas.Use("ＭＳ Ｐゴシック", -24);
  SetTextColor(canvas.dc, RGB(255, 0, 0));
  SetBkMode(canvas.dc, TRANSPARENT);
  const std::string text = "ゲームオーバー";
  SIZE extent;
  ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc, text, extent));
  EXPECT_GT(extent.cx, 24 * 5) << "seven full-width characters";
  TEXTMETRICA tm;
  ASSERT_TRUE(GetTextMetricsA(canvas.dc, tm));
  EXPECT_GE(tm.tmHeight, 24);
  EXPECT_EQ(extent.cy, tm.tmHeight);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);

  ASSERT_TRUE(TextOutA(canvas.dc, 10, 5, text));
  int exact = 0;
  const RECT ink = canvas.Ink(RGB(255, 0, 0), exact);
  EXPECT_GT(exact, 100) << "solid glyph cores in the text colour";
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + extent.cx + 2);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 5 + tm.tmHeight);
  EXPECT_GT(RectWidth(ink), extent.cx * 3 / 4);
  // Anti-aliased edges are blends of red on white, never another hue.
  for (int y = ink.top; y < ink.bottom; ++y)
    for (int x = ink.left; x < ink.right; ++x) {
      const COLORREF c = GetPixel(canvas.dc, x, y);
      EXPECT_EQ(GetRValue(c), 255);
      EXPECT_EQ(GetGValue(c), GetBValue(c));
    }
}

TEST_F(Text, DifferentCharactersDrawDifferentShapes) {
  // Missing glyphs would all draw the same box.
  std::vector<std::vector<bool>> masks;
  for (const char* ch : {"漢", "字", "ラ", "A"}) {
    TCanvasFixture canvas(32, 32);
    canvas.Use("ＭＳ ゴシック", -24);
    TextOutA(canvas.dc, 2, 2, ch);
    masks.push_back(canvas.Mask());
  }
  for (size_t i = 0; i < masks.size(); ++i)
    for (size_t j = i + 1; j < masks.size(); ++j) EXPECT_NE(masks[i], masks[j]) << i << " " << j;
}

TEST_F(Text, FixedPitchFaceAndPositiveCellHeight) {
  TCanvasFixture canvas(10, 10);
  canvas.Use("ＭＳ ゴシック", -12);
  SIZE narrow, wide, kanji;
  GetTextExtentPoint32A(canvas.dc, "iiii", narrow);
  GetTextExtentPoint32A(canvas.dc, "WWWW", wide);
  GetTextExtentPoint32A(canvas.dc, "漢字", kanji);
  EXPECT_EQ(narrow.cx, wide.cx) << "fixed pitch";
  EXPECT_EQ(kanji.cx, wide.cx) << "a full-width character is two half-width cells";
  canvas.Use("ＭＳ Ｐゴシック", -12);
  GetTextExtentPoint32A(canvas.dc, "iiii", narrow);
  GetTextExtentPoint32A(canvas.dc, "WWWW", wide);
  EXPECT_LT(narrow.cx, wide.cx) << "proportional";

  // A positive height is the whole cell.
  canvas.Use("ＭＳ Ｐゴシック", 20);
  TEXTMETRICA tm;
  GetTextMetricsA(canvas.dc, tm);
  EXPECT_NEAR(tm.tmHeight, 20, 1);
}

TEST_F(Text, OpaqueBackgroundFillsTheCell) {
  TCanvasFixture canvas(100, 30);
  canvas.Use("ＭＳ Ｐゴシック", -12);
  SetBkColor(canvas.dc, RGB(0, 0, 255));
  SetTextColor(canvas.dc, RGB(255, 255, 0));
  EXPECT_EQ(GetBkMode(canvas.dc), OPAQUE) << "the default";
  TextOutA(canvas.dc, 5, 5, "得点 120");
  SIZE extent;
  GetTextExtentPoint32A(canvas.dc, "得点 120", extent);
  EXPECT_EQ(GetPixel(canvas.dc, 5, 5), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(canvas.dc, 5 + extent.cx - 1, 5 + extent.cy - 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(canvas.dc, 5 + extent.cx, 5), RGB(255, 255, 255));
  // Bold draws more ink than regular.
  auto inkOf = [](LONG weight) {
    TCanvasFixture c(100, 30);
    c.Use("ＭＳ Ｐゴシック", -16, weight);
    TextOutA(c.dc, 0, 0, "ハイスコア");
    int n = 0;
    for (bool b : c.Mask()) n += b;
    return n;
  };
  EXPECT_GT(inkOf(FW_BOLD), inkOf(FW_NORMAL));
}

// Text whose cell reaches past the 32-bit limits draws what lands on the canvas
// (here nothing) instead of wrapping around to it.
TEST_F(Text, TextAtTheCoordinateLimitsDrawsNothingOffTheCanvas) {
  TCanvasFixture canvas(100, 30);
  LOGFONTA lf;
  lf.lfFaceName = "ＭＳ Ｐゴシック";
  lf.lfHeight = -16;
  lf.lfUnderline = 1;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(canvas.dc, font);
  SetBkColor(canvas.dc, RGB(0, 0, 255));
  const std::pair<int, int> places[] = {{INT32_MAX - 3, 0},         {0, INT32_MAX - 2},
                                        {INT32_MIN, INT32_MIN},     {INT32_MIN + 1, 5},
                                        {INT32_MAX, INT32_MAX}};
  for (const auto& [x, y] : places) {
    EXPECT_TRUE(TextOutA(canvas.dc, x, y, "得点 120 ABC"));
    int exact = 0;
    EXPECT_TRUE(IsRectEmpty(canvas.Ink(RGB(0, 0, 0), exact))) << x << "," << y;
  }
  SelectObject(canvas.dc, old);
  DeleteObject(font);
}

// A clip cuts the drawn text without moving it: inside the clip every pixel is what the
// unclipped text gives, outside it nothing changes. The text starts off the canvas and
// has both rules, which are cut too.
TEST_F(Text, ClippedTextIsTheWholeTextCutToTheClip) {
  auto draw = [](TCanvasFixture& canvas, const RECT* clip) {
    LOGFONTA lf;
    lf.lfFaceName = "ＭＳ Ｐゴシック";
    lf.lfHeight = -20;
    lf.lfUnderline = 1;
    lf.lfStrikeOut = 1;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(canvas.dc, font);
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, RGB(0, 0, 160));
    if (clip) IntersectClipRect(canvas.dc, clip->left, clip->top, clip->right, clip->bottom);
    TextOutA(canvas.dc, -7, -4, "連鎖 Wg 12");
    SelectClipRgn(canvas.dc, nullptr);
    SelectObject(canvas.dc, old);
    DeleteObject(font);
  };
  TCanvasFixture whole(90, 24);
  draw(whole, nullptr);
  int exact = 0;
  ASSERT_FALSE(IsRectEmpty(whole.Ink(RGB(0, 0, 160), exact)));
  for (const RECT clip : {RECT{5, 3, 41, 13}, RECT{-10, -10, 12, 40}, RECT{30, 8, 200, 200}, RECT{20, 5, 10, 15}}) {
    TCanvasFixture cut(90, 24);
    draw(cut, &clip);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 90; ++x) {
        const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
        ASSERT_EQ(GetPixel(cut.dc, x, y), inside ? GetPixel(whole.dc, x, y) : RGB(255, 255, 255))
            << "clip " << clip.left << "," << clip.top << "," << clip.right << "," << clip.bottom << " at "
            << x << "," << y;
      }
  }
}

// Anti-aliased edges mix the text colour with what lies under them the same way in
// 32-bit pixels as in 24-bit ones, over a background of many colours.
TEST_F(Text, EdgesBlendAlikeInEveryTrueColourFormat) {
  std::vector<std::vector<COLORREF>> results;
  for (const int bitCount : {32, 24}) {
    TCanvasFixture canvas(70, 26, bitCount);
    for (int y = 0; y < 26; ++y)
      for (int x = 0; x < 70; ++x)
        SetPixel(canvas.dc, x, y, RGB(x * 3, y * 9, (x * y) & 0xFF));
    canvas.Use("ＭＳ Ｐゴシック", -18);
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, RGB(250, 120, 7));
    TextOutA(canvas.dc, 3, 2, "連鎖 Wg8");
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 26; ++y)
      for (int x = 0; x < 70; ++x) pixels.push_back(GetPixel(canvas.dc, x, y));
    results.push_back(pixels);
  }
  EXPECT_EQ(results[0], results[1]);
}

// Pixels inside a glyph's box that it does not cover keep all four bytes; covered ones
// take the blend with the fourth byte cleared, as a colour written by SetPixel has it.
TEST_F(Text, GlyphsLeaveTheFourthByteOfPixelsTheyDoNotCover) {
  TCanvasFixture canvas(90, 30);
  canvas.Use("ＭＳ Ｐゴシック", -20);
  auto* pixels = static_cast<uint32_t*>(canvas.bits);
  for (int i = 0; i < 90 * 30; ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  const std::vector<uint32_t> before(pixels, pixels + 90 * 30);
  SetBkMode(canvas.dc, TRANSPARENT);
  SetTextColor(canvas.dc, RGB(40, 200, 90));
  TextOutA(canvas.dc, 2, 3, "Wg連鎖8");
  int covered = 0;
  for (int i = 0; i < 90 * 30; ++i) {
    if ((pixels[i] & 0xFFFFFF) == (before[i] & 0xFFFFFF)) {
      EXPECT_TRUE(pixels[i] == before[i] || pixels[i] >> 24 == 0) << i;
      continue;
    }
    ++covered;
    EXPECT_EQ(pixels[i] >> 24, 0u) << i;
  }
  EXPECT_GT(covered, 100);
}

// Rendered glyphs are kept up to a bound and then dropped all at once; text drawn
// after that is drawn as before (nothing still points at the dropped glyphs).
TEST_F(Text, TextAfterTheGlyphCacheEmptiesIsDrawnAsBefore) {
  TCanvasFixture canvas(80, 40);
  canvas.Use("ＭＳ Ｐゴシック", -16);
  SetBkMode(canvas.dc, TRANSPARENT);
  TextOutA(canvas.dc, 2, 2, "Ag8");
  const std::vector<bool> first = canvas.Mask();
  std::string many;  // 9,000 different characters: more than the cache keeps
  for (char32_t c = 0x4E00; c < 0x4E00 + 9000; ++c) {
    many += static_cast<char>(0xE0 | (c >> 12));
    many += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    many += static_cast<char>(0x80 | (c & 0x3F));
  }
  SIZE extent;
  ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc, many, extent));
  PatBlt(canvas.dc, 0, 0, 80, 40, WHITENESS);
  TextOutA(canvas.dc, 2, 2, "Ag8");
  EXPECT_EQ(canvas.Mask(), first);
}

// Fonts met in turn (as a frame's texts do, every frame) give each font its own metrics
// and pixels, also for a character only the fallback face has.
TEST_F(Text, FontsInTurnKeepTheirOwnMetricsAndPixels) {
  struct TVariant {
    const char* face;
    LONG height;
    LONG weight;
    BYTE underline;
  };
  auto drawn = [](const TVariant& v) {
    TCanvasFixture canvas(80, 60);
    canvas.Use(v.face, v.height, v.weight, v.underline);
    SetBkMode(canvas.dc, TRANSPARENT);
    TEXTMETRICA tm;
    GetTextMetricsA(canvas.dc, tm);
    SIZE extent;
    GetTextExtentPoint32A(canvas.dc, "Ag連\u2603", extent);
    TextOutA(canvas.dc, 1, 1, "Ag連\u2603");
    return std::make_tuple(tm.tmAscent, tm.tmDescent, extent.cx, canvas.Mask());
  };
  // Each differs from the first in one thing a font is opened by.
  const TVariant variants[] = {{"ＭＳ Ｐゴシック", -12, FW_NORMAL, 0}, {"ＭＳ Ｐゴシック", -32, FW_NORMAL, 0},
                               {"ＭＳ Ｐゴシック", 20, FW_NORMAL, 0},  {"ＭＳ Ｐゴシック", -12, FW_BOLD, 0},
                               {"ＭＳ Ｐゴシック", -12, FW_NORMAL, 1}, {"ＭＳ 明朝", -12, FW_NORMAL, 0}};
  std::vector<decltype(drawn(variants[0]))> first;
  for (const TVariant& v : variants) first.push_back(drawn(v));
  EXPECT_NE(std::get<0>(first[0]), std::get<0>(first[1]));
  for (size_t i = 1; i < first.size(); ++i) EXPECT_NE(std::get<3>(first[i]), std::get<3>(first[0])) << i;
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(drawn(variants[i]), first[i]) << i;
}

TEST_F(Text, PaletteCanvasesTakeTheTextIndex) {
  TCanvasFixture canvas(40, 30, 8);
  canvas.Use("ＭＳ Ｐゴシック", -20);
  SetTextColor(canvas.dc, RGB(255, 0, 0));
  SetBkMode(canvas.dc, TRANSPARENT);
  TextOutA(canvas.dc, 2, 2, "字");
  TPixelView view;
  ASSERT_TRUE(GetPixelView(canvas.dc, view));
  int red = 0, other = 0;
  for (int y = 0; y < view.height; ++y)
    for (int x = 0; x < view.width; ++x) {
      const uint8_t index = static_cast<uint8_t*>(view.bits)[y * view.pitch + x];
      if (index == 1) ++red;
      else if (index != 255) ++other;
    }
  EXPECT_GT(red, 20);
  EXPECT_EQ(other, 0) << "no blended colours on a palette";
}

}  // namespace

namespace {

TEST_F(Text, DrawTextMeasuresBreaksAndAligns) {
  TCanvasFixture canvas(120, 80);
  canvas.Use("ＭＳ Ｐゴシック", -12);
  SetBkMode(canvas.dc, TRANSPARENT);
  SIZE one;
  GetTextExtentPoint32A(canvas.dc, "名前", one);
  RECT measure{0, 0, 0, 0};
  EXPECT_EQ(DrawTextA(canvas.dc, "名前\r\n&&入力", measure, DT_CALCRECT), 2 * one.cy);
  EXPECT_EQ(RectHeight(measure), 2 * one.cy);
  SIZE second;
  GetTextExtentPoint32A(canvas.dc, "&入力", second);
  EXPECT_EQ(RectWidth(measure), std::max(one.cx, second.cx)) << "&& shows one &";

  // Japanese text breaks between characters to stay inside the rectangle.
  RECT narrow{0, 0, one.cx + 2, 0};
  EXPECT_EQ(DrawTextA(canvas.dc, "名前名前名前", narrow, DT_CALCRECT | DT_WORDBREAK), 3 * one.cy);

  RECT box{0, 0, 120, 40};
  DrawTextA(canvas.dc, "名前", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  int exact;
  const RECT ink = canvas.Ink(0, exact);
  EXPECT_NEAR((ink.left + ink.right) / 2, 60, 3);
  EXPECT_NEAR((ink.top + ink.bottom) / 2, 20, 4);
}

}  // namespace
