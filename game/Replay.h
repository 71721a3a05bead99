#pragma once
// A recorded game: the random seed it started from, the input of each of its
// frames (kept as runs of equal frames) and the result it reached. The game is
// deterministic once these are fixed, so playing the frames back on the seed
// reproduces it frame for frame.
#include <cstdint>
#include <string>
#include <vector>

#include <vantir/framework/SysUtils.h>
#include <vantir/input/CustomInput.h>

// A damaged, foreign or unreadable replay file; the message names the file.
VANTIR_EXCEPTION(EReplayError, Exception);

// A frame's input states as the bits of the input component's set (TInputStates):
// bit n for state n.
constexpr uint64_t kInputStateMask = (uint64_t{1} << kInputStateCount) - 1;

// What a frame of the game reads besides the sprites: the input state set and the
// paddle speed, which the player may change from the menu in the middle of a game.
struct TFrameInput {
  uint64_t States = 0;
  int32_t PaddleSpeed = 300;
  bool operator==(const TFrameInput&) const = default;
};

// The speeds the menu offers; any other value in a replay is damage.
bool IsPaddleSpeed(int32_t speed);

struct TReplayRun {
  uint32_t Frames = 0;  // at least 1
  TFrameInput Input;
  bool operator==(const TReplayRun&) const = default;
};

// Where a game stood when it ended or its recording stopped.
struct TPlayResult {
  int32_t Score = 0;
  int32_t BlocksBroken = 0;
  int32_t MaxSpeed = 0;
  int32_t MaxChain = 0;
  uint32_t FramesPlayed = 0;
  uint32_t EndFrame = 0;  // the frame GameOver ran in; 0 while the game runs
  bool operator==(const TPlayResult&) const = default;
};

class TReplay {
 public:
  uint32_t Seed = 0;
  std::vector<TReplayRun> Runs;
  TPlayResult Result;

  // Appends one frame, extending the last run when the input is unchanged.
  void AddFrame(const TFrameInput& input);
  uint64_t FrameCount() const;
  bool operator==(const TReplay&) const = default;
};

// Hands out a replay's frames in order. Every call costs the same, however many runs
// the replay holds: a game asks after each of its frames whether the replay is over.
class TReplayCursor {
 public:
  explicit TReplayCursor(const TReplay& replay) : replay_(replay) { SkipSpentRuns(); }
  // The next frame's input; false once every recorded frame has been handed out.
  bool Next(TFrameInput& input);
  // Every recorded frame has been handed out.
  bool Finished() const { return run_ >= replay_.Runs.size(); }
  uint64_t FramesDone() const { return done_; }

 private:
  void SkipSpentRuns();

  const TReplay& replay_;
  size_t run_ = 0;
  uint32_t usedInRun_ = 0;
  uint64_t done_ = 0;
};

// The file form, version kReplayVersion, little-endian:
//   "VNTRRPLY"            8-byte magic
//   version               u16
//   flags                 u16, 0
//   seed                  u32
//   run count             u32
//   runs                  per run: frames u32 (>= 1), states 5 bytes (bit n of byte
//                         n / 8 for state n, bits 36 to 39 clear), paddle speed u16
//   result                score i32, blocks broken i32, max speed i32, max chain
//                         i32, frames played u32 (= the runs' total), end frame u32
//                         (0, or 1 to frames played)
//   checksum              u32, CRC-32 of everything before it
constexpr uint16_t kReplayVersion = 1;

std::string EncodeReplay(const TReplay& replay);
// Raises EReplayError naming `name` for anything but a whole, intact file of this
// version.
TReplay DecodeReplay(const std::string& bytes, const std::string& name);

// Reads a replay file (EReplayError when it cannot be read or is damaged).
TReplay ReadReplay(const std::string& fileName);
// Writes beside the old file and replaces it only when complete: a failed write
// (EInOutError) keeps whatever the file held.
void WriteReplay(const std::string& fileName, const TReplay& replay);
