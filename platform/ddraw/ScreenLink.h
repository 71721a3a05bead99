#pragma once
// Where the software DirectDraw meets the host's screen.
#include <array>
#include <vector>

#include "platform/ddraw/DDraw.h"
#include "platform/ddraw/Pixels.h"

namespace ddraw {

class TSurface;

// The desktop's mode as the host reports it.
TDisplayModeInfo HostDesktopMode();
// Shows rect of a primary surface on the screen; with clipWindow only in the visible
// client area of that window.
void ShowPrimary(const TSurface& primary, const RECT& rect, HWND clipWindow);
// An 8-bit primary surface's palette becomes the system palette.
void ShowPrimaryPalette(const TSurface& primary);
// The colours an 8-bit surface shows in.
void PaletteColors(const TSurface& surface, std::array<RGBQUAD, 256>& colors);

// The visible parts of the window's client area in screen coordinates; false when the
// window is unknown.
bool WindowClipRects(HWND window, std::vector<RECT>& rects);

}  // namespace ddraw
