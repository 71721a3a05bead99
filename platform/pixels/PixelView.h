#pragma once
// The pixel layer's vocabulary, below GDI, the window system and DirectDraw alike:
// colour-table entries, raster operations, the layout of a pixel (the one description
// the screen, DirectDraw's surfaces and every view share) and the view of a pixel buffer.
#include <bit>
#include <cstdint>

#include <vantir/platform/base/Colors.h>
#include <vantir/platform/base/WinTypes.h>

// Blue, green, red, reserved: the colour-table entry.
struct RGBQUAD {
  BYTE rgbBlue = 0;
  BYTE rgbGreen = 0;
  BYTE rgbRed = 0;
  BYTE rgbReserved = 0;
};
static_assert(sizeof(RGBQUAD) == 4);

// Red, green, blue, flags: the platform palette entry.
struct PALETTEENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
};

// Raster operations.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// 1, 4 and 8 bits index a colour table; 16 and 32 bits are packed channels by mask;
// 24 bits are blue, green, red bytes. Unless said otherwise: 32 bits, 8-8-8.
struct TPixelLayout {
  int bitCount = 32;
  DWORD redMask = 0x00FF0000;
  DWORD greenMask = 0x0000FF00;
  DWORD blueMask = 0x000000FF;
  bool Indexed() const { return bitCount <= 8; }
  friend bool operator==(const TPixelLayout&, const TPixelLayout&) = default;
};

// Where one channel's mask sits.
struct TMaskBits {
  int shift = 0;  // the lowest set bit (0 for an empty mask)
  int run = 0;    // one bits in a row from there up
  int count = 0;  // all one bits, gaps included
};

constexpr TMaskBits AnalyzeMask(uint32_t mask) {
  TMaskBits m;
  if (mask == 0) return m;
  m.shift = std::countr_zero(mask);
  m.run = std::countr_one(mask >> m.shift);
  m.count = std::popcount(mask);
  return m;
}

// A view of pixels: the buffer behind a context, a window's client pixels, a surface.
// The layout's indexed formats keep the first pixel in the high bits of a byte; a view
// with all three masks 0 means 5-5-5 at 16 bits and 8-8-8 at 32. A default view has no
// pixels and no layout.
struct TPixelView : TPixelLayout {
  TPixelView() : TPixelLayout{0, 0, 0, 0} {}
  const TPixelLayout& Layout() const { return *this; }
  void SetLayout(const TPixelLayout& layout) { static_cast<TPixelLayout&>(*this) = layout; }

  void* bits = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes from the top row to the next (negative: rows stored bottom-up)
  const RGBQUAD* colors = nullptr;  // indexed formats; entries past colorCount read black
  int colorCount = 0;
};
// Views compare by what they show, not by layout alone.
bool operator==(const TPixelView&, const TPixelView&) = delete;
