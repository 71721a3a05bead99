/*
 * Holds the one mouse total that hosts add to and DirectInput's mouse source reads: motion
 * accumulates, and buttons keep their last state.
 */
#include <vantir/platform/dinput/Mouse.h>

namespace {
TMouseTotals& Totals() {
  static TMouseTotals totals;
  return totals;
}
}  // namespace

void HostMouseMotion(int dx, int dy, int dWheel) {
  TMouseTotals& t = Totals();
  t.X += dx;
  t.Y += dy;
  t.Wheel += dWheel;
}

void HostMouseButton(int button, bool down) {
  if (button >= 0 && button < kMouseButtons) Totals().Buttons[button] = down;
}

const TMouseTotals& MouseTotals() { return Totals(); }
