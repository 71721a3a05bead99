// GDI's palettes.
#include <algorithm>
#include <cstring>

#include <vantir/platform/gdi/GdiInternal.h>
#include <vantir/platform/windows/Screen.h>

using namespace platform_internal;
using namespace gdi_internal;

// ---- palettes ----

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  // A palette must have 1 to 256 entries; anything else gives nullptr.
  if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 256) return nullptr;
  auto* p = new TGdiPalette;
  p->entries = TPalette(palette->palPalEntry, palette->palNumEntries);
  return Register(p);
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  auto* p = As<TGdiPalette>(palette);
  if (!p) return 0;
  // With no buffer, the call only reports the palette's size.
  if (!entries) return static_cast<UINT>(p->entries.Size());
  return static_cast<UINT>(p->entries.Read(start, count, entries));
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto* p = As<TGdiPalette>(palette);
  // Stock palettes are never changed: 0 entries are written.
  if (!p || p->stock) return 0;
  return static_cast<UINT>(p->entries.Write(start, count, entries));
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  if (!Live(dc) || !As<TGdiPalette>(palette)) return nullptr;
  HGDIOBJ previous = dc->palette;
  --previous->selections;
  dc->palette = palette;
  ++palette->selections;
  return previous;
}

UINT RealizePalette(HDC dc) {
  if (!Live(dc)) return GDI_ERROR;
  auto* p = As<TGdiPalette>(dc->palette);
  if (!p) return GDI_ERROR;
  // On a palette screen a window's foreground palette takes the free system entries.
  if ((dc->kind == HDC__::Window || dc->kind == HDC__::Screen) && GetScreenFormat().bitCount == 8 &&
      !p->stock) {
    PALETTEENTRY system[256];
    GetScreenPalette(0, 256, system);
    UINT mapped = 0;
    // Entries go into slots 10 to 245, skipping PC_EXPLICIT ones. At most 236 fit, so a 256-entry
    // palette loses its last 20.
    for (size_t i = 0; i < p->entries.Size() && 10 + mapped < 246; ++i) {
      const PALETTEENTRY& e = *p->entries.At(i);
      if (e.peFlags & PC_EXPLICIT) continue;
      system[10 + mapped] = e;
      system[10 + mapped].peFlags = 0;
      ++mapped;
    }
    // All 236 middle slots are written; slots past those mapped keep what was read from the
    // screen.
    SetScreenPalette(10, 236, system + 10, dc->hwnd);
    return mapped;
  }
  return static_cast<UINT>(p->entries.Size());
}

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries) {
  // A null context is accepted, but a dead one gives 0.
  if (dc && !Live(dc)) return 0;
  if (GetScreenFormat().bitCount != 8) {
    // A true-colour desktop has no system palette.
    if (entries)
      for (UINT i = 0; i < count; ++i) entries[i] = PALETTEENTRY{};
    return 0;
  }
  if (!entries) return 256;
  if (start >= 256) return 0;
  // The count stops at the palette's end: start 250 with count 10 reads 6 entries.
  count = std::min<UINT>(count, 256 - start);
  GetScreenPalette(start, count, entries);
  return count;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  auto* p = As<TGdiPalette>(palette);
  if (!p) return CLR_INVALID;
  return static_cast<UINT>(p->entries.Nearest(color));
}
