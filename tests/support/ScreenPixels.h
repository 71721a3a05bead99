#pragma once
// What the screen shows at a point, composed from the program's windows.
#include <cstdint>

#include <vantir/platform/windows/Screen.h>

// Red, green, blue as 0xRRGGBB (the screen at 32 bits); 0 where no window of ours shows.
inline uint32_t ScreenPixelAt(int x, int y) {
  uint32_t pixel = 0;
  TPixelView view = ScreenPixelView();
  view.bits = &pixel;
  view.width = view.height = 1;
  view.pitch = 4;
  GetScreenPixels(RECT{x, y, x + 1, y + 1}, view, 0, 0);
  return pixel & 0xFFFFFF;
}
