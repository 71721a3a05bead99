#pragma once
// How a pixel is laid out: its bit count and, for 16 and 32 bits, where red, green and
// blue sit. The screen, DirectDraw's surfaces and every pixel view describe their
// pixels with this one type.
#include <bit>
#include <cstdint>

#include "platform/base/WinTypes.h"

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
