#pragma once
// The system mouse as DirectInput reads it: movement counted since the start, and
// the buttons. Hosts feed it from their native pointer events (relative motion, so
// that it keeps counting at the edge of the screen). User-interface thread only.
#include <cstdint>

#include <vantir/platform/base/WinTypes.h>

inline constexpr int kMouseButtons = 4;

struct TMouseTotals {
  int64_t X = 0;
  int64_t Y = 0;
  int64_t Wheel = 0;  // in wheel units, 120 a notch
  bool Buttons[kMouseButtons] = {};
};

// The mouse moved by dx, dy (pixels; y grows downwards) and the wheel by dWheel.
void HostMouseMotion(int dx, int dy, int dWheel);
// Button 0 left, 1 right, 2 middle, 3 the fourth.
void HostMouseButton(int button, bool down);
const TMouseTotals& MouseTotals();
