// The replay file from any bytes: a file is refused with its name in the message, or
// decoded into runs that are all valid and encode back to the very same bytes; the
// cursor then hands out the recorded frames in order, as a replayed game reads them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/Replay.h"
#include "tests/support/StandardCrc32.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void Decode(const std::string& bytes) {
  TReplay replay;
  try {
    replay = DecodeReplay(bytes, "fuzz.vrp");
  } catch (const EReplayError& e) {
    Check(e.Message.rfind("fuzz.vrp: ", 0) == 0);
    return;
  }
  Check(EncodeReplay(replay) == bytes);
  uint64_t frames = 0;
  for (const TReplayRun& run : replay.Runs) {
    Check(run.Frames >= 1);
    Check((run.Input.States & ~kInputStateMask) == 0);
    Check(IsPaddleSpeed(run.Input.PaddleSpeed));
    frames += run.Frames;
  }
  Check(frames == replay.FrameCount());
  Check(replay.Result.FramesPlayed == frames);
  Check(replay.Result.EndFrame <= replay.Result.FramesPlayed);

  // The frames as a replayed game reads them, up to a bound (a run may hold billions).
  TReplayCursor cursor(replay);
  TFrameInput input;
  const uint64_t walked = std::min<uint64_t>(frames, 100000);
  size_t run = 0;
  uint32_t usedInRun = 0;
  for (uint64_t f = 0; f < walked; ++f) {
    Check(!cursor.Finished());
    Check(cursor.Next(input));
    if (usedInRun == replay.Runs[run].Frames) {
      ++run;
      usedInRun = 0;
    }
    ++usedInRun;
    Check(input == replay.Runs[run].Input);
  }
  Check(cursor.FramesDone() == walked);
  Check(cursor.Finished() == (walked == frames));
  if (walked == frames) Check(!cursor.Next(input));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Decode(bytes);
  // The same bytes with a checksum that holds, so that changes reach the checks
  // behind it.
  Decode(Resealed(bytes));
  return 0;
}
