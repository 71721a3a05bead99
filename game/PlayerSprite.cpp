/*
 * Each frame the paddle reads the input states, moves sideways by the game's paddle speed times
 * the move count, picks its picture by the vertical direction held and checks collisions. A ball
 * that touches it is bounced and resets the chain; a block that touches it kills it and ends the
 * game.
 */
#include "game/PlayerSprite.h"

#include <vantir/framework/ClassBuilder.h>
#include "game/Ball.h"
#include "game/Block.h"
#include "game/GameState.h"
#include "game/MainForm.h"

VANTIR_DEFINE_CLASS(TPlayerSprite, TImageSprite, [](auto&) {})

void TPlayerSprite::Advance(int32_t MoveCount) {
  TImageSprite::Advance(MoveCount);
  DirX = 0;
  DirY = 0;
  const auto states = MainForm->DXInput->States;
  if (states.Contains(inUp)) DirY = -1;
  // With up and down both held, down wins: DirY ends at 1 and the picture is "p2".
  if (states.Contains(inDown)) DirY = 1;
  // The limits are tested before the step, so the paddle may end one step outside.
  if (states.Contains(inLeft) && PosX > 0) {
    PosX -= (Game.PaddleSpeed / 1000.0) * MoveCount;
    DirX = -1;
  }
  if (states.Contains(inRight) && PosX < 256) {
    PosX += MoveCount * (Game.PaddleSpeed / 1000.0);
    DirX = 1;
  }
  const char* picture = DirY == 1 ? "p2" : DirY == -1 ? "p3" : "p1";
  ImageItem = MainForm->ImageList->Items()->FindByName(picture);
  CheckCollision();
}

void TPlayerSprite::Collide(TSprite* Other, bool& Done) {
  if (auto* ball = dynamic_cast<Tball*>(Other)) {
    ApplyBounce(ball, PosX, PosY, DirX * 0.8, DirY * 0.8);
    Game.Chain = 0;
  }
  if (dynamic_cast<Tblock*>(Other)) {
    Kill();
    MainForm->GameOver();
  }
  Done = false;
}
