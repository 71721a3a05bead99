#pragma once
// A display mode other than the screen's is shown scaled to fill the screen. This is
// the one mapping between the mode's pixels and the screen's, used by the display, the
// primary surface and the screen alike.
#include <cstdint>

#include <vantir/platform/base/WinTypes.h>

struct TModeScale {
  int ModeWidth = 0;
  int ModeHeight = 0;
  int ScreenWidth = 0;
  int ScreenHeight = 0;

  bool Scaled() const {
    return ModeWidth > 0 && ModeHeight > 0 && ScreenWidth > 0 && ScreenHeight > 0 &&
           (ModeWidth != ScreenWidth || ModeHeight != ScreenHeight);
  }
  // Mode pixels (inside the mode) to screen pixels.
  RECT ToScreen(const RECT& r) const {
    return RECT{Truncated(r.left, ScreenWidth, ModeWidth), Truncated(r.top, ScreenHeight, ModeHeight),
                Truncated(r.right, ScreenWidth, ModeWidth),
                Truncated(r.bottom, ScreenHeight, ModeHeight)};
  }
  // Screen pixels to the nearest edges of mode pixels (halves away from zero).
  RECT ToModeNearest(const RECT& r) const {
    return RECT{Nearest(r.left, ModeWidth, ScreenWidth), Nearest(r.top, ModeHeight, ScreenHeight),
                Nearest(r.right, ModeWidth, ScreenWidth), Nearest(r.bottom, ModeHeight, ScreenHeight)};
  }
  // Screen pixels to the mode pixels they touch: edges widen outward, so no visible
  // pixel is dropped.
  RECT ToModeCovering(const RECT& r) const {
    return RECT{Floor(r.left, ModeWidth, ScreenWidth), Floor(r.top, ModeHeight, ScreenHeight),
                -Floor(-r.right, ModeWidth, ScreenWidth), -Floor(-r.bottom, ModeHeight, ScreenHeight)};
  }

 private:
  static LONG Truncated(LONG v, int to, int from) {
    return static_cast<LONG>(int64_t(v) * to / from);
  }
  static LONG Floor(LONG v, int to, int from) {
    const int64_t n = int64_t(v) * to;
    return static_cast<LONG>(n >= 0 ? n / from : -((-n + from - 1) / from));
  }
  static LONG Nearest(LONG v, int to, int from) {
    const int64_t n = int64_t(v) * to;
    return static_cast<LONG>(n >= 0 ? (n + from / 2) / from : -((-n + from / 2) / from));
  }
};
