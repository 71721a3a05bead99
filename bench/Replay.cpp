// Handing out a replay's frames as a replayed game asks for them, with the question
// whether the replay is over after each: the time per frame should not grow with the
// number of runs the replay holds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

#include "game/Replay.h"

namespace {

void BM_ReplayFrame(benchmark::State& state) {
  TReplay replay;
  for (int64_t i = 0; i < state.range(0); ++i) replay.AddFrame({static_cast<uint64_t>(i & 1), 300});
  std::optional<TReplayCursor> cursor(std::in_place, replay);
  TFrameInput input;
  for (auto _ : state) {
    if (cursor->Finished()) {
      state.PauseTiming();
      cursor.emplace(replay);
      state.ResumeTiming();
    }
    cursor->Next(input);
    benchmark::DoNotOptimize(cursor->Finished());
  }
}
BENCHMARK(BM_ReplayFrame)->Arg(1000)->Arg(100000)->Arg(1000000);

}  // namespace
