#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <vantir/platform/pixels/Palette.h>
#include <vantir/platform/pixels/PixelView.h>
#include <vantir/platform/pixels/Pixels.h>

namespace {

TEST(PixelLayer, MaskAnalysis) {
  struct Case {
    uint32_t mask;
    int shift, run, count;
  } cases[] = {
      {0, 0, 0, 0},           {0x1F, 0, 5, 5},         {0x7E0, 5, 6, 6},
      {0xF800, 11, 5, 5},     {0xFF0000, 16, 8, 8},    {0x80000000, 31, 1, 1},
      {0xC0000000, 30, 2, 2}, {0xFFFFFFFF, 0, 32, 32}, {0xF0F0, 4, 4, 8},
      {0x81, 0, 1, 2},
  };
  for (const Case& c : cases) {
    const TMaskBits m = AnalyzeMask(c.mask);
    EXPECT_EQ(m.shift, c.shift) << std::hex << c.mask;
    EXPECT_EQ(m.run, c.run) << std::hex << c.mask;
    EXPECT_EQ(m.count, c.count) << std::hex << c.mask;
  }
}

// Masks with gaps come from programs' own bitfield headers: the channel is the mask's
// bits, lowest first, and nothing is read outside the codec's tables.
TEST(PixelLayer, GappedMasksKeepTheirColours) {
  uint16_t pixel = 0;
  TPixelView view;
  view.SetLayout(TPixelLayout{16, 0x0F0F, 0xF0F0, 0});
  view.bits = &pixel;
  view.width = view.height = 1;
  view.pitch = 2;
  const TPixelCodec codec(view);
  EXPECT_EQ(codec.Decode(0x0F0F), RGB(255, 0, 0));
  EXPECT_EQ(codec.Decode(0x0100), RGB(0x10, 0, 0));
  for (COLORREF c : {RGB(0x12, 0x34, 0), RGB(0xFF, 0x01, 0), RGB(0x80, 0xA5, 0)})
    EXPECT_EQ(codec.Decode(codec.Encode(c)), c) << std::hex << c;
}

// Every pixel different; 8 bits index a table whose entry 0 is black.
TPixelBuffer Numbered(int width, int height, int bitCount) {
  TPixelBuffer b(width, height, bitCount);
  if (bitCount == 8)
    for (int i = 0; i < 256; ++i)
      b.Colors()[i] = RGBQUAD{static_cast<BYTE>(i * 7), static_cast<BYTE>(i * 3), static_cast<BYTE>(i), 0};
  const TPixelView& v = b.View();
  const TPixelCodec codec(v);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      codec.Write(v, x, y, bitCount == 8 ? static_cast<uint32_t>(1 + y * width + x)
                                         : codec.Encode(RGB(10 + x * 20, 20 + y * 30, x * y)));
  return b;
}

bool SamePixels(const TPixelView& a, const TPixelView& b) {
  const size_t rowBytes = static_cast<size_t>(TPixelBuffer::Pitch(a.width, a.bitCount));
  for (int y = 0; y < a.height; ++y)
    if (std::memcmp(static_cast<uint8_t*>(a.bits) + y * a.pitch, static_cast<uint8_t*>(b.bits) + y * b.pitch,
                    rowBytes) != 0)
      return false;
  return true;
}

// Same-format copies run in the raw engine; ORing onto black runs the converting
// pixel-by-pixel path. Both must agree on mirroring, clipping and sources that reach
// past their view.
TEST(PixelLayer, SameFormatCopiesAgreeWithTheConvertingPath) {
  struct Case {
    RECT dst, src;
    bool clipped;
  } cases[] = {
      {{1, 1, 5, 4}, {0, 0, 4, 3}, false},    {{4, 1, -1, 4}, {0, 0, 5, 3}, false},
      {{0, 4, 5, 0}, {1, 0, 6, 4}, false},    {{0, 0, 5, 4}, {6, 4, 1, 0}, false},
      {{0, 0, 6, 4}, {-2, -1, 4, 3}, false},  {{1, 1, 8, 7}, {3, 2, 10, 8}, false},
      {{0, 0, 6, 4}, {8, -1, 2, 3}, false},   {{8, 5, 2, 1}, {-1, 3, 5, -1}, false},
      {{0, 0, 7, 5}, {0, 0, 7, 5}, true},     {{-2, 4, 5, 9}, {0, 0, 7, 5}, false},
  };
  const RECT clip{2, 1, 4, 3};
  for (int bits : {8, 16, 24, 32}) {
    const TPixelBuffer src = Numbered(7, 5, bits);
    for (const Case& c : cases) {
      TPixelBuffer raw(9, 6, bits), converted(9, 6, bits);
      if (bits == 8) {
        std::copy_n(src.View().colors, 256, raw.Colors());
        std::copy_n(src.View().colors, 256, converted.Colors());
      }
      const TPixelBuffer blank(9, 6, bits);
      CopyPixels(raw.View(), c.dst, src.View(), c.src, SRCCOPY, c.clipped ? &clip : nullptr);
      CopyPixels(converted.View(), c.dst, src.View(), c.src, SRCPAINT, c.clipped ? &clip : nullptr);
      EXPECT_TRUE(SamePixels(raw.View(), converted.View())) << bits << " bits, case " << &c - cases;
      EXPECT_FALSE(SamePixels(raw.View(), blank.View())) << bits << " bits, case " << &c - cases;
    }
  }
}

// Stretched taller, rows made from one source row are copied from the first such row;
// they must come out as the pixel-by-pixel path makes them, and pixels no source column
// reaches keep what their own row held.
TEST(PixelLayer, RowsStretchedTallerAgreeWithThePixelPath) {
  const RECT cases[][2] = {
      {{0, 0, 9, 7}, {0, 0, 5, 3}},  {{0, 7, 9, 0}, {0, 0, 5, 3}},  {{8, 0, -1, 7}, {0, 1, 5, 3}},
      {{1, 0, 8, 7}, {-1, 0, 4, 2}}, {{0, -2, 9, 9}, {1, 0, 6, 3}}, {{2, 1, 3, 7}, {4, 2, 5, 3}},
  };
  const RECT clip{1, 1, 8, 6};
  for (int bits : {8, 16, 24, 32}) {
    const TPixelBuffer src = Numbered(5, 3, bits);
    for (const auto& c : cases) {
      for (const RECT* limit : {static_cast<const RECT*>(nullptr), &clip}) {
        TPixelBuffer copied = Numbered(9, 7, bits), painted(9, 7, bits);
        const TPixelBuffer before = Numbered(9, 7, bits);
        if (bits == 8) std::copy_n(src.View().colors, 256, painted.Colors());
        CopyPixels(copied.View(), c[0], src.View(), c[1], SRCCOPY, limit);
        // ORing onto black takes the pixel-by-pixel path; every written value is non-zero.
        CopyPixels(painted.View(), c[0], src.View(), c[1], SRCPAINT, limit);
        const TPixelCodec codec(copied.View());
        int written = 0;
        for (int y = 0; y < 7; ++y)
          for (int x = 0; x < 9; ++x) {
            const uint32_t p = codec.Read(painted.View(), x, y);
            written += p != 0;
            EXPECT_EQ(codec.Read(copied.View(), x, y), p != 0 ? p : codec.Read(before.View(), x, y))
                << bits << " bits, case " << &c - cases << (limit ? " clipped" : "") << " at " << x
                << "," << y;
          }
        EXPECT_GT(written, 0) << bits << " bits, case " << &c - cases;
      }
    }
  }
}

// Within one buffer every pixel is read before it is overwritten, whichever way the
// copy moves.
TEST(PixelLayer, OverlappingCopiesInOneBuffer) {
  struct Case {
    RECT dst, src;
  } cases[] = {
      {{0, 1, 6, 5}, {0, 0, 6, 4}}, {{0, 0, 6, 4}, {0, 1, 6, 5}}, {{1, 0, 7, 5}, {0, 0, 6, 5}},
      {{0, 0, 6, 5}, {1, 0, 7, 5}}, {{1, 1, 7, 5}, {0, 0, 6, 4}}, {{5, 1, -1, 5}, {0, 0, 6, 4}},
      {{0, 4, 6, 0}, {0, 0, 6, 4}},
  };
  for (int bits : {16, 32}) {
    for (const Case& c : cases) {
      TPixelBuffer inPlace = Numbered(7, 5, bits);
      const TPixelBuffer original = Numbered(7, 5, bits);
      TPixelBuffer expected = Numbered(7, 5, bits);
      CopyPixels(expected.View(), c.dst, original.View(), c.src);
      CopyPixels(inPlace.View(), c.dst, inPlace.View(), c.src);
      EXPECT_TRUE(SamePixels(inPlace.View(), expected.View())) << bits << " bits, case " << &c - cases;
    }
  }
}

// Raw fills write whole rows at once (one block where rows have no padding between
// them, and 48-byte patterns for values whose bytes differ); they must put the value
// into exactly the pixels a pixel-by-pixel fill would, and leave every other byte of
// the buffer, row padding included, as it was.
TEST(PixelLayer, RawFillsAgreeWithThePixelPath) {
  struct Shape {
    int width, height, alignment;
    bool bottomUp;
  } shapes[] = {
      {1, 3, 4, false}, {13, 5, 4, false}, {13, 5, 8, true}, {16, 4, 8, false},
      {16, 4, 4, true}, {37, 3, 4, false}, {64, 2, 8, true},
  };
  const RECT rects[] = {{0, 0, 100, 100}, {1, 1, 12, 4}, {3, 0, 4, 9}, {-5, 2, 15, 3}, {2, 1, 40, 6}};
  const RECT clip{0, 1, 11, 3};
  const uint32_t values[] = {0, 0xFFFFFFFF, 0x12345678, 0x00FF0000, 0x0000FF00, 0x00010101};
  for (int bits : {8, 16, 24, 32}) {
    for (const Shape& s : shapes) {
      const TPixelBuffer::TShape shape{.alignment = s.alignment, .bottomUp = s.bottomUp};
      TPixelBuffer filled(s.width, s.height, TPixelLayout{bits, 0, 0, 0}, shape);
      TPixelBuffer expected(s.width, s.height, TPixelLayout{bits, 0, 0, 0}, shape);
      const TPixelCodec codec(filled.View());
      const uint32_t mask = bits == 32 ? 0xFFFFFFFF : (1u << bits) - 1;
      for (const RECT& r : rects) {
        for (const RECT* limit : {static_cast<const RECT*>(nullptr), &clip}) {
          for (uint32_t value : values) {
            // Every byte different beforehand, padding included.
            for (size_t i = 0; i < filled.Size(); ++i)
              filled.Data()[i] = expected.Data()[i] = static_cast<uint8_t>(i * 7 + 1);
            FillRawPixels(filled.View(), r, value, limit);
            for (int y = 0; y < s.height; ++y)
              for (int x = 0; x < s.width; ++x)
                if (PtInRect(r, POINT{x, y}) && (!limit || PtInRect(*limit, POINT{x, y})))
                  codec.Write(expected.View(), x, y, value & mask);
            ASSERT_TRUE(std::equal(filled.Data(), filled.Data() + filled.Size(), expected.Data()))
                << bits << " bits, " << s.width << " x " << s.height << (s.bottomUp ? " bottom-up" : "")
                << ", alignment " << s.alignment << ", rect " << &r - rects << (limit ? " clipped" : "")
                << ", value " << std::hex << value;
          }
        }
      }
    }
  }
}

// A frame copied into a window leaves the rows that are equal already alone: the
// window must come out as a plain copy leaves it, and the runs of rows that differed
// are reported (a run goes on over fewer than 8 equal rows).
TEST(PixelLayer, ChangedRowsCopiesAgreeWithThePlainCopy) {
  struct Case {
    RECT dest, src, clip;
    std::vector<int> alteredRows;  // destination rows made to differ beforehand
    std::vector<std::pair<int, int>> runs;  // top, bottom
  } cases[] = {
      {{0, 0, 9, 40}, {0, 0, 9, 40}, {0, 0, 9, 40}, {}, {}},
      {{0, 0, 9, 40}, {0, 0, 9, 40}, {0, 0, 9, 40}, {0, 1, 3, 14, 30, 36}, {{0, 4}, {14, 15}, {30, 37}}},
      {{0, 0, 9, 40}, {0, 0, 9, 40}, {0, 0, 9, 40}, {5, 12, 21}, {{5, 13}, {21, 22}}},
      {{1, 2, 8, 36}, {2, 0, 9, 34}, {2, 2, 7, 36}, {1, 2, 3, 20, 35, 36}, {{2, 4}, {20, 21}, {35, 36}}},
      {{0, 0, 9, 40}, {0, 0, 9, 40}, {3, 10, 4, 30}, {0, 9, 10, 29, 30}, {{10, 11}, {29, 30}}},
  };
  for (int bits : {8, 16, 24, 32}) {
    for (const Case& c : cases) {
      const std::string what = std::to_string(bits) + " bits, case " + std::to_string(&c - cases);
      const TPixelBuffer source = Numbered(9, 40, bits);
      TPixelBuffer window(9, 40, bits), expected(9, 40, bits);
      // The window holds the plain copy's result already, but for the altered rows.
      const TRawCopy request{c.dest, c.src, c.clip};
      CopyRawPixels(window.View(), source.View(), request);
      for (int y : c.alteredRows)
        std::memset(static_cast<uint8_t*>(window.View().bits) + y * window.View().pitch, 0x5A, 9 * bits / 8);
      std::copy_n(window.Data(), window.Size(), expected.Data());
      CopyRawPixels(expected.View(), source.View(), request);
      std::vector<RECT> changed;
      ASSERT_TRUE(CopyChangedRows(window.View(), source.View(), request, changed)) << what;
      EXPECT_TRUE(std::equal(window.Data(), window.Data() + window.Size(), expected.Data())) << what;
      std::vector<std::pair<int, int>> runs;
      for (const RECT& r : changed) {
        EXPECT_EQ(r.left, c.clip.left) << what;
        EXPECT_EQ(r.right, c.clip.right) << what;
        runs.emplace_back(r.top, r.bottom);
      }
      EXPECT_EQ(runs, c.runs) << what;
    }
  }
  // Keyed, mirrored, stretched and in-place copies are not frames: refused, untouched.
  const TPixelBuffer source = Numbered(9, 7, 32);
  TPixelBuffer window(9, 7, 32);
  TRawCopy keyed{{0, 0, 9, 7}, {0, 0, 9, 7}, {0, 0, 9, 7}};
  keyed.SrcKey = TKeyRange{true, 0, 0};
  TRawCopy mirrored{{0, 0, 9, 7}, {0, 0, 9, 7}, {0, 0, 9, 7}, true};
  const TRawCopy stretched{{0, 0, 9, 7}, {0, 0, 4, 7}, {0, 0, 9, 7}};
  std::vector<RECT> changed;
  for (const TRawCopy& r : {keyed, mirrored, stretched})
    EXPECT_FALSE(CopyChangedRows(window.View(), source.View(), r, changed));
  EXPECT_FALSE(CopyChangedRows(source.View(), source.View(), TRawCopy{{0, 1, 9, 7}, {0, 0, 9, 6}, {0, 1, 9, 7}}, changed));
  EXPECT_TRUE(changed.empty());
  EXPECT_TRUE(std::all_of(window.Data(), window.Data() + window.Size(), [](uint8_t v) { return v == 0; }));
}

// Rows are padded to the buffer's alignment: 4 bytes for bitmaps and windows, 8 for
// surfaces. Sizes reported to programs (image sizes, surface pitch) follow from these.
TEST(PixelBuffer, RowsPadToTheAlignment) {
  struct Case {
    int width, bitCount, alignment, pitch;
  } cases[] = {
      {1, 1, 4, 4},   {32, 1, 4, 4},  {33, 1, 4, 8},  {9, 4, 4, 8},   {5, 8, 4, 8},
      {9, 8, 8, 16},  {3, 16, 4, 8},  {5, 16, 8, 16}, {3, 24, 4, 12}, {3, 24, 8, 16},
      {7, 32, 4, 28}, {7, 32, 8, 32}, {8, 32, 8, 32}, {0, 32, 8, 0},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.width) + " x " + std::to_string(c.bitCount) +
                             " bits, alignment " + std::to_string(c.alignment);
    EXPECT_EQ(TPixelBuffer::Pitch(c.width, c.bitCount, c.alignment), c.pitch) << what;
    const TPixelBuffer b(c.width, 3, TPixelLayout{c.bitCount, 0, 0, 0},
                         TPixelBuffer::TShape{.alignment = c.alignment});
    EXPECT_EQ(b.View().pitch, c.pitch) << what;
    EXPECT_EQ(b.Size(), static_cast<size_t>(c.pitch) * 3) << what;
    EXPECT_TRUE(std::all_of(b.Data(), b.Data() + b.Size(), [](uint8_t v) { return v == 0; })) << what;
  }
}

// A bottom-up buffer stores its top row last; its view still reads top row first.
TEST(PixelBuffer, BottomUpRowsAndColourTables) {
  struct Case {
    int bitCount;
    bool bottomUp, colorTable;
    int colorCount;
  } cases[] = {
      {1, false, true, 2}, {4, true, true, 16}, {8, true, true, 256},
      {8, false, false, 0}, {24, true, true, 0}, {32, false, true, 0},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.bitCount) + " bits, case " + std::to_string(&c - cases);
    TPixelBuffer b(5, 3, TPixelLayout{c.bitCount, 0, 0, 0},
                   TPixelBuffer::TShape{.bottomUp = c.bottomUp, .colorTable = c.colorTable});
    const TPixelView& v = b.View();
    const int pitch = TPixelBuffer::Pitch(5, c.bitCount);
    ASSERT_EQ(v.pitch, c.bottomUp ? -pitch : pitch) << what;
    EXPECT_EQ(v.width, 5) << what;
    EXPECT_EQ(v.height, 3) << what;
    EXPECT_EQ(b.Size(), static_cast<size_t>(pitch) * 3) << what;
    // Mark the view's top row and find it in memory.
    const TPixelCodec codec(v);
    codec.Write(v, 0, 0, 1);
    const uint8_t* topRow = b.Data() + (c.bottomUp ? 2 * pitch : 0);
    EXPECT_NE(*topRow, 0) << what;
    EXPECT_EQ(std::count(b.Data(), b.Data() + b.Size(), 0), static_cast<long>(b.Size()) - 1) << what;
    EXPECT_EQ(v.colorCount, c.colorCount) << what;
    EXPECT_EQ(v.colors != nullptr, c.colorCount > 0) << what;
    EXPECT_EQ(b.Colors(), v.colors) << what;
  }
}

// The view points into the buffer it came with, wherever the buffer is moved.
TEST(PixelBuffer, MovingTakesTheViewAlong) {
  TPixelBuffer from(4, 2, 8);
  from.Colors()[3] = RGBQUAD{1, 2, 3, 0};
  const void* bits = from.View().bits;
  TPixelBuffer to(1, 1, 32);
  to = std::move(from);
  EXPECT_EQ(to.View().bits, bits);
  EXPECT_EQ(to.View().colors[3].rgbGreen, 2);
  EXPECT_EQ(from.View().bits, nullptr);
  EXPECT_EQ(from.Data(), nullptr);
  EXPECT_EQ(from.Size(), 0u);
  const TPixelBuffer empty(0, 0, 32);
  EXPECT_NE(empty.Data(), nullptr);
  EXPECT_EQ(empty.Size(), 0u);
}

TEST(Palette, RangesStayInsideThePalette) {
  const PALETTEENTRY given[4] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}};
  constexpr size_t kHuge = std::numeric_limits<size_t>::max();
  struct Case {
    size_t start, count;
    bool contains;
    size_t copied;
  } cases[] = {
      {0, 4, true, 4},  {1, 2, true, 2},     {3, 5, false, 1},     {4, 0, true, 0},
      {4, 1, false, 0}, {5, 0, false, 0},    {1, kHuge, false, 3}, {kHuge, 2, false, 0},
  };
  for (const Case& c : cases) {
    TPalette palette(given, 4);
    EXPECT_EQ(palette.Contains(c.start, c.count), c.contains) << c.start << "+" << c.count;
    PALETTEENTRY out[6] = {};
    out[5].peRed = 99;
    ASSERT_EQ(palette.Read(c.start, c.count, out), c.copied) << c.start << "+" << c.count;
    for (size_t i = 0; i < c.copied; ++i) EXPECT_EQ(out[i].peRed, given[c.start + i].peRed);
    EXPECT_EQ(out[c.copied].peRed, 0);
    EXPECT_EQ(out[5].peRed, 99);

    const PALETTEENTRY in[6] = {{9, 9, 9, 0}, {9, 9, 9, 0}, {9, 9, 9, 0}, {9, 9, 9, 0}, {9, 9, 9, 0}, {9, 9, 9, 0}};
    ASSERT_EQ(palette.Write(c.start, c.count, in), c.copied);
    for (size_t i = 0; i < palette.Size(); ++i) {
      const bool written = i >= c.start && i - c.start < c.copied;
      EXPECT_EQ(palette.At(i)->peRed, written ? 9 : given[i].peRed) << i;
    }
  }
  TPalette palette(given, 4);
  EXPECT_EQ(palette.Read(0, 4, nullptr), 0u);
  EXPECT_EQ(palette.Write(0, 4, nullptr), 0u);
  EXPECT_EQ(palette.At(4), nullptr);
  RGBQUAD table[6];
  std::fill_n(table, 6, RGBQUAD{0x55, 0x55, 0x55, 0x55});
  palette.ToColorTable(table, 6);
  EXPECT_EQ(table[3].rgbRed, 4);
  EXPECT_EQ(table[4].rgbRed, 0x55) << "entries past the palette stay";
  EXPECT_EQ(palette.Nearest(RGB(3, 1, 1)), 2u);
}

}  // namespace
