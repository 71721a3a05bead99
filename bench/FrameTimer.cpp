// The frame timer on the real desktop: Interval 16 and a frame handler that does
// nothing. Reports the frames per second the timer itself measures (62.5 is the
// ceiling: a frame every 16 ms) and the share of one core the process takes; and what
// a sleep of a frame's length alone costs in processor time.
// Needs a display (bench/run starts Xvfb when there is none).
#include <benchmark/benchmark.h>
#include <time.h>

#include <memory>

#include <vantir/components/DXTimer.h>
#include <vantir/framework/Forms.h>
#include <vantir/platform/base/SystemClock.h>
#include <vantir/platform/windows/Host.h>
#include <vantir/platform/qt/QtHost.h>

namespace {

double Seconds(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_FrameTimerInterval16(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "bench_FrameTimer";
  static char* argv[] = {name, nullptr};
  static TQtHost host(argc, argv);
  SetHost(&host);
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetCaption("Vantir");
  form->SetClientWidth(320);
  form->SetClientHeight(480);
  form->Show();

  int64_t frames = 0;
  auto* timer = new TDXTimer(nullptr);
  timer->SetActiveOnly(false);
  timer->SetInterval(16);
  timer->OnTimer = [&](TObject*, int32_t) { ++frames; };
  timer->Loaded();  // enabled by default: starts now

  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double c0 = Seconds(CLOCK_PROCESS_CPUTIME_ID), w0 = Seconds(CLOCK_MONOTONIC);
    while (Seconds(CLOCK_MONOTONIC) - w0 < 3.0) Application->HandleMessage();
    cpu += Seconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
    wall += Seconds(CLOCK_MONOTONIC) - w0;
  }
  state.counters["timer_fps"] = timer->FramesPerSecond();
  state.counters["frames_per_s"] = static_cast<double>(frames) / wall;
  state.counters["cpu_share_%"] = 100.0 * cpu / wall;
  delete timer;
  form.reset();
  Application->ProcessMessages();
  SetHost(nullptr);
}
BENCHMARK(BM_FrameTimerInterval16)->UseRealTime()->Iterations(1)->Unit(benchmark::kSecond);

// What one sleep of a frame's length costs the sleeping thread in processor time, with
// nothing else done: going to sleep and waking up. Every frame of a running game waits
// once for the next blank, so no frame costs less than this; on a virtual machine it
// can be tens of microseconds.
void BM_SleepOneFrame(benchmark::State& state) {
  double cpu = 0;
  int64_t sleeps = 0;
  for (auto _ : state) {
    const double c0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
    SystemSleep(16);
    cpu += Seconds(CLOCK_THREAD_CPUTIME_ID) - c0;
    ++sleeps;
  }
  state.counters["cpu_us_per_sleep"] = 1e6 * cpu / static_cast<double>(sleeps);
}
BENCHMARK(BM_SleepOneFrame)->UseRealTime()->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
