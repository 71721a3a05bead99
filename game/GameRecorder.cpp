#include "game/GameRecorder.h"

void TGameRecorder::GameStarted(uint32_t& seed) {
  if (inner_) inner_->GameStarted(seed);
  game_ = TReplay{};
  game_.Seed = seed;
  frames_ = 0;
  ended_ = false;
}

void TGameRecorder::FrameInput(TFrameInput& input) {
  // What the frame reads in the end, after the inner hook.
  if (inner_) inner_->FrameInput(input);
  game_.AddFrame(input);
  ++frames_;
}

bool TGameRecorder::GameEnded(const TGameTally& tally) {
  if (!ended_) {
    // GameOver runs inside the last frame: it is the end frame and the frames played.
    game_.Result = {tally.Score, tally.BlocksBroken, tally.MaxSpeed, tally.MaxChain, frames_, frames_};
    ended_ = true;
  }
  return inner_ ? inner_->GameEnded(tally) : true;
}

std::optional<std::string> TGameRecorder::LastGame() const {
  if (!ended_) return std::nullopt;
  return EncodeReplay(game_);
}
