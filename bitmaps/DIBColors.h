#pragma once
// Colour entries (0x00RRGGBB, in memory blue, green, red, 0), their tables, and the
// arrangement of red, green and blue in 16- and 32-bit pixels.
#include <array>
#include <cstdint>

#include <vantir/platform/base/Colors.h>
#include <vantir/platform/gdi/WinGdi.h>

using TColorTable = std::array<uint32_t, 256>;

constexpr uint32_t RGBEntry(uint8_t red, uint8_t green, uint8_t blue) {
  return (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | blue;
}
// Colour entry to framework colour or palette entry and back: the same exchange of
// red and blue, the top byte cleared.
constexpr uint32_t SwapRedBlue(uint32_t value) {
  return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}
constexpr TColor EntryToColor(uint32_t entry) { return static_cast<TColor>(SwapRedBlue(entry)); }
constexpr uint32_t ColorToEntry(TColor color) { return SwapRedBlue(static_cast<uint32_t>(color)); }
// Over whole tables, in either direction.
TColorTable EntriesToColors(const TColorTable& table);
TColorTable ColorsToEntries(const TColorTable& table);
PALETTEENTRY EntryToPaletteEntry(uint32_t entry);
uint32_t PaletteEntryToEntry(const PALETTEENTRY& entry);
// Entry i has red = green = blue = i.
TColorTable GreyRamp();

struct TChannelLayout {
  int32_t RedMask = 0;
  int32_t GreenMask = 0;
  int32_t BlueMask = 0;
  int32_t RedBits = 0;
  int32_t GreenBits = 0;
  int32_t BlueBits = 0;
  int32_t RedShift = 0;
  int32_t GreenShift = 0;
  int32_t BlueShift = 0;
  int32_t RedLoss = 0;
  int32_t GreenLoss = 0;
  int32_t BlueLoss = 0;
  friend bool operator==(const TChannelLayout&, const TChannelLayout&) = default;
  bool SameMasks(const TChannelLayout& other) const {
    return RedMask == other.RedMask && GreenMask == other.GreenMask && BlueMask == other.BlueMask;
  }
};

// Blue always sits in the lowest bits.
TChannelLayout MakeLayout(int32_t redBits, int32_t greenBits, int32_t blueBits);
// Only the widths of the masks count, not where they sit.
TChannelLayout LayoutFromMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask);
// The run of one bits from the lowest set bit among bits 0 to 30; 0 for none.
int32_t MaskWidth(uint32_t mask);

inline const TChannelLayout Layout888 = MakeLayout(8, 8, 8);
inline const TChannelLayout Layout555 = MakeLayout(5, 5, 5);
inline const TChannelLayout Layout565 = MakeLayout(5, 6, 5);
