// The arithmetic of the rules: rounding, speed points, the chain bonus and the
// deflection of the ball.
#include <gtest/gtest.h>

#include "game/Scoring.h"

namespace {

TEST(Scoring, RoundsHalvesToEven) {
  struct Case {
    long double value;
    int32_t rounded;
  } cases[] = {{2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {49.5L, 50}, {50.49L, 50}, {0.5L, 0}, {1.5L, 2}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << static_cast<double>(c.value);
}

TEST(Scoring, SpeedPointsAreTenTimesTheSpeedRounded) {
  EXPECT_EQ(SpeedPoints(5.0), 50);
  EXPECT_EQ(SpeedPoints(0.25), 2) << "2.5 rounds to even";
  EXPECT_EQ(SpeedPoints(0.75), 8) << "7.5 rounds to even";
  EXPECT_EQ(SpeedPoints(5.8309518948453007), 58);
}

TEST(Scoring, ChainBonusTable) {
  const int32_t expected[] = {0, 0, 0, 150, 200, 250, 600, 700, 1600, 1800, 3000, 3300, 3600, 3900};
  for (int32_t chain = 0; chain <= 13; ++chain) EXPECT_EQ(ChainBonus(chain), expected[chain]) << chain;
}

TEST(Scoring, RatioUsesExtendedPrecisionAndAnOffsetDivisor) {
  // Straight above the centre the divisor is -0.01, never 0.
  EXPECT_DOUBLE_EQ(BounceRatio(-8, 16), 800);
  EXPECT_EQ(BounceRatio(0, 16), 0);
  // A quarter exactly only in extended precision (in doubles it falls just short).
  EXPECT_EQ(BounceRatio(-12.0025, -32), 0.25);
}

TEST(Scoring, DeflectsOffTheFacesAndTheSides) {
  struct Case {
    const char* what;
    double ballX, ballY, addX, addY;
    double velX, velY;  // in: (2, 5) coming down, or as given
    double outX, outY;
  } cases[] = {
      // The paddle at (128, 450).
      {"top face, centred", 144, 434, 0, 0, 2, 5, 2, -5},
      {"top face, up held", 144, 434, 0, -0.8, 2, 5, 2, -5.8},
      {"top face, down held, moving right", 150, 430, 0.8, 0.8, 2, 5, 2.8, -4.2},
      {"bottom face", 144, 460, 0, 0, 2, -5, 2, 5},
      {"right side", 200, 442, 0, 0, -2, 5, 2, 5},
      {"left side", 90, 442, 0, 0, 2, 5, -2, 5},
      {"centres level and in line: counts as left", 128, 445, 0, 0, 3, 5, -3, 5},
  };
  for (const auto& c : cases) {
    const TBallVelocity v = DeflectBall({c.velX, c.velY}, c.ballX, c.ballY, 128, 450, c.addX, c.addY);
    EXPECT_DOUBLE_EQ(v.VelX, c.outX) << c.what;
    EXPECT_DOUBLE_EQ(v.VelY, c.outY) << c.what;
  }
}

}  // namespace
