#pragma once
// The paddle: moves sideways with the input states, shows which way up or down is
// held, deflects the ball and ends the game when a block reaches it.
#include <cstdint>

#include <vantir/sprites/DXSprite.h>

class TPlayerSprite : public TImageSprite {
  VANTIR_CLASS(TPlayerSprite)
 public:
  using TImageSprite::TImageSprite;

  int32_t DirX = 0;  // -1, 0 or 1
  int32_t DirY = 0;

  void Collide(TSprite* Other, bool& Done) override;
  void Advance(int32_t MoveCount) override;
};
