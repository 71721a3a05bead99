#include "game/Scoring.h"

#include <cfenv>
#include <cmath>

int32_t RoundHalfEven(long double value) {
  // The default rounding mode of the floating-point unit rounds halves to even.
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const long double r = std::nearbyintl(value);
  std::fesetround(saved);
  return static_cast<int32_t>(r);
}

int32_t SpeedPoints(double speed) { return RoundHalfEven(static_cast<long double>(speed) * 10); }

int32_t ChainBonus(int32_t chain) {
  if (chain >= 10) return chain * 300;
  if (chain >= 8) return chain * 200;
  if (chain >= 6) return chain * 100;
  if (chain >= 3) return chain * 50;
  return 0;
}

double BounceRatio(double dy, double dx) {
  const long double divisor = static_cast<long double>(dx) - 16.01L;
  return static_cast<double>(std::fabs(static_cast<long double>(dy) / divisor));
}

TBallVelocity DeflectBall(TBallVelocity v, double ballX, double ballY, double otherX,
                          double otherY, double addX, double addY) {
  const double dy = ballY + 8 - otherY;  // between the two centres
  const double dx = ballX - otherX;
  if (BounceRatio(dy, dx) >= 0.25) {
    // Top or bottom face: away from the sprite vertically; a centre distance of 0
    // counts as above.
    v.VelY = dy > 0 ? std::fabs(v.VelY) : -std::fabs(v.VelY);
    v.VelY += addY;
    v.VelX += addX;
  } else {
    v.VelY += addY;
    v.VelX = dx - 16 > 0 ? std::fabs(v.VelX) : -std::fabs(v.VelX);
    v.VelX += addX;
  }
  return v;
}
