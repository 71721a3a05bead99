// The main window's side of the play hook: the seed a game starts from and the
// input each frame reads.
#include <vantir/framework/Random.h>
#include "game/GameState.h"
#include "game/MainForm.h"

void TMainForm::StartPlayHook() {
  uint32_t seed = RandSeed;
  PlayHook->GameStarted(seed);
  RandSeed = seed;
}

void TMainForm::TakeFrameInputFromHook() {
  TFrameInput input{DXInput->States.Bits(), Game.PaddleSpeed};
  PlayHook->FrameInput(input);
  DXInput->States = TInputStates::FromBits(input.States);
  Game.PaddleSpeed = input.PaddleSpeed;
}
