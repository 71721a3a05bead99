/*
 * Moves a block down by the shared fall speed each frame and scores, wears down and breaks it when
 * the ball hits it.
 */
#include "game/Block.h"

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Random.h>
#include "game/Ball.h"
#include "game/GameState.h"
#include "game/MainForm.h"
#include "game/Scoring.h"

VANTIR_DEFINE_CLASS(Tblock, TImageSprite, [](auto&) {})

void Tblock::Advance(int32_t MoveCount) {
  TImageSprite::Advance(MoveCount);
  PosY += Game.FallSpeed;
  if (PosY > 480) {
    // Missed: back at the top, damaged and harder.
    ImageItem = MainForm->ImageList->Items()->FindByName("block2");
    PosX = Random(256);
    PosY = 0;
    HitPoints += 100;
  }
  CheckCollision();
}

void Tblock::Collide(TSprite* Other, bool& Done) {
  if (auto* ball = dynamic_cast<Tball*>(Other)) {
    ApplyBounce(ball, PosX, PosY, 0, Game.FallSpeed);
    // Scores the power from before this hit's +50, so the first hit of a fresh game scores 0,
    // since Power starts at 0.
    Game.Score += Game.Power;
    HitPoints -= Game.Power;
    // Uses the count before this break: with 20 broken, blocks fall 0.5 pixels per frame.
    Game.FallSpeed = Game.BlocksBroken * 0.01 + 0.3;
    if (HitPoints > 0) {
      ball->VelX += Random(10) / 10.0;
    } else {
      ++Game.Chain;
      Game.Score += SpeedPoints(ball->Speed);
      Game.Score += ChainBonus(Game.Chain);
      ++Game.BlocksBroken;
      if (Game.Chain > Game.MaxChain) Game.MaxChain = Game.Chain;
      Kill();
    }
    Game.Power += 50;
  }
  Done = false;
}
