#pragma once
// The arithmetic of the game's rules, apart from the sprites that apply them: the
// deflection of the ball, the points of a ball's speed and the chain bonus.
#include <cstdint>

// Rounds to the nearest integer, halves to the even neighbour (2.5 gives 2).
int32_t RoundHalfEven(long double value);

// The ball's speed as points and as the MaxSpeed figure: speed x 10 rounded.
int32_t SpeedPoints(double speed);

// The bonus for a break that brings the chain to `chain`.
int32_t ChainBonus(int32_t chain);

// How steep the line between the centres of the ball and a 64 x 16 sprite is: |dy /
// (dx - 16.01)|, worked out in extended precision and kept as a double. The 16.01
// keeps the divisor off zero; 0.25 and above is a hit on the top or bottom face.
double BounceRatio(double dy, double dx);

struct TBallVelocity {
  double VelX = 0;
  double VelY = 0;
};

// The new velocity of a ball whose top-left corner is at (ballX, ballY) after it hit
// a 64 x 16 sprite whose top-left corner is at (otherX, otherY); the sprite adds
// (addX, addY). Positions are left alone.
TBallVelocity DeflectBall(TBallVelocity v, double ballX, double ballY, double otherX,
                          double otherY, double addX, double addY);
