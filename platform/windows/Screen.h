#pragma once
// The screen, for the software DirectDraw's primary surface.
//
// The program's windows show client pixel buffers in the screen's format. The screen
// itself is the union of those windows as they lie on the display: a point in screen
// coordinates belongs to the client area of the topmost visible, not minimised window
// of the program there (children above their parents, later siblings above earlier
// ones, WS_EX_TOPMOST windows above the rest), or to nothing of ours.
//
// Writing to the screen (PutScreenPixels) therefore puts pixels into those buffers and
// presents them; reading it (GetScreenPixels) composes them back. Standard controls
// ("EDIT", "BUTTON", "STATIC") cover their area without taking pixels. A window's own
// buffer is GetWindowPixels (platform/windows/WindowHost.h). Parts of windows beyond the
// display's edges still take pixels: they show once the window is moved into view.
#include <vector>

#include <vantir/platform/windows/Host.h>
#include <vantir/platform/pixels/PixelView.h>

// Bit count and masks of the display; window buffers use it. 32-bit 8-8-8 on today's
// desktops; the headless host lets a test choose 8, 16 or 24 bits.
TPixelLayout GetScreenFormat();
// The format as a view template (bitCount, masks; for 8 bits the system palette).
TPixelView ScreenPixelView();
int GetScreenWidth();
int GetScreenHeight();

// Copies srcRect of src onto destRect of the screen (screen coordinates), stretching
// by nearest pixel when the sizes differ and converting src's format to the screen's.
// clipWindow (a clipper bound to a window): only the visible client area of that
// window takes pixels; nullptr: every window of the program under destRect does.
// Returns false when no pixel landed (nothing of ours visible there).
bool PutScreenPixels(const TPixelView& src, const RECT& srcRect, const RECT& destRect,
                     HWND clipWindow = nullptr);
// Reads screenRect of the screen into dst at (dstX, dstY); points where no window of
// ours shows are left as they were.
void GetScreenPixels(const RECT& screenRect, const TPixelView& dst, int dstX, int dstY);
// The visible client area of a window in screen coordinates, as rectangles that do not
// overlap (empty when hidden, minimised or covered).
std::vector<RECT> GetVisibleRegion(HWND window);
// The same into region (its memory kept: a present asks for it every frame).
void GetVisibleRegion(HWND window, std::vector<RECT>& region);

// 8-bit screens: the system palette (256 entries; 0-9 and 246-255 are the static
// colours). Setting it (a palette on the primary surface) recolours every window and
// sends WM_PALETTECHANGED to the top-level windows. On other screens it is kept but
// changes nothing shown.
void GetScreenPalette(UINT start, UINT count, PALETTEENTRY* entries);
void SetScreenPalette(UINT start, UINT count, const PALETTEENTRY* entries, HWND changedBy);
