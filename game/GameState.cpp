/*
 * Defines the one shared game state and its per-game reset.
 */
#include "game/GameState.h"

TGameState Game;

void TGameState::ResetForNewGame() {
  SpawnTimer = 0;
  Score = 0;
  BlocksBroken = 0;
  Playing = true;
  FallSpeed = 0.3;
  MaxSpeed = 0;
  Power = 0;
  Chain = 0;
  MaxChain = 0;
}
