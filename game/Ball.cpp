/*
 * Steps the ball each frame, reflects it off the walls, records the game's top speed and ends the
 * game when it drops out; ApplyBounce sets its velocity after a hit.
 */
#include "game/Ball.h"

#include <cmath>

#include <vantir/framework/ClassBuilder.h>
#include "game/GameState.h"
#include "game/MainForm.h"
#include "game/Scoring.h"

VANTIR_DEFINE_CLASS(Tball, TImageSprite, [](auto&) {})

void Tball::Advance(int32_t MoveCount) {
  TImageSprite::Advance(MoveCount);
  PixelExact = true;
  PosX += VelX;
  PosY += VelY;
  // fabs rather than negation keeps a ball still past a wall heading inward, instead of flipping
  // its direction back every frame.
  if (PosX < 0) VelX = std::fabs(VelX);
  if (PosX > 288) VelX = -std::fabs(VelX);  // 320 less the ball's width
  if (PosY < 0) VelY = std::fabs(VelY);     // no wall at the bottom
  Speed = std::sqrt(VelX * VelX + VelY * VelY);
  const int32_t s = SpeedPoints(Speed);
  if (s > Game.MaxSpeed) Game.MaxSpeed = s;
  // Checked after the speed is recorded, so the final move still counts towards MaxSpeed.
  if (PosY > 480) {
    Kill();
    MainForm->GameOver();
  }
}

void ApplyBounce(Tball* Ball, double OtherX, double OtherY, double AddVelX, double AddVelY) {
  const TBallVelocity v = DeflectBall({Ball->VelX, Ball->VelY}, Ball->PosX, Ball->PosY, OtherX,
                                      OtherY, AddVelX, AddVelY);
  Ball->VelX = v.VelX;
  Ball->VelY = v.VelY;
  MainForm->DXWaveList->Items()->FindByName("snd")->StartPlayback(false);
}
