/*
 * Picks the pixel layout, meaning the bit count and colour masks, for a surface depth; any depth
 * not listed becomes 32 bits.
 */
#include <vantir/platform/ddraw/Pixels.h>

namespace ddraw {

TPixelLayout FormatForDepth(int bitCount, bool rgb555) {
  switch (bitCount) {
    case 8:
      return {8, 0, 0, 0};
    case 16:
      return rgb555 ? TPixelLayout{16, 0x7C00, 0x03E0, 0x001F}
                    : TPixelLayout{16, 0xF800, 0x07E0, 0x001F};
    case 24:
      return {24, 0xFF0000, 0x00FF00, 0x0000FF};
    default:
      return {32, 0xFF0000, 0x00FF00, 0x0000FF};
  }
}

}  // namespace ddraw
