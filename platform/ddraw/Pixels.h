#pragma once
// Pixel memory of the software DirectDraw's surfaces; its fills and copies are the
// pixel layer's raw ones (platform/pixels/RawPixels.h), over View().
#include <cstdint>
#include <memory>

#include "platform/base/WinTypes.h"
#include "platform/pixels/RawPixels.h"

namespace ddraw {

struct TPixelFormat {
  int BitCount = 32;  // 8 (palette index), 16, 24, 32
  DWORD RMask = 0x00FF0000;
  DWORD GMask = 0x0000FF00;
  DWORD BMask = 0x000000FF;
  bool Indexed() const { return BitCount == 8; }
  friend bool operator==(const TPixelFormat&, const TPixelFormat&) = default;
};

TPixelFormat FormatForDepth(int bitCount, bool rgb555 = false);

// One block of pixel memory; surfaces that share memory (duplicates) share this.
struct TPixelMemory {
  TPixelMemory(int width, int height, const TPixelFormat& format);
  int Width;
  int Height;
  int Pitch;
  TPixelFormat Format;
  std::unique_ptr<uint8_t[]> Storage;
  uint8_t* Bits() const { return Storage.get(); }
  size_t Size() const { return static_cast<size_t>(Pitch) * static_cast<size_t>(Height); }
  TPixelView View() const;
  uint8_t* At(int x, int y) const {
    return Bits() + static_cast<ptrdiff_t>(y) * Pitch + static_cast<ptrdiff_t>(x) * (Format.BitCount / 8);
  }
};

int PitchFor(int width, int bitCount);
}  // namespace ddraw
