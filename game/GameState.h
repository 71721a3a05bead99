#pragma once
// The values one game runs on, shared by the main window and the three sprite
// classes. There is one main window, so one set of them for the whole program.
#include <cstdint>
#include <string>

#include "game/Ranking.h"

struct TGameState {
  bool Playing = false;
  int32_t SpawnTimer = 0;  // frames towards the next block (one every 100)
  int32_t Score = 0;
  int32_t BlocksBroken = 0;
  int32_t MaxSpeed = 0;  // fastest ball seen, speed x 10 rounded
  int32_t Power = 0;     // never below 0
  int32_t PaddleSpeed = 0;  // set from the menu: 500, 300 or 100
  int32_t Chain = 0;     // blocks broken since the ball last touched the paddle
  int32_t MaxChain = 0;
  double FallSpeed = 0.0;  // pixels a block falls per frame
  TRankingTable Ranking;
  // The file the ranking is kept in; empty keeps it nowhere (headless play without
  // a ranking of its own never touches the player's).
  std::string RankingFile = kRankingFileName;

  // The values of a fresh game; the paddle speed and the ranking stay as they are.
  void ResetForNewGame();
};

extern TGameState Game;
