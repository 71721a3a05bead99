#pragma once
// The ball: flies a fixed step per frame, bounces off the side and top walls and
// leaves the field at the bottom. Its collisions are found by the paddle's and the
// blocks' scans.
#include <vantir/sprites/DXSprite.h>

class Tball : public TImageSprite {
  VANTIR_CLASS(Tball)
 public:
  using TImageSprite::TImageSprite;

  double VelX = 0;  // pixels per frame
  double VelY = 0;
  double Speed = 0;  // of the last move

  void Advance(int32_t MoveCount) override;
};

// Deflects the ball off the 64 x 16 sprite at (OtherX, OtherY), which adds (AddVelX,
// AddVelY) to its velocity, and plays the hit sound.
void ApplyBounce(Tball* Ball, double OtherX, double OtherY, double AddVelX, double AddVelY);
