#include <gtest/gtest.h>

#include "DIBFixture.h"
#include <vantir/bitmaps/DIB.h>
#include <vantir/framework/SysUtils.h>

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

// A kilobyte of runs may not claim a picture of gigabytes: the reader refuses a
// header whose expanded pixels pass its limit, which a program may set.
TEST(DIBRle, PixelMemoryHasALimit) {
  Bytes codes(1024, 0);
  codes.back() = 1;
  TDIB dib;
  EXPECT_THROW(LoadData(dib, Rle(8, 32768, 32768, codes)), EInvalidGraphic) << "1 GiB";
  EXPECT_TRUE(dib.IsEmpty());
  EXPECT_EQ(PixelMemoryLimit(), uint64_t{256} << 20);
  LoadData(dib, Rle(8, 16384, 16384, codes));  // exactly the limit
  EXPECT_EQ(dib.Width(), 16384);

  SetPixelMemoryLimit(1000);
  EXPECT_THROW(LoadData(dib, Rle(8, 40, 40, codes)), EInvalidGraphic);
  EXPECT_EQ(dib.Width(), 16384) << "the old picture stays";
  DibSpec plain;
  plain.width = 40;
  plain.height = 40;
  plain.colors = Ramp(256);
  plain.pixels.assign(1600, 3);
  EXPECT_THROW(LoadData(dib, DataForm(plain)), EInvalidGraphic);
  LoadData(dib, Rle(8, 30, 30, codes));
  EXPECT_EQ(dib.Width(), 30);
  SetPixelMemoryLimit(kDefaultPixelMemoryLimit);
}

// Drawing a compressed picture again and again expands it once; the picture itself
// stays compressed, and a change of its pixels is what the next draw shows.
TEST(DIBRle, RepeatedDrawsExpandOnce) {
  TDIB dib;
  LoadData(dib, Rle(8, 4, 2, {4, 1, 0, 0, 4, 2, 0, 1}));
  const TDIBSharedImage& first = dib.Image().DrawableImage();
  EXPECT_NE(&first, &dib.Image());
  EXPECT_EQ(&dib.Image().DrawableImage(), &first) << "kept for the next draw";
  EXPECT_FALSE(first.IsRLE);
  EXPECT_EQ(first.TopRow[0], 2);
  EXPECT_TRUE(dib.Image().IsRLE);
  dib.PutPixel(0, 0, 9);
  EXPECT_EQ(&dib.Image().DrawableImage(), &dib.Image());
  EXPECT_EQ(dib.Image().DrawableImage().TopRow[0], 9);
}

}  // namespace
