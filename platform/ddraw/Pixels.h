#pragma once
// Pixel buffers of the software DirectDraw and the copies between them: fills, keyed
// copies, mirrored and stretched copies, each limited to a clip rectangle.
#include <cstdint>
#include <memory>

#include "platform/base/WinTypes.h"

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
  uint8_t* At(int x, int y) const {
    return Bits() + static_cast<ptrdiff_t>(y) * Pitch + static_cast<ptrdiff_t>(x) * (Format.BitCount / 8);
  }
};

int PitchFor(int width, int bitCount);

struct TKeyRange {
  bool Enabled = false;
  DWORD Low = 0;
  DWORD High = 0;
};

// Fills rect (already inside the memory) with a raw pixel value.
void FillPixels(TPixelMemory& dest, const RECT& rect, DWORD value);

struct TCopyRequest {
  RECT Dest;      // inside dest's bounds
  RECT Src;       // inside source's bounds; may differ in size (stretch)
  RECT Clip;      // the part of Dest to write
  bool MirrorX = false;
  bool MirrorY = false;
  TKeyRange SrcKey;   // skip source pixels in this range
  TKeyRange DestKey;  // write only where the destination is in this range
};

// Copies between buffers of the same format. Source and destination may be the same
// memory; overlapping parts are read before they are written.
void CopyPixels(TPixelMemory& dest, const TPixelMemory& source, const TCopyRequest& request);

}  // namespace ddraw
