/*
 * Checks the GDI layer on the headless host by drawing, filling and copying into DIB sections of
 * each pixel format and reading them back both through GetPixel and straight from memory. TSection
 * makes a section of a chosen format, selects it into a memory context and on destruction restores
 * the context and frees both, while kFormats pairs each format with the raw value pure red must
 * take. Further tests cover bottom-up and top-down row order, DIB uploads including run-length
 * data and coordinates at the 32-bit limits, selection and deletion rules, pens and brushes,
 * palettes on an 8-bit screen and contexts drawn over memory the caller owns. Each test runs under
 * HeadlessTest, which installs a fresh host and destroys the windows left behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include <vantir/platform/pixels/Pixels.h>
#include <vantir/platform/windows/Screen.h>
#include <vantir/platform/gdi/WinGdi.h>
#include "tests/platform/HeadlessFixture.h"

namespace {

using Gdi = HeadlessTest;

// Masks of zero mean the format's default layout; any non-zero masks make TSection ask for
// BI_BITFIELDS.
struct TFormatCase {
  const char* name;
  int bitCount;
  DWORD masks[3];
  uint32_t red;  // raw pixel of pure red
};

// Red is index 1 of TSection's colour table in 8 bits; 5-5-5 puts red in bits 10 to 14; 24 and 32
// bits store blue first, so read as a little-endian integer red is 0xFF0000, while the BGR masks
// move red to the low byte; later tests pick kFormats[2] and kFormats[4] by index, so the order
// matters.
const TFormatCase kFormats[] = {
    {"8-bit", 8, {0, 0, 0}, 1},
    {"16-bit 5-5-5", 16, {0, 0, 0}, 0x7C00},
    {"16-bit 5-6-5", 16, {0xF800, 0x07E0, 0x001F}, 0xF800},
    {"24-bit", 24, {0, 0, 0}, 0xFF0000},
    {"32-bit", 32, {0, 0, 0}, 0xFF0000},
    {"32-bit BGR masks", 32, {0x0000FF, 0x00FF00, 0xFF0000}, 0x0000FF},
};

// A section with a small colour table for 8 bits: black, red, green, blue, white.
struct TSection {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  // The object the section displaced in the context, put back before deletion because a selected
  // bitmap cannot be deleted.
  HGDIOBJ old = nullptr;
  uint8_t* bits = nullptr;
  int pitch = 0;
  int height = 0;
  // True for a positive height, where the last memory row is the top of the picture.
  bool bottomUp = true;

  TSection(int width, int h, const TFormatCase& f, bool topDown = false) : height(h), bottomUp(!topDown) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    // A negative height asks for a top-down section.
    info.bmiHeader.biHeight = topDown ? -h : h;
    info.bmiHeader.biBitCount = static_cast<WORD>(f.bitCount);
    if (f.masks[0]) {
      info.bmiHeader.biCompression = BI_BITFIELDS;
      std::memcpy(info.bmiColors, f.masks, sizeof(f.masks));
    }
    if (f.bitCount == 8) {
      // RGBQUAD stores blue, green, red in that order, so {0, 0, 255} is red.
      const RGBQUAD table[5] = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
      std::memcpy(info.bmiColors, table, sizeof(table));
      info.bmiHeader.biClrUsed = 5;
    }
    void* memory = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    bits = static_cast<uint8_t*>(memory);
    // Raw relies on this matching the section's own row stride.
    pitch = TPixelBuffer::Pitch(width, f.bitCount);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
  }
  ~TSection() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // The raw pixel at (x, y) counted from the top, read from memory.
  uint32_t Raw(int x, int y, int bitCount) const {
    // For a bottom-up section of height 3, y = 0 reads memory row 2; the bitCount / 8 bytes land
    // in the low bytes of a zeroed value, so a 24-bit pixel compares as 0xRRGGBB on a
    // little-endian host.
    const uint8_t* row = bits + static_cast<size_t>(bottomUp ? height - 1 - y : y) * pitch;
    uint32_t v = 0;
    std::memcpy(&v, row + x * bitCount / 8, static_cast<size_t>(bitCount / 8));
    return v;
  }
};

TEST_F(Gdi, FillsWriteTheFormatsOwnPixels) {
  for (const auto& f : kFormats) {
    SCOPED_TRACE(f.name);
    TSection s(4, 3, f);
    ASSERT_NE(s.bitmap, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Right and bottom are exclusive: the fill covers x 1 to 2 and y 0 to 1, leaving column 0 and
    // row 2 as they were.
    const RECT area{1, 0, 3, 2};
    FillRect(s.dc, area, red);
    DeleteObject(red);
    EXPECT_EQ(s.Raw(1, 0, f.bitCount), f.red);
    EXPECT_EQ(s.Raw(2, 1, f.bitCount), f.red);
    EXPECT_EQ(s.Raw(0, 0, f.bitCount), 0u);
    EXPECT_EQ(s.Raw(1, 2, f.bitCount), 0u) << "bottom row untouched";
    EXPECT_EQ(GetPixel(s.dc, 2, 1), RGB(255, 0, 0));
    // Outside the 4 × 3 section GetPixel reports CLR_INVALID.
    EXPECT_EQ(GetPixel(s.dc, 9, 9), CLR_INVALID);
  }
}

TEST_F(Gdi, TopDownSectionsKeepTheFirstRowFirst) {
  TSection up(2, 2, kFormats[4]);
  TSection down(2, 2, kFormats[4], true);
  SetPixel(up.dc, 0, 0, RGB(0, 0, 255));
  SetPixel(down.dc, 0, 0, RGB(0, 0, 255));
  uint32_t first = 0;
  // In the bottom-up 2 × 2 section the top row is the second memory row, at bits + pitch; in the
  // top-down one it is at bits, and blue reads as 0x0000FF either way.
  std::memcpy(&first, up.bits + up.pitch, 4);
  EXPECT_EQ(first, 0x0000FFu) << "bottom-up: the top row is last in memory";
  std::memcpy(&first, down.bits, 4);
  EXPECT_EQ(first, 0x0000FFu);
}

TEST_F(Gdi, CopiesConvertBetweenEveryPairOfFormats) {
  // Pure primaries and white are exact in every format, including the 5-bit channels and the 8-bit
  // table, so each of the 36 pairs must carry them through unchanged.
  const COLORREF colours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
  for (const auto& from : kFormats) {
    for (const auto& to : kFormats) {
      SCOPED_TRACE(std::string(from.name) + " to " + to.name);
      TSection src(4, 1, from), dst(4, 1, to);
      for (int x = 0; x < 4; ++x) SetPixel(src.dc, x, 0, colours[x]);
      ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY));
      for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dst.dc, x, 0), colours[x]) << x;
    }
  }
}

TEST_F(Gdi, StretchTakesTheNearestPixelAndMirrors) {
  TSection src(2, 2, kFormats[4]), dst(4, 4, kFormats[2]);
  SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
  SetPixel(src.dc, 1, 0, RGB(0, 255, 0));
  SetPixel(src.dc, 0, 1, RGB(0, 0, 255));
  SetPixel(src.dc, 1, 1, RGB(255, 255, 255));
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  // Doubling 2 × 2 to 4 × 4 gives each source pixel a 2 × 2 block, so destination (1, 1) comes
  // from (0, 0) and (3, 3) from (1, 1).
  ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(GetPixel(dst.dc, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dst.dc, 2, 1), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dst.dc, 1, 2), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dst.dc, 3, 3), RGB(255, 255, 255));
  // A negative width mirrors.
  ASSERT_TRUE(StretchBlt(dst.dc, 3, 0, -4, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
  // The mirrored copy spreads the top source row over 4 columns backwards, so the source's left
  // pixel ends on the right.
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dst.dc, 3, 0), RGB(255, 0, 0));
  // Copies that reach outside either side are clipped, not overrun.
  EXPECT_TRUE(BitBlt(dst.dc, -3, -3, 10, 10, src.dc, -1, -1, SRCCOPY));
}

TEST_F(Gdi, DibPixelsCountRowsFromTheBottomAndDecodeRunLengths) {
  TSection dst(3, 2, kFormats[4]);
  // A bottom-up 8-bit image, 3 x 2: bottom row red, top row blue.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info;
  info.header.biWidth = 3;
  info.header.biHeight = 2;
  info.header.biBitCount = 8;
  info.header.biClrUsed = 2;
  info.colors[0] = RGBQUAD{0, 0, 255, 0};
  info.colors[1] = RGBQUAD{255, 0, 0, 0};
  // Each 3-pixel row of 8-bit indexes is padded to 4 bytes, so this holds the bottom row (index 0)
  // then the top row (index 1); in RGBQUAD order colors[0] is red and colors[1] blue.
  const uint8_t rows[8] = {0, 0, 0, 0, 1, 1, 1, 0};
  auto* bi = reinterpret_cast<const BITMAPINFO*>(&info);
  // The return value is the number of scan lines drawn.
  EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 3, 2, 0, 0, 3, 2, rows, bi, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dst.dc, 0, 1), RGB(255, 0, 0));
  // ySrc 1 of a bottom-up image is the row above the bottom one: the top row.
  StretchDIBits(dst.dc, 0, 1, 3, 1, 0, 1, 3, 1, rows, bi, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(GetPixel(dst.dc, 0, 1), RGB(0, 0, 255));
  // SetDIBitsToDevice with only the bottom scan line given.
  EXPECT_EQ(SetDIBitsToDevice(dst.dc, 0, 0, 3, 2, 0, 0, 0, 1, rows, bi, DIB_RGB_COLORS), 1);
  // Only the first scan line, the bottom one, was given; it lands on destination row 1, turning it
  // back to red.
  EXPECT_EQ(GetPixel(dst.dc, 0, 1), RGB(255, 0, 0));

  // Positions and sizes at the 32-bit limits copy what lands, and nothing else.
  FillRect(dst.dc, RECT{0, 0, 3, 2}, GetStockObject(WHITE_BRUSH));
  // After the white fill, each case puts the destination or the source beyond the pixels or makes
  // the size reach past the 32-bit range; every call still reports the 2 scan lines given, and no
  // pixel may change.
  const struct {
    int xDest, yDest;
    DWORD width, height;
    int xSrc, ySrc;
  } far[] = {
      {INT32_MAX - 1, 0, 3, 2, 0, 0},        {0, INT32_MIN, 3, 2, 0, 0},
      {0, 0, 3, 2, INT32_MAX - 1, 0},        {0, 0, 3, 2, 0, INT32_MAX},
      {0, 0, 3, 2, INT32_MIN, INT32_MIN},    {0, 0, UINT32_MAX, UINT32_MAX, 0, 0},
      {INT32_MIN, INT32_MIN, UINT32_MAX, UINT32_MAX, INT32_MAX, INT32_MAX},
  };
  for (const auto& f : far) {
    EXPECT_EQ(SetDIBitsToDevice(dst.dc, f.xDest, f.yDest, f.width, f.height, f.xSrc, f.ySrc, 0, 2, rows, bi,
                                DIB_RGB_COLORS),
              2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) ASSERT_EQ(GetPixel(dst.dc, x, y), RGB(255, 255, 255)) << f.xDest << " " << f.xSrc;
  }
  // The far right of a copy that starts on the pixels.
  EXPECT_EQ(SetDIBitsToDevice(dst.dc, 2, 0, UINT32_MAX, 2, 0, 0, 0, 2, rows, bi, DIB_RGB_COLORS), 2);
  // Only column 2 lies at or right of x = 2, so the bottom row's red reaches there while x = 1
  // stays white.
  EXPECT_EQ(GetPixel(dst.dc, 2, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dst.dc, 1, 1), RGB(255, 255, 255));

  // The same picture run-length encoded, with a truncated run that must not overrun.
  const uint8_t rle[] = {3, 0, 0, 0, 3, 1, 0, 1};
  // biSizeImage gives the length of the encoded data, the bound the decoder keeps to.
  info.header.biCompression = BI_RLE8;
  info.header.biSizeImage = sizeof(rle);
  // A black fill so the decoded colours show.
  FillRect(dst.dc, RECT{0, 0, 3, 2}, GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 3, 2, 0, 0, 3, 2, rle, bi, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(GetPixel(dst.dc, 2, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dst.dc, 2, 0), RGB(0, 0, 255));
  const uint8_t bad[] = {200, 1, 0, 2, 255, 255, 0, 9, 1};
  // Malformed run data is still accepted and reports 2 lines.
  info.header.biSizeImage = sizeof(bad);
  EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 3, 2, 0, 0, 3, 2, bad, bi, DIB_RGB_COLORS, SRCCOPY), 2);
  // 7 bits per pixel is no DIB format, so nothing is drawn and 0 is returned.
  info.header.biBitCount = 7;
  EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 3, 2, 0, 0, 3, 2, rows, bi, DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST_F(Gdi, GetDIBitsDescribesAndReadsBack) {
  TSection src(2, 2, kFormats[2]);
  SetPixel(src.dc, 1, 0, RGB(255, 0, 0));
  BITMAPINFO info{};
  SelectObject(src.dc, src.old);  // a bitmap is read while not selected
  // With null bits GetDIBits fills in only the header, describing the 5-6-5 section as 16 bits
  // with bitfields.
  ASSERT_EQ(GetDIBits(src.dc, src.bitmap, 0, 2, nullptr, &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(info.bmiHeader.biBitCount, 16);
  EXPECT_EQ(info.bmiHeader.biCompression, BI_BITFIELDS);
  // Asking for 32-bit BI_RGB converts the pixels on the way out; the positive height kept from the
  // first call makes the result bottom-up, so pixel (1, 0) of the top row is pixels[3].
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  uint32_t pixels[4] = {};
  ASSERT_EQ(GetDIBits(src.dc, src.bitmap, 0, 2, pixels, &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(pixels[3], 0xFF0000u) << "top row comes last in a bottom-up result";
  EXPECT_EQ(pixels[0], 0u);
  // Selects the bitmap back and records the displaced object, so the destructor can restore it and
  // delete the bitmap.
  src.old = SelectObject(src.dc, src.bitmap);
}

TEST_F(Gdi, ObjectsSelectAndDeleteSafely) {
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  // With no context the bitmap takes the screen's format.
  HBITMAP bm = CreateCompatibleBitmap(nullptr, 8, 8);
  BITMAP info{};
  ASSERT_EQ(GetObjectA(bm, sizeof(info), &info), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(info.bmBitsPixel, 32) << "the screen's format";
  HGDIOBJ old = SelectObject(a, bm);
  EXPECT_NE(old, nullptr);
  // A bitmap selected into one context cannot be selected into another, and the failure returns
  // null.
  EXPECT_EQ(SelectObject(b, bm), nullptr) << "one context at a time";
  EXPECT_FALSE(DeleteObject(bm)) << "still selected";
  SelectObject(a, old);
  EXPECT_TRUE(DeleteObject(bm));
  // After the first deletion the handle is gone, so deleting it again fails.
  EXPECT_FALSE(DeleteObject(bm));
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))) << "stock objects ignore deletion";
  DeleteDC(a);
  DeleteDC(b);
}

TEST_F(Gdi, ShapesUsePenAndBrush) {
  TSection s(6, 6, kFormats[4]);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ oldPen = SelectObject(s.dc, pen);
  HGDIOBJ oldBrush = SelectObject(s.dc, brush);
  // The pen draws the outline on columns and rows 0 and 3 and the brush fills inside; the
  // rectangle stops before x = 4 and y = 4.
  Rectangle(s.dc, 0, 0, 4, 4);
  EXPECT_EQ(GetPixel(s.dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(s.dc, 3, 3), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(s.dc, 4, 4), RGB(0, 0, 0)) << "right and bottom exclusive";
  EXPECT_EQ(GetPixel(s.dc, 2, 2), RGB(0, 0, 255));
  MoveToEx(s.dc, 0, 5, nullptr);
  // The line covers x 0 to 4 on row 5.
  LineTo(s.dc, 5, 5);
  EXPECT_EQ(GetPixel(s.dc, 4, 5), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(s.dc, 5, 5), RGB(0, 0, 0)) << "the end point is not drawn";
  SelectObject(s.dc, oldPen);
  SelectObject(s.dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

// Rectangles reaching the 32-bit limits: the inside fills what it covers, the outline
// shows only where it lands, and nothing walks the whole 32-bit range.
TEST_F(Gdi, RectanglesAtTheCoordinateLimits) {
  TSection s(6, 6, kFormats[4]);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ oldPen = SelectObject(s.dc, pen);
  HGDIOBJ oldBrush = SelectObject(s.dc, brush);
  // The outline lies far outside the 6 × 6 section, so every pixel shows the brush.
  Rectangle(s.dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(GetPixel(s.dc, x, y), RGB(0, 0, 255)) << x << "," << y;
  // Only the left and top edges fall on the section; the right and bottom edges lie beyond it and
  // the inside fills the rest.
  Rectangle(s.dc, 2, 3, INT32_MAX, INT32_MAX);
  EXPECT_EQ(GetPixel(s.dc, 2, 5), RGB(255, 0, 0)) << "the left edge";
  EXPECT_EQ(GetPixel(s.dc, 5, 3), RGB(255, 0, 0)) << "the top edge";
  EXPECT_EQ(GetPixel(s.dc, 5, 5), RGB(0, 0, 255));
  Rectangle(s.dc, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);  // reversed: nothing
  // A rectangle one unit wide at the far left lies wholly off the section and changes nothing.
  Rectangle(s.dc, INT32_MIN, 0, INT32_MIN + 1, 6);
  EXPECT_EQ(GetPixel(s.dc, 0, 0), RGB(0, 0, 255));
  SelectObject(s.dc, oldPen);
  SelectObject(s.dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

// Copies whose far edges pass the 32-bit limits copy what lands on the pixels and
// nothing else.
TEST_F(Gdi, CopiesAtTheCoordinateLimits) {
  TSection src(4, 4, kFormats[4]), dst(6, 6, kFormats[4]);
  PatBlt(src.dc, 0, 0, 4, 4, WHITENESS);
  PatBlt(dst.dc, 0, 0, 6, 6, BLACKNESS);
  // Three copies whose destination or source lies wholly past the limits: each succeeds and the
  // black destination stays black.
  EXPECT_TRUE(BitBlt(dst.dc, INT32_MAX - 1, 0, 10, 2, src.dc, 0, 0, SRCCOPY));
  EXPECT_TRUE(BitBlt(dst.dc, 0, INT32_MAX - 1, 2, 10, src.dc, 0, 0, SRCCOPY));
  EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 2, 2, src.dc, INT32_MAX - 1, INT32_MAX - 1, 8, 8, SRCCOPY));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(GetPixel(dst.dc, x, y), RGB(0, 0, 0)) << x << "," << y;
  // Stretching the single white source pixel over INT32_MAX columns and 2 rows from (1, 1) whitens
  // x 1 to 5 on rows 1 and 2 and leaves column 0 alone.
  EXPECT_TRUE(StretchBlt(dst.dc, 1, 1, INT32_MAX, 2, src.dc, 0, 0, 1, 1, SRCCOPY));
  EXPECT_EQ(GetPixel(dst.dc, 5, 2), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dst.dc, 0, 1), RGB(0, 0, 0));
}

TEST_F(Gdi, PalettesAndTheSystemPalette) {
  LOGPALETTE lp;
  lp.palNumEntries = 3;
  lp.palPalEntry[0] = PALETTEENTRY{0, 0, 0, 0};
  lp.palPalEntry[1] = PALETTEENTRY{250, 10, 10, 0};
  lp.palPalEntry[2] = PALETTEENTRY{10, 10, 250, 0};
  HPALETTE pal = CreatePalette(&lp);
  ASSERT_NE(pal, nullptr);
  // Entries are chosen by nearness of colour: RGB(0, 0, 200) is closest to entry 2 and pure red to
  // entry 1.
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0, 0, 200)), 2u);
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(255, 0, 0)), 1u);
  PALETTEENTRY e[3];
  // Asking for 5 entries from index 1 is cut to the 2 that exist; e[1] then holds palette entry 2.
  EXPECT_EQ(GetPaletteEntries(pal, 1, 5, e), 2u);
  EXPECT_EQ(e[1].peBlue, 250);

  HDC screen = GetDC(nullptr);
  PALETTEENTRY system[256];
  // Filling with 0x55 first shows that the call zeroes the entries it does not supply.
  for (auto& e : system) e = PALETTEENTRY{0x55, 0x55, 0x55, 0};
  EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 256, system), 0u) << "true colour: no palette";
  EXPECT_EQ(system[255].peRed, 0) << "zero-filled";
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
  ReleaseDC(nullptr, screen);

  // On an 8-bit screen a realised window palette enters the system palette (which
  // outlives the test: the tests after it find it as it was).
  PALETTEENTRY found[256];
  // The current screen palette is saved so the end of the test can put it back.
  GetScreenPalette(0, 256, found);
  // An 8-bit screen with no masks, so drawing goes through the system palette.
  host.SetScreen(640, 480, TPixelLayout{8, 0, 0, 0});
  TMessageLog log;
  HWND w = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 8, 8, nullptr, nullptr, log.Proc());
  HDC dc = GetDC(w);
  HPALETTE previous = SelectPalette(dc, pal, FALSE);
  // Realising reports 3 entries and sends WM_PALETTECHANGED; the test expects palette entry 1 at
  // system index 11 while indexes 0 and 255 keep their static colours.
  EXPECT_EQ(RealizePalette(dc), 3u);
  EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 256, system), 256u);
  EXPECT_EQ(system[11].peRed, 250);
  EXPECT_EQ(system[0].peRed, 0) << "static colours stay";
  EXPECT_EQ(system[255].peRed, 255);
  EXPECT_EQ(log.Only({WM_PALETTECHANGED}), (std::vector<UINT>{WM_PALETTECHANGED}));
  // Drawing the realised red writes its system index, 11, into the window's pixels; reading
  // view.pitch + 1 takes row 1 as one pitch from the start.
  SetPixel(dc, 1, 1, RGB(250, 10, 10));
  TPixelView view;
  ASSERT_TRUE(GetWindowPixels(w, view));
  EXPECT_EQ(view.bitCount, 8);
  EXPECT_EQ(static_cast<uint8_t*>(view.bits)[view.pitch + 1], 11) << "indexes the system palette";
  // The old palette goes back before the context is released and the palette deleted.
  SelectPalette(dc, previous, FALSE);
  ReleaseDC(w, dc);
  DeleteObject(pal);
  SetScreenPalette(0, 256, found, nullptr);
}

}  // namespace

namespace {

TEST_F(Gdi, ContextsOverForeignPixels) {
  // An 8-bit surface of someone else's, with its palette given afterwards.
  std::vector<uint8_t> surface(16 * 4, 0);
  // Width 10, height 4, a pitch of 16 bytes and 8 bits per pixel over the caller's memory; the
  // colour table arrives afterwards through SetDIBColorTable.
  HDC dc = CreateDCOverPixels(surface.data(), 10, 4, 16, 8, 0, 0, 0);
  ASSERT_NE(dc, nullptr);
  const RGBQUAD colors[3] = {{0, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};
  EXPECT_EQ(SetDIBColorTable(dc, 0, 3, colors), 3u);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, RECT{2, 1, 4, 3}, red);
  DeleteObject(red);
  // RGBQUAD {0, 0, 255} is red, table index 2, and (2, 1) lies at 1 × 16 + 2; (9, 3) is outside
  // the fill.
  EXPECT_EQ(surface[16 + 2], 2) << "nearest entry of the table";
  EXPECT_EQ(surface[16 * 3 + 9], 0);

  // Copied out into a 32-bit surface with a negative pitch (bottom-up memory).
  std::vector<uint32_t> target(10 * 4, 0);
  // target.data() + 30 is the start of the last 10-pixel row and the pitch of -40 bytes steps up
  // one row at a time, so row 0 sits at index 30 and row 1 at index 20.
  HDC out = CreateDCOverPixels(target.data() + 30, 10, 4, -40, 32, 0, 0, 0);
  ASSERT_NE(out, nullptr);
  BitBlt(out, 0, 0, 10, 4, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(target[20 + 2], 0xFF0000u) << "row 1 from the top is row 2 in memory";
  EXPECT_EQ(GetPixel(out, 3, 2), RGB(255, 0, 0));
  // Ten 32-bit pixels need 40 bytes per row, so a pitch of 8 is refused.
  EXPECT_EQ(CreateDCOverPixels(target.data(), 10, 4, 8, 32, 0, 0, 0), nullptr) << "pitch too small";
  DeleteDC(out);
  DeleteDC(dc);

  // 9 × 96 / 72 = 12, the sign carries through, and a zero divisor gives -1.
  EXPECT_EQ(MulDiv(9, 96, 72), 12);
  EXPECT_EQ(MulDiv(-9, 96, 72), -12);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

}  // namespace
