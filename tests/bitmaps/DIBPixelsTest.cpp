/*
 * Checks how TDIB stores and changes pixels. The tests cover pixel writes at each supported depth,
 * copy-on-write sharing through Assign, what Resize, ChangeWidth and ChangeHeight keep or throw
 * away, palette changes, and the colour and layout helpers. Each test builds a TDIB, changes it,
 * and compares its raw bytes through TopRow, Bits or ReadBack with hand-worked values.
 */
#include <gtest/gtest.h>

#include "DIBFixture.h"
#include <vantir/bitmaps/DIB.h>
#include <vantir/framework/SysUtils.h>

namespace {

TEST(DIBPixels, PutPixelInEveryDepth) {
  struct Case {
    int bits;
    int x;
    uint32_t value;
    Bytes row;  // the top row afterwards
  };
  // 1-bit x = 9 falls in byte 1, bit 6, giving 0x40. 4-bit x = 3 sets the low nibble of byte 1 to
  // 0xB, and x = 2 sets the high nibble to 0xC. 8-bit 0x1FE keeps only 0xFE. The 24-bit bytes come
  // out high byte first, while the 32-bit value is little-endian.
  const Case cases[] = {
      {1, 9, 1, {0x00, 0x40, 0, 0}},
      {4, 3, 0xAB, {0x00, 0x0B, 0, 0}},
      {4, 2, 0x0C, {0x00, 0xC0, 0, 0}},
      {8, 2, 0x1FE, {0, 0, 0xFE, 0}},
      {24, 1, 0x112233, {0, 0, 0, 0x11, 0x22, 0x33, 0, 0}},  // read as 0x00BBGGRR
      {32, 1, 0x00ABCDEF, {0, 0, 0, 0, 0xEF, 0xCD, 0xAB, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    TDIB dib;
    dib.Resize(10, 3, c.bits);
    // The buffer is zeroed so that only the PutPixel write can differ from zero.
    std::memset(dib.PixelBuffer(), 0, static_cast<size_t>(dib.ImageSize()));
    dib.PutPixel(c.x, 0, c.value);
    EXPECT_EQ(Bytes(dib.TopRow(), dib.TopRow() + c.row.size()), c.row);
    // Only the top row changed.
    const Bytes rest(dib.Bits(), dib.Bits() + dib.ImageSize() - dib.RowPitch());
    EXPECT_EQ(rest, Bytes(rest.size(), 0));
  }
  TDIB sixteen;
  // Set before Resize, because a 16-bit Resize without a 16-bit layout throws.
  sixteen.RequestedLayout = Layout565;
  sixteen.Resize(2, 1, 16);
  sixteen.PutPixel(1, 0, 0x1F7E0);
  // Only the low 16 bits, 0xF7E0, are stored, little-endian. Bit 16 is dropped.
  EXPECT_EQ(Bytes(sixteen.TopRow(), sixteen.TopRow() + 4), (Bytes{0, 0, 0xE0, 0xF7}));
}

// The extreme pair checks that the bounds test does not wrap around. The whole buffer must stay as
// before.
TEST(DIBPixels, PutPixelOutsideChangesNothing) {
  TDIB dib;
  dib.Resize(3, 2, 8);
  const Bytes before(dib.PixelBuffer(), dib.PixelBuffer() + dib.ImageSize());
  for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {INT32_MIN, INT32_MAX}})
    dib.PutPixel(x, y, 0xFF);
  EXPECT_EQ(Bytes(dib.Bits(), dib.Bits() + dib.ImageSize()), before);
}

// Assign shares one image with a reference count of 2. The first write copies it, so the source
// keeps its pixel. Assigning a picture to itself changes nothing, and nullptr empties it.
TEST(DIBPixels, CopiesShareUntilOneChanges) {
  TDIB a;
  a.Resize(4, 4, 32);
  a.PutPixel(0, 0, 0x111111);
  TDIB b;
  b.Assign(&a);
  EXPECT_EQ(&a.Image(), &b.Image());
  EXPECT_EQ(a.Image().RefCount(), 2);
  b.PutPixel(0, 0, 0x222222);
  EXPECT_NE(&a.Image(), &b.Image());
  EXPECT_EQ(Pixel32(a, 0, 0), 0x111111u);
  EXPECT_EQ(Pixel32(b, 0, 0), 0x222222u);
  EXPECT_EQ(a.Image().RefCount(), 1);
  b.Assign(&b);  // itself: nothing
  EXPECT_EQ(Pixel32(b, 0, 0), 0x222222u);
  b.Assign(nullptr);
  EXPECT_TRUE(b.IsEmpty());
}

// The same size and depth keeps both the pixels and PaletteDirty. A new width gives a blank image
// and marks the palette dirty. The failed 16-bit request leaves the depth at 8, 12 bits is
// refused, and zero width empties the picture.
TEST(DIBPixels, ResizeMakesANewBlankImageUnlessNothingChanges) {
  TDIB dib;
  dib.Resize(4, 4, 8);
  dib.PutPixel(1, 1, 7);
  dib.PaletteDirty = false;
  dib.Resize(4, 4, 8);
  EXPECT_EQ(Pixel8(dib, 1, 1), 7);
  EXPECT_FALSE(dib.PaletteDirty);
  dib.Resize(5, 4, 8);
  EXPECT_EQ(Pixel8(dib, 1, 1), 0);
  EXPECT_TRUE(dib.PaletteDirty);
  // 16 bits needs a 16-bit layout first.
  try {
    dib.Resize(5, 4, 16);
    ADD_FAILURE();
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message, "不正なピクセルフォーマットです");
  }
  EXPECT_EQ(dib.BitsPerPixel(), 8);
  EXPECT_THROW(dib.Resize(5, 4, 12), EInvalidGraphicOperation);
  dib.Resize(0, 4, 8);
  EXPECT_TRUE(dib.IsEmpty());
}

// On an empty picture, ChangeWidth gives one row at 8 bits. At 24 bits, 5 pixels take 15 bytes,
// rounded up to a row pitch of 16.
TEST(DIBPixels, ChangeWidthAndHeight) {
  TDIB dib;
  dib.ChangeWidth(5);
  EXPECT_EQ(dib.Width(), 5);
  EXPECT_EQ(dib.Height(), 1);
  EXPECT_EQ(dib.BitsPerPixel(), 8);
  dib.Resize(5, 1, 24);
  dib.ChangeHeight(3);
  EXPECT_EQ(dib.Height(), 3);
  EXPECT_EQ(dib.BitsPerPixel(), 24);
  EXPECT_EQ(dib.RowPitch(), 16);
  dib.ChangeHeight(0);
  EXPECT_TRUE(dib.IsEmpty());
  EXPECT_EQ(dib.Width(), 0);
}

// The default 4-bit table holds 0x030303 at entry 3. ApplyColors gives the writer its own image.
// The output is the 40-byte header, 16 entries of 4 bytes, and 2 rows of 4 bytes, with entry 3
// stored blue, green, red, reserved.
TEST(DIBPixels, ApplyColorsChangesOnlyTheWritersCopy) {
  TDIB a;
  a.Resize(2, 2, 4);
  TDIB b;
  b.Assign(&a);
  b.Colors[3] = 0xFF0000;
  b.PaletteDirty = false;
  b.ApplyColors();
  EXPECT_TRUE(b.PaletteDirty);
  EXPECT_NE(&a.Image(), &b.Image());
  EXPECT_EQ(a.Colors[3], 0x030303u);
  EXPECT_EQ(b.Image().Colors[3], 0xFF0000u);
  // The table written with the image changed too.
  const Bytes out = ReadBack(b);
  EXPECT_EQ(Bytes(out.begin() + 40 + 12, out.begin() + 40 + 16), (Bytes{0, 0, 0xFF, 0}));
  EXPECT_EQ(out.size(), 40u + 64 + 8);
}

TEST(DIBPixels, ColourConversions) {
  EXPECT_EQ(RGBEntry(0x12, 0x34, 0x56), 0x123456u);
  // The result swaps red and blue and drops the top byte 0xAA.
  EXPECT_EQ(EntryToColor(0xAA123456), 0x563412);
  EXPECT_EQ(ColorToEntry(clRed), 0xFF0000u);
  TColorTable t = GreyRamp();
  t[1] = 0x010203;
  EXPECT_EQ(EntriesToColors(t)[1], 0x030201u);
  EXPECT_EQ(ColorsToEntries(EntriesToColors(t)), t);
  const PALETTEENTRY p = EntryToPaletteEntry(0x102030);
  EXPECT_EQ(p.peRed, 0x10);
  EXPECT_EQ(p.peBlue, 0x30);
  EXPECT_EQ(PaletteEntryToEntry(p), 0x102030u);
}

TEST(DIBPixels, Layouts) {
  EXPECT_EQ(MakeLayout(5, 6, 5).RedMask, 0xF800);
  EXPECT_EQ(MakeLayout(5, 6, 5).GreenShift, 3);
  EXPECT_EQ(MakeLayout(5, 5, 5).RedShift, 7);
  EXPECT_EQ(MakeLayout(5, 5, 5).BlueShift, 3);
  EXPECT_EQ(MakeLayout(8, 8, 8).GreenMask, 0xFF00);
  struct Case {
    uint32_t mask;
    int width;
  } cases[] = {{0, 0}, {0xFF, 8}, {0x7E0, 6}, {0xF0F0, 4}, {0x80000000, 0}, {0xC0000000, 2},
               {0x40000000, 1}, {0xFFFFFFFF, 32}};
  for (auto c : cases) EXPECT_EQ(MaskWidth(c.mask), c.width) << std::hex << c.mask;
  // Only widths survive: masks in the wrong places still read as 8-8-8.
  EXPECT_EQ(LayoutFromMasks(0xFF, 0xFF00, 0xFF0000), Layout888);
  EXPECT_EQ(LayoutFromMasks(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF).BlueBits, 32);
}

}  // namespace
