#pragma once
// A falling block: takes the ball's hits, which score and wear it down by the current
// power, and comes back at the top, harder, when it falls past the bottom.
#include <cstdint>

#include <vantir/sprites/DXSprite.h>

class Tblock : public TImageSprite {
  VANTIR_CLASS(Tblock)
 public:
  using TImageSprite::TImageSprite;

  int32_t HitPoints = 0;

  void Collide(TSprite* Other, bool& Done) override;
  void Advance(int32_t MoveCount) override;
};
