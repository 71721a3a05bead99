#pragma once
// The pixel layer's vocabulary, below GDI, the window system and DirectDraw alike:
// colour-table entries, raster operations and the view of a pixel buffer.
#include "platform/base/Colors.h"
#include "platform/base/WinTypes.h"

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

// A view of pixels: the buffer behind a context, a window's client pixels, a surface.
// 1, 4 and 8 bits are indices into colors (the first pixel in the high bits); 16 and 32
// bits are packed channels by mask (all three 0: 5-5-5 and 8-8-8); 24 bits are blue,
// green, red bytes.
struct TPixelView {
  void* bits = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes from the top row to the next (negative: rows stored bottom-up)
  int bitCount = 0;
  DWORD redMask = 0;
  DWORD greenMask = 0;
  DWORD blueMask = 0;
  const RGBQUAD* colors = nullptr;  // indexed formats; entries past colorCount read black
  int colorCount = 0;
};
