#pragma once
// Verifies a recording by replaying it in a child process of its own, under limits on
// processor time, memory and wall time: a hostile recording can crash, hang or bloat
// only that child. The child is this program again (`--verify-recording FILE`), which
// plays the file on the game's headless runner.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "game/Replay.h"
#include "server/RankingStore.h"

struct TVerifierLimits {
  std::string Program;        // the program to run as the child
  std::string TempFolder;     // where the recording is put for it
  int CpuSeconds = 10;
  int64_t MemoryBytes = int64_t{512} << 20;
  int WallMs = 20000;
};

// The child could not be started (not the recording's fault): the job is left for
// another try.
class EVerifierError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Replays `recording` and compares the game's end with the result it claims.
TVerdict VerifyRecording(const std::string& recording, const TVerifierLimits& limits);

// The child's side: plays the recording file headless, prints its end as JSON on
// stdout; returns the exit status (0 when the replay reached the recorded result).
int RunVerifyChild(const std::string& file);
