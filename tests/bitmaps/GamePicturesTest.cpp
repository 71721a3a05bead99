// The committed artwork of the game against the description of each picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "DIBFixture.h"
#include <vantir/bitmaps/DIB.h>

namespace {

// Built from VANTIR_SOURCE_DIR, so the art is found in the source tree.
const std::filesystem::path kArt =
    std::filesystem::path(VANTIR_SOURCE_DIR) / "game" / "art";

struct Loaded {
  TDIB dib;
  Bytes pictureForm;
};

// Loads the .bmp file, then keeps the bytes a TPicture writes for it. The size test checks those
// bytes.
void Load(const char* name, Loaded& out) {
  out.dib.LoadFromFile((kArt / (std::string(name) + ".bmp")).string());
  TPicture picture;
  picture.SetGraphic(&out.dib);
  TMemoryStream s;
  picture.WriteData(s);
  out.pictureForm = s.Bytes();
}

// Gives the expected 0x00RRGGBB for each picture. The p pictures vary only with the row. An
// unknown name returns 0xFFFFFFFF, which no pixel in that form can equal.
uint32_t Expected(const std::string& name, int x, int y) {
  static const uint8_t red[16] = {0x80, 0x85, 0x8A, 0x8F, 0x94, 0x99, 0x9E, 0xA3,
                                  0xA8, 0xAC, 0xB1, 0xB6, 0xBB, 0xC0, 0xC5, 0xCA};
  static const uint8_t green[16] = {0x00, 0x09, 0x12, 0x1B, 0x24, 0x2D, 0x36, 0x3F,
                                    0x48, 0x50, 0x59, 0x62, 0x6B, 0x74, 0x7D, 0x86};
  if (name == "p1") return RGBEntry(red[y], green[y], 0);
  if (name == "p2") return RGBEntry(red[y], green[y], 0xFF);
  if (name == "p3") return RGBEntry(0xFF, green[y], 0);
  if (name == "ball") {
    static const int widths[32] = {8,  14, 18, 20, 22, 24, 26, 28, 28, 30, 30, 30, 32, 32, 32, 32,
                                   32, 32, 32, 32, 30, 30, 30, 28, 28, 26, 24, 22, 20, 18, 14, 8};
    // Centres each row's span. A width of 8 gives left 12, covering x 12 to 19, and every pixel
    // outside it is white.
    const int left = (32 - widths[y]) / 2;
    if (x < left || x >= left + widths[y]) return 0xFFFFFF;
    static const uint8_t level[32] = {
        0xFF, 0xFB, 0xF7, 0xF3, 0xEF, 0xEB, 0xE7, 0xE3, 0xDF, 0xDB, 0xD7, 0xD3, 0xCF, 0xCB, 0xC7, 0xC3,
        0xC0, 0xBC, 0xB8, 0xB4, 0xB0, 0xAC, 0xA8, 0xA4, 0xA0, 0x9C, 0x98, 0x94, 0x90, 0x8C, 0x88, 0x84};
    return RGBEntry(level[y], level[y], 0);
  }
  if (name == "block") {
    static const uint32_t rings[7] = {0xFF0000, 0xFF1A1A, 0xFF3434, 0xFF4D4D,
                                      0xFF6767, 0xFF8181, 0xFF9A9A};
    // The outermost matching ring wins. At x = 3, y = 5, rings 0 to 2 miss and x == 3 picks
    // rings[3]. Pixels inside all seven rings get the inner colour.
    for (int r = 0; r < 7; ++r)
      if (x == r || x == 63 - r || y == r || y == 15 - r) return rings[r];
    return 0xFFB4B4;
  }
  return 0xFFFFFFFF;
}

TEST(GamePictures, EachIsAThirtyTwoBitPictureOf4153Bytes) {
  for (const char* name : {"ball", "p1", "p2", "p3", "block", "block2"}) {
    SCOPED_TRACE(name);
    Loaded p;
    Load(name, p);
    EXPECT_EQ(p.pictureForm.size(), 4153u);
    EXPECT_EQ(p.dib.BitsPerPixel(), 32);
    EXPECT_EQ(p.dib.Image().Header().biCompression, BI_BITFIELDS);
    EXPECT_EQ(p.dib.CurrentLayout(), Layout888);
    EXPECT_EQ(p.dib.Width() * p.dib.Height(), 1024);
    // The ball is 32 x 32, and the others are 64 x 16.
    EXPECT_EQ(p.dib.Width(), std::string(name) == "ball" ? 32 : 64);
  }
}

TEST(GamePictures, DescribedPicturesMatchPixelForPixel) {
  for (const char* name : {"ball", "p1", "p2", "p3", "block"}) {
    SCOPED_TRACE(name);
    Loaded p;
    Load(name, p);
    // Counts every mismatch but reports only the first four.
    int wrong = 0;
    for (int y = 0; y < p.dib.Height(); ++y)
      for (int x = 0; x < p.dib.Width(); ++x)
        if (Pixel32(p.dib, x, y) != Expected(name, x, y) && ++wrong < 5)
          ADD_FAILURE() << x << "," << y << ": " << std::hex << Pixel32(p.dib, x, y);
    EXPECT_EQ(wrong, 0);
  }
}

TEST(GamePictures, StoneBlockHasItsColoursAndBlackEdges) {
  Loaded p;
  Load("block2", p);
  std::set<uint32_t> texture;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint32_t c = Pixel32(p.dib, x, y);
      // The right column, and the bottom row apart from x = 0, must be black. All other pixels
      // must be grey or grey with green raised by 8.
      if (x == 63 || (y == 15 && x > 0)) {
        ASSERT_EQ(c, 0u) << x << "," << y;
        continue;
      }
      texture.insert(c);
      const uint8_t r = c >> 16, g = c >> 8 & 0xFF, b = c & 0xFF;
      ASSERT_EQ(r, b);  // grey or grey-green
      ASSERT_TRUE(g == r || g == r + 8) << std::hex << c;
    }
  EXPECT_EQ(texture.size(), 32u);
  EXPECT_EQ(*texture.begin(), 0x606860u);
  EXPECT_EQ(*texture.rbegin(), 0xFFFFFFu);
  // Converted with ColorToEntry first, because the set holds entries.
  EXPECT_TRUE(texture.count(ColorToEntry(12634304)));  // the item's transparent colour
}

}  // namespace
