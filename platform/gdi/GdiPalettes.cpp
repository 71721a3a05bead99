// GDI's palettes.
#include <algorithm>
#include <cstring>

#include "platform/gdi/GdiInternal.h"
#include "platform/windows/Screen.h"

using namespace platform_internal;
using namespace gdi_internal;

// ---- palettes ----

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 256) return nullptr;
  auto* p = new TPaletteObject;
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return Register(p);
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  auto* p = As<TPaletteObject>(palette);
  if (!p) return 0;
  const UINT size = static_cast<UINT>(p->entries.size());
  if (!entries) return size;
  if (start >= size) return 0;
  count = std::min(count, size - start);
  std::copy(p->entries.begin() + start, p->entries.begin() + start + count, entries);
  return count;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto* p = As<TPaletteObject>(palette);
  if (!p || p->stock || !entries) return 0;
  const UINT size = static_cast<UINT>(p->entries.size());
  if (start >= size) return 0;
  count = std::min(count, size - start);
  std::copy(entries, entries + count, p->entries.begin() + start);
  return count;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  if (!Live(dc) || !As<TPaletteObject>(palette)) return nullptr;
  HGDIOBJ previous = dc->palette;
  --previous->selections;
  dc->palette = palette;
  ++palette->selections;
  return previous;
}

UINT RealizePalette(HDC dc) {
  if (!Live(dc)) return GDI_ERROR;
  auto* p = As<TPaletteObject>(dc->palette);
  if (!p) return GDI_ERROR;
  // On a palette screen a window's foreground palette takes the free system entries.
  if ((dc->kind == HDC__::Window || dc->kind == HDC__::Screen) && GetScreenFormat().bitCount == 8 &&
      !p->stock) {
    PALETTEENTRY system[256];
    GetScreenPalette(0, 256, system);
    UINT mapped = 0;
    for (size_t i = 0; i < p->entries.size() && 10 + mapped < 246; ++i) {
      if (p->entries[i].peFlags & PC_EXPLICIT) continue;
      system[10 + mapped] = p->entries[i];
      system[10 + mapped].peFlags = 0;
      ++mapped;
    }
    SetScreenPalette(10, 236, system + 10, dc->hwnd);
    return mapped;
  }
  return static_cast<UINT>(p->entries.size());
}

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries) {
  if (dc && !Live(dc)) return 0;
  if (GetScreenFormat().bitCount != 8) {
    // A true-colour desktop has no system palette.
    if (entries)
      for (UINT i = 0; i < count; ++i) entries[i] = PALETTEENTRY{};
    return 0;
  }
  if (!entries) return 256;
  if (start >= 256) return 0;
  count = std::min<UINT>(count, 256 - start);
  GetScreenPalette(start, count, entries);
  return count;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  auto* p = As<TPaletteObject>(palette);
  if (!p) return CLR_INVALID;
  const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  UINT best = 0;
  int bestDistance = 0x7FFFFFFF;
  for (size_t i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY& e = p->entries[i];
    const int d = (e.peRed - r) * (e.peRed - r) + (e.peGreen - g) * (e.peGreen - g) +
                  (e.peBlue - b) * (e.peBlue - b);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<UINT>(i);
    }
  }
  return best;
}
