#pragma once
// Pixel memory of the software DirectDraw's surfaces; its fills and copies are the
// pixel layer's raw ones (platform/pixels/RawPixels.h), over View().
#include <cstdint>
#include <memory>

#include "platform/base/WinTypes.h"
#include "platform/pixels/RawPixels.h"

namespace ddraw {

// Surfaces hold 8 (palette index), 16, 24 or 32 bits.
TPixelLayout FormatForDepth(int bitCount, bool rgb555 = false);

// One block of pixel memory; surfaces that share memory (duplicates) share this.
struct TPixelMemory {
  TPixelMemory(int width, int height, const TPixelLayout& format);
  int Width;
  int Height;
  int Pitch;
  TPixelLayout Format;
  std::unique_ptr<uint8_t[]> Storage;
  uint8_t* Bits() const { return Storage.get(); }
  size_t Size() const { return static_cast<size_t>(Pitch) * static_cast<size_t>(Height); }
  TPixelView View() const;
  uint8_t* At(int x, int y) const {
    return Bits() + static_cast<ptrdiff_t>(y) * Pitch + static_cast<ptrdiff_t>(x) * (Format.bitCount / 8);
  }
};

int PitchFor(int width, int bitCount);
}  // namespace ddraw
