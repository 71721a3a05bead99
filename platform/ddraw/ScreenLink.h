#pragma once
// Where the software DirectDraw meets the host's screen.
#include <array>
#include <vector>

#include <vantir/platform/ddraw/DDraw.h>
#include <vantir/platform/ddraw/Pixels.h>

namespace ddraw {

class TSurface;

// The desktop's mode as the host reports it.
TDisplayModeInfo HostDesktopMode();
// Shows rect of a primary surface on the screen; with clipWindow only in the visible
// client area of that window.
void ShowPrimary(const TSurface& primary, const RECT& rect, HWND clipWindow);
// The windowed present: copies source onto the primary where clipRects (the visible
// parts of window, in screen coordinates) allow, by writing straight into the window's
// pixel store; the primary's memory there is read back from the window only when it
// is next used. False (nothing done) when the primary's memory has to take the copy:
// a mode other than the screen's, a format other than the window's, a destination key.
bool PresentIntoWindow(TSurface& primary, const TSurface& source, const TRawCopy& request,
                       const std::vector<RECT>& clipRects, HWND window);
// The memory's parts that only the window holds, read back (PresentIntoWindow).
void TakeBackFromWindow(TSurface& primary);
// An 8-bit primary surface's palette becomes the system palette.
void ShowPrimaryPalette(const TSurface& primary);
// The colours an 8-bit surface shows in.
void PaletteColors(const TSurface& surface, std::array<RGBQUAD, 256>& colors);

// The visible parts of the window's client area in screen coordinates; false when the
// window is unknown.
bool WindowClipRects(HWND window, std::vector<RECT>& rects);

}  // namespace ddraw
