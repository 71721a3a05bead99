#pragma once
// What headless play, recordings and replays attach to the main window: told when a
// game starts and ends, and asked for the input of every frame a game plays.
#include <cstdint>

#include "game/GameState.h"
#include "game/Replay.h"

// The figures of a game that the ranking and the replays keep.
struct TGameTally {
  int32_t Score = 0;
  int32_t BlocksBroken = 0;
  int32_t MaxSpeed = 0;
  int32_t MaxChain = 0;
};

inline TGameTally TallyOf(const TGameState& game) {
  return {game.Score, game.BlocksBroken, game.MaxSpeed, game.MaxChain};
}

class TPlayHook {
 public:
  virtual ~TPlayHook() = default;
  // A game has started, its state fresh; the hook may replace the random seed it
  // plays from.
  virtual void GameStarted(uint32_t& seed) = 0;
  // Each frame of a running game, after the input component's poll: the hook sees,
  // and may replace, the input the frame is about to read.
  virtual void FrameInput(TFrameInput& input) = 0;
  // GameOver has begun. False when the window must not enter and save the result
  // itself (the hook has done so, or a replay enters nothing).
  virtual bool GameEnded(const TGameTally& tally) = 0;
};
