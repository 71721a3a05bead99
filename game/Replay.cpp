/*
 * Builds a replay's runs one frame at a time and hands them back out through a cursor that walks
 * run by run, so each step costs the same however many runs there are.
 */
#include "game/Replay.h"

bool IsPaddleSpeed(int32_t speed) { return speed == 100 || speed == 300 || speed == 500; }

void TReplay::AddFrame(const TFrameInput& input) {
  // A run already at UINT32_MAX frames starts a new run with the same input instead of overflowing
  // its counter.
  if (!Runs.empty() && Runs.back().Input == input && Runs.back().Frames < UINT32_MAX) {
    ++Runs.back().Frames;
    return;
  }
  Runs.push_back({1, input});
}

uint64_t TReplay::FrameCount() const {
  uint64_t total = 0;
  for (const TReplayRun& run : Runs) total += run.Frames;
  return total;
}

void TReplayCursor::SkipSpentRuns() {
  while (run_ < replay_.Runs.size() && usedInRun_ >= replay_.Runs[run_].Frames) {
    ++run_;
    usedInRun_ = 0;
  }
}

bool TReplayCursor::Next(TFrameInput& input) {
  if (Finished()) return false;
  input = replay_.Runs[run_].Input;
  ++usedInRun_;
  ++done_;
  SkipSpentRuns();
  return true;
}
