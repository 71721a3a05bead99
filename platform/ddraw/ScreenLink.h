#pragma once
// Where the software DirectDraw meets the host's screen.
#include <vector>

#include "platform/DirectX.h"
#include "platform/ddraw/Pixels.h"

namespace ddraw {

class TSurface;

// The desktop's mode as the host reports it.
TDisplayModeInfo HostDesktopMode();
// Shows rect of a primary surface on the screen (screen coordinates).
void ShowPrimary(const TSurface& primary, const RECT& rect);

// The visible parts of the window's client area in screen coordinates; false when the
// window is unknown.
bool WindowClipRects(HWND window, std::vector<RECT>& rects);

}  // namespace ddraw
