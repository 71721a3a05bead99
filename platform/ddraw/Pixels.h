#pragma once
// Pixel memory of the software DirectDraw's surfaces: the pixel layer's buffers with
// rows on 8-byte boundaries. Their fills and copies are the pixel layer's raw ones
// (platform/pixels/RawPixels.h).
#include <vantir/platform/base/WinTypes.h>
#include <vantir/platform/pixels/Pixels.h>

namespace ddraw {

// Surfaces hold 8 (palette index), 16, 24 or 32 bits.
TPixelLayout FormatForDepth(int bitCount, bool rgb555 = false);

// Rows start on 8-byte boundaries, as video memory likes them.
constexpr int kRowAlignment = 8;
inline int PitchFor(int width, int bitCount) {
  return TPixelBuffer::Pitch(width, bitCount, kRowAlignment);
}
// One zeroed block of surface memory, top row first; surfaces that share memory
// (duplicates) share it. An 8-bit surface's colours are its palette's.
inline TPixelBuffer NewSurfacePixels(int width, int height, const TPixelLayout& format) {
  return TPixelBuffer(width, height, format,
                      TPixelBuffer::TShape{.alignment = kRowAlignment, .colorTable = false});
}
}  // namespace ddraw
