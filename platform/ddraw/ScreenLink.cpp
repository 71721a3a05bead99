#include "platform/ddraw/ScreenLink.h"

#include <array>

#include "platform/windows/Screen.h"
#include "platform/ddraw/Objects.h"

namespace ddraw {

TDisplayModeInfo HostDesktopMode() {
  const TScreenFormat f = GetScreenFormat();
  return TDisplayModeInfo{GetScreenWidth(), GetScreenHeight(), f.bitCount,
                          f.bitCount == 16 && f.greenMask == 0x03E0};
}

bool WindowClipRects(HWND window, std::vector<RECT>& rects) {
  rects.clear();
  if (!IsWindow(window)) return false;
  rects = GetVisibleRegion(window);
  return true;
}

void PaletteColors(const TSurface& surface, std::array<RGBQUAD, 256>& colors) {
  colors.fill(RGBQUAD{});
  const TPaletteObject* palette = surface.Palette();
  if (!palette) {
    // Without a palette of its own an 8-bit surface shows in the primary's colours,
    // and failing that in the system's.
    for (const TSurface* s : LiveSurfaces())
      if (s->IsPrimary() && s->Owner() == surface.Owner() && s->Palette()) {
        palette = s->Palette();
        break;
      }
  }
  if (palette) {
    const auto& entries = palette->Entries();
    for (size_t i = 0; i < entries.size() && i < colors.size(); ++i)
      colors[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    return;
  }
  std::array<PALETTEENTRY, 256> system;
  GetScreenPalette(0, 256, system.data());
  for (size_t i = 0; i < colors.size(); ++i)
    colors[i] = RGBQUAD{system[i].peBlue, system[i].peGreen, system[i].peRed, 0};
}

void ShowPrimaryPalette(const TSurface& primary) {
  if (!primary.Pixels().Format.Indexed() || !primary.Palette()) return;
  const auto& entries = primary.Palette()->Entries();
  SetScreenPalette(0, static_cast<UINT>(entries.size()), entries.data(),
                   primary.Owner()->CooperativeWindow());
}

void ShowPrimary(const TSurface& primary, const RECT& rect, HWND clipWindow) {
  const TPixelMemory& m = primary.Pixels();
  TPixelView view;
  view.bits = m.Bits();
  view.width = m.Width;
  view.height = m.Height;
  view.pitch = m.Pitch;
  view.bitCount = m.Format.BitCount;
  view.redMask = m.Format.RMask;
  view.greenMask = m.Format.GMask;
  view.blueMask = m.Format.BMask;
  std::array<RGBQUAD, 256> colors;
  if (m.Format.Indexed()) {
    PaletteColors(primary, colors);
    view.colors = colors.data();
    view.colorCount = 256;
  }
  // A mode other than the screen's fills the screen.
  RECT dest = rect;
  const int sw = GetScreenWidth(), sh = GetScreenHeight();
  if (sw != m.Width || sh != m.Height) {
    dest = RECT{static_cast<LONG>(int64_t(rect.left) * sw / m.Width),
                static_cast<LONG>(int64_t(rect.top) * sh / m.Height),
                static_cast<LONG>(int64_t(rect.right) * sw / m.Width),
                static_cast<LONG>(int64_t(rect.bottom) * sh / m.Height)};
  }
  PutScreenPixels(view, rect, dest, clipWindow);
}

}  // namespace ddraw
