// The message loop while the idle handler keeps asking to be called (the frame timer
// attached): how much of a core it takes. The loop may only yield until the next
// millisecond tick, so the figure is the cost of about a thousand idle passes a
// second. Reported as cpu_share (per cent of one core) over wall-clock time, on the
// real clock without a desktop and, with a display, on the Qt desktop host.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdlib>
#include <memory>

#include <vantir/framework/Forms.h>
#include <vantir/platform/windows/Host.h>
#include <vantir/platform/base/SystemClock.h>
#ifdef VANTIR_BENCH_QT
#include <vantir/platform/qt/QtHost.h>
#endif

namespace {

// The real clock without a desktop: nothing native arrives.
class TClockHost : public THost {
 public:
  uint32_t TickCount() override { return SystemTickCount(); }
  void Sleep(uint32_t ms) override { SystemSleep(ms); }
  void YieldUntilNextTick() override { SystemYieldUntilNextTick(); }
};

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A main form shown, the idle handler installed, and the loop run for a tenth of a
// second per iteration.
void MeasureLoop(benchmark::State& state, THost& host) {
  SetHost(&host);
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->Show();
  int64_t calls = 0;
  Application->OnIdle = [&](TObject*, bool& done) {
    ++calls;
    done = false;
  };
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double c0 = CpuSeconds(), w0 = WallSeconds();
    while (WallSeconds() - w0 < 0.1) Application->HandleMessage();
    cpu += CpuSeconds() - c0;
    wall += WallSeconds() - w0;
  }
  Application->OnIdle = nullptr;
  delete form;
  Application->ProcessMessages();
  SetHost(nullptr);
  state.counters["cpu_share_%"] = 100.0 * cpu / wall;
  state.counters["idle_calls_per_s"] = static_cast<double>(calls) / wall;
}

void BM_IdleLoop_NoDesktop(benchmark::State& state) {
  TClockHost host;
  MeasureLoop(state, host);
}
BENCHMARK(BM_IdleLoop_NoDesktop)->UseRealTime()->Iterations(20);

#ifdef VANTIR_BENCH_QT
void BM_IdleLoop_QtDesktop(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  static int argc = 1;
  static char name[] = "bench_MessageLoop";
  static char* argv[] = {name, nullptr};
  static TQtHost host(argc, argv);
  MeasureLoop(state, host);
}
BENCHMARK(BM_IdleLoop_QtDesktop)->UseRealTime()->Iterations(20);
#endif

}  // namespace
