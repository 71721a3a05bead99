#include "platform/ddraw/ScreenLink.h"

#include "platform/ddraw/Objects.h"

namespace ddraw {

TDisplayModeInfo HostDesktopMode() { return TDisplayModeInfo{1024, 768, 32, false}; }

bool WindowClipRects(HWND, std::vector<RECT>& rects) {
  rects.clear();
  return false;
}

void ShowPrimary(const TSurface&, const RECT&) {}

}  // namespace ddraw
