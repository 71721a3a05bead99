#include <gtest/gtest.h>

#include "DIBFixture.h"
#include "bitmaps/DIB.h"

namespace {

Bytes Rle(int bits, int w, int h, const Bytes& codes) {
  DibSpec s;
  s.width = w;
  s.height = h;
  s.bitCount = static_cast<uint16_t>(bits);
  s.compression = bits == 8 ? BI_RLE8 : BI_RLE4;
  s.sizeImage = static_cast<uint32_t>(codes.size());
  s.colors = Ramp(1 << bits);
  s.pixels = codes;
  return DataForm(s);
}

// Rows from the top, as stored bytes without padding beyond the row's own pixels.
std::vector<Bytes> Rows(const TDIB& dib, size_t bytesPerRow) {
  std::vector<Bytes> rows;
  for (int y = 0; y < dib.Height(); ++y) {
    const uint8_t* r = dib.TopRow() + static_cast<intptr_t>(y) * dib.RowStep();
    rows.emplace_back(r, r + bytesPerRow);
  }
  return rows;
}

TEST(DIBRle, StaysCompressedUntilPixelsAreNeeded) {
  // Bottom row: 3 x 5, then absolute 7 8 9; next row: delta to column 2, 2 x 4.
  const Bytes codes = {3, 5, 0, 3, 7, 8, 9, 0, 0, 0, 0, 2, 2, 0, 2, 4, 0, 1};
  const Bytes form = Rle(8, 6, 2, codes);
  TDIB dib;
  LoadData(dib, form);
  EXPECT_TRUE(dib.Image().IsRLE);
  EXPECT_TRUE(dib.Image().InMemory);
  EXPECT_EQ(dib.ImageSize(), static_cast<int32_t>(codes.size()));
  EXPECT_EQ(ReadBack(dib), form);  // written back as read

  TDIB shared;
  shared.Assign(&dib);
  dib.PutPixel(5, 0, 1);
  EXPECT_FALSE(dib.Image().IsRLE);
  EXPECT_TRUE(shared.Image().IsRLE);
  EXPECT_EQ(Rows(dib, 6), (std::vector<Bytes>{{0, 0, 4, 4, 0, 1}, {5, 5, 5, 7, 8, 9}}));
  const Bytes out = ReadBack(dib);
  EXPECT_EQ(out[16], BI_RGB);
  EXPECT_EQ(out.size(), 40u + 1024 + 16);
}

TEST(DIBRle, FourBitRunsAndAbsoluteNibbles) {
  // Run of 5 alternating 1 and 2; end of line; absolute 3 nibbles A B C.
  const Bytes codes = {5, 0x12, 0, 0, 0, 3, 0xAB, 0xC0, 0, 1};
  TDIB dib;
  LoadData(dib, Rle(4, 5, 2, codes));
  dib.MakeUnique(true);
  EXPECT_EQ(Rows(dib, 3), (std::vector<Bytes>{{0xAB, 0xC0, 0}, {0x12, 0x12, 0x10}}));
}

// Streams that point outside the image must neither write there nor crash.
TEST(DIBRle, HostileStreamsAreClippedToTheImage) {
  struct Case {
    const char* name;
    int bits;
    Bytes codes;
    std::vector<Bytes> rows;  // from the top
  };
  const Case cases[] = {
      {"run past the right edge", 8, {255, 7, 0, 0, 2, 1}, {{1, 1, 0, 0}, {7, 7, 7, 7}}},
      {"absolute past the right edge", 8, {0, 6, 1, 2, 3, 4, 5, 6, 0, 1}, {{0, 0, 0, 0}, {1, 2, 3, 4}}},
      {"delta beyond the top", 8, {0, 2, 1, 200, 9, 9}, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"delta beyond the right", 8, {0, 2, 250, 0, 3, 3, 0, 0, 1, 6}, {{6, 0, 0, 0}, {0, 0, 0, 0}}},
      {"lines past the top", 8, {0, 0, 0, 0, 0, 0, 0, 0, 4, 9}, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"truncated absolute run", 8, {0, 200, 1, 2}, {{0, 0, 0, 0}, {1, 2, 0, 0}}},
      {"truncated delta", 8, {1, 3, 0, 2, 1}, {{0, 0, 0, 0}, {3, 0, 0, 0}}},
      {"odd trailing byte", 8, {2, 4, 9}, {{0, 0, 0, 0}, {4, 4, 0, 0}}},
      {"four-bit run past the edge", 4, {255, 0x56, 0, 0, 3, 0x70}, {{0x70, 0x70}, {0x56, 0x56}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDIB dib;
    LoadData(dib, Rle(c.bits, 4, 2, c.codes));
    dib.MakeUnique(true);
    EXPECT_EQ(Rows(dib, c.bits == 8 ? 4 : 2), c.rows);
  }
}

}  // namespace
