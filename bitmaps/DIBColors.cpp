/*
 * Converts colour entries to framework colours and palette entries and back, and builds the grey
 * ramp. It also turns channel widths or masks into a TChannelLayout that puts blue lowest, green
 * above it and red on top.
 */
#include <vantir/bitmaps/DIBColors.h>

#include <vantir/platform/pixels/PixelView.h>

TColorTable EntriesToColors(const TColorTable& table) {
  TColorTable out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = SwapRedBlue(table[i]);
  return out;
}

// Exchanging red and blue undoes itself, so one function serves both directions.
TColorTable ColorsToEntries(const TColorTable& table) { return EntriesToColors(table); }

PALETTEENTRY EntryToPaletteEntry(uint32_t entry) {
  PALETTEENTRY p;
  p.peRed = static_cast<BYTE>(entry >> 16);
  p.peGreen = static_cast<BYTE>(entry >> 8);
  p.peBlue = static_cast<BYTE>(entry);
  p.peFlags = 0;
  return p;
}

uint32_t PaletteEntryToEntry(const PALETTEENTRY& entry) {
  return RGBEntry(entry.peRed, entry.peGreen, entry.peBlue);
}

TColorTable GreyRamp() {
  TColorTable t;
  for (uint32_t i = 0; i < t.size(); ++i) t[i] = RGBEntry(i, i, i);
  return t;
}

// For 5, 6, 5 this gives masks 0xF800, 0x07E0 and 0x001F, shifts 8, 3 and 3, and losses 3, 2 and
// 3. For 8, 8, 8 the red mask is 0xFF0000 and all losses are 0.
TChannelLayout MakeLayout(int32_t r, int32_t g, int32_t b) {
  // Computed in 64 bits so that widths from hostile masks cannot overflow; such
  // layouts are refused by the depth check anyway.
  auto shl = [](uint64_t v, int64_t n) { return n < 0 || n >= 64 ? uint64_t{0} : v << n; };
  // A width of 64 or more gives all ones; mask then keeps only the low 32 bits.
  auto ones = [&](int64_t n) { return n >= 64 ? ~uint64_t{0} : shl(1, n) - 1; };
  auto mask = [](uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
  TChannelLayout l;
  l.RedMask = mask(shl(ones(r), int64_t{g} + b));
  l.GreenMask = mask(shl(ones(g), b));
  l.BlueMask = mask(ones(b));
  l.RedBits = r;
  l.GreenBits = g;
  l.BlueBits = b;
  l.RedShift = r + g + b - 8;
  l.GreenShift = g + b - 8;
  l.BlueShift = 8 - b;
  l.RedLoss = 8 - r;
  l.GreenLoss = 8 - g;
  l.BlueLoss = 8 - b;
  return l;
}

int32_t MaskWidth(uint32_t mask) {
  // Only the first run counts, and it must start below the top bit.
  const TMaskBits bits = AnalyzeMask(mask);
  // A first run that starts at bit 31 gives 0. For example, 0x07E0 starts at bit 5 and gives a
  // width of 6.
  return bits.shift <= 30 ? bits.run : 0;
}

TChannelLayout LayoutFromMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
  // Masks 0x7C00, 0x03E0 and 0x001F give widths 5, 5 and 5, so the result equals Layout555.
  return MakeLayout(MaskWidth(redMask), MaskWidth(greenMask), MaskWidth(blueMask));
}
