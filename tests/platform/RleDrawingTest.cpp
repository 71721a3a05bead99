// Drawing run-length encoded pixels through StretchDIBits: the one clipping decoder,
// and only the rows a copy reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <vantir/platform/gdi/WinGdi.h>
#include <vantir/platform/pixels/RleDecoder.h>
#include "tests/platform/HeadlessFixture.h"

namespace {

using RleDrawing = HeadlessTest;

// A 32-bit top-down canvas filled with one colour.
struct TCanvas32 {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  TCanvas32(int w, int h) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  ~TCanvas32() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

// Header and a 16-entry table: 0 black, 1 red, 2 green, 3 blue, the rest grey.
struct TRleInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colors[16];
  TRleInfo(int bits, int w, int h, size_t size) {
    header.biWidth = w;
    header.biHeight = h;
    header.biBitCount = static_cast<WORD>(bits);
    header.biCompression = bits == 8 ? BI_RLE8 : BI_RLE4;
    header.biSizeImage = static_cast<DWORD>(size);
    header.biClrUsed = 16;
    for (auto& c : colors) c = RGBQUAD{128, 128, 128, 0};
    colors[0] = RGBQUAD{0, 0, 0, 0};
    colors[1] = RGBQUAD{0, 0, 255, 0};
    colors[2] = RGBQUAD{0, 255, 0, 0};
    colors[3] = RGBQUAD{255, 0, 0, 0};
  }
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

int Draw(const TCanvas32& c, const std::vector<uint8_t>& data, int bits, int w, int h, int ySrc = 0,
         int rows = -1) {
  const TRleInfo info(bits, w, h, data.size());
  if (rows < 0) rows = h;
  return StretchDIBits(c.dc, 0, 0, w, rows, 0, ySrc, w, rows, data.data(), info.Info(),
                       DIB_RGB_COLORS, SRCCOPY);
}

// Millions of deltas carry the column far past 2^31 in a decoder that does not stop
// it at the right edge; the run after them must land nowhere.
TEST_F(RleDrawing, DeltasWithoutEndStayInsideTheRows) {
  std::vector<uint8_t> data;
  const size_t deltas = (size_t{1} << 31) / 255 + 1000;
  data.reserve(deltas * 4 + 8);
  for (size_t i = 0; i < deltas; ++i) data.insert(data.end(), {0, 2, 255, 0});
  data.insert(data.end(), {200, 1, 0, 1});
  TCanvas32 canvas(4, 2);
  EXPECT_EQ(Draw(canvas, data, 8, 4, 2), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(canvas.dc, x, y), RGB(0, 0, 0)) << x << "," << y;
}

TEST_F(RleDrawing, FourBitPicturesDrawTheirNibbles) {
  // Bottom row: run of 1 2 1; end of line; top row: absolute 3 0 3, padded.
  const std::vector<uint8_t> data = {3, 0x12, 0, 0, 0, 3, 0x30, 0x30, 0, 1};
  TCanvas32 canvas(3, 2);
  EXPECT_EQ(Draw(canvas, data, 4, 3, 2), 2);
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);
  const COLORREF want[2][3] = {{blue, RGB(0, 0, 0), blue}, {red, green, red}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(GetPixel(canvas.dc, x, y), want[y][x]) << x << "," << y;
}

// A copy of the bottom rows decodes no further; one of a higher row still finds it.
TEST_F(RleDrawing, CopiesReadTheirOwnRows) {
  const std::vector<uint8_t> data = {3, 1, 0, 0, 3, 2, 0, 0, 3, 3, 0, 1};  // red, green, blue from the bottom
  TCanvas32 canvas(3, 1);
  Draw(canvas, data, 8, 3, 3, 0, 1);
  EXPECT_EQ(GetPixel(canvas.dc, 1, 0), RGB(255, 0, 0));
  Draw(canvas, data, 8, 3, 3, 2, 1);
  EXPECT_EQ(GetPixel(canvas.dc, 1, 0), RGB(0, 0, 255));
  Draw(canvas, data, 8, 3, 3, 1, 1);
  EXPECT_EQ(GetPixel(canvas.dc, 1, 0), RGB(0, 255, 0));
}

// The decoder itself, on rows fewer than the picture has.
TEST(RleDecoder, StopsAboveTheRowsItWasGiven) {
  std::vector<uint8_t> rows(8, 0xEE);
  const uint8_t data[] = {4, 7, 0, 0, 4, 8, 0, 0, 4, 9, 0, 1};
  DecodeRle(data, sizeof data, TRleTarget{rows.data(), 4, 2, 4, false});
  EXPECT_EQ(rows, (std::vector<uint8_t>{7, 7, 7, 7, 8, 8, 8, 8}));
  DecodeRle(data, sizeof data, TRleTarget{nullptr, 4, 2, 4, false});  // nothing to write to
  DecodeRle(nullptr, 12, TRleTarget{rows.data(), 4, 2, 4, false});
}

}  // namespace
