/*
 * Attach replaces the main window's timer handler with one that times the old handler in wall and
 * thread CPU time. Frames on which DXDraw was not drawable are timed but dropped. For the rest,
 * the two durations, the present time in seconds since the epoch and the timer's frame rate go
 * into parallel vectors. Write reduces these to percentiles, so it belongs after the ticks it
 * should count.
 */
#include "game/program/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>

#include "game/MainForm.h"

namespace {

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // The index is rounded: with 5 values and p 0.99, 0.99*4+0.5 = 4.46 gives index 4, the largest,
  // and p 0.5 gives index 2.
  const size_t i = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(i, values.size() - 1)];
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

void TFrameStats::Attach(TMainForm* form) {
  TDXTimerEvent inner = form->DXTimer->OnTimer;
  // inner is captured by value, so the replaced handler still runs on each tick, and an empty one
  // is skipped.
  form->DXTimer->OnTimer = [this, form, inner](TObject* sender, int32_t lag) {
    const bool presents = form->DXDraw->IsDrawable();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuMs();
    if (inner) inner(sender, lag);
    const double cpu = ThreadCpuMs() - cpuStart;
    const auto end = std::chrono::steady_clock::now();
    if (!presents) return;
    frameMs_.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    frameCpuMs_.push_back(cpu);
    const double realtime =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (firstPresentRealtime_ == 0) firstPresentRealtime_ = realtime;
    presentRealtime_.push_back(realtime);
    framesPerSecond_.push_back(form->DXTimer->FramesPerSecond());
  };
}

bool TFrameStats::Write() const {
  std::ofstream out(fileName_);
  if (!out) return false;
  out.precision(17);
  out << "frames " << frameMs_.size() << "\n";
  out << "frame_ms_median " << Percentile(frameMs_, 0.5) << "\n";
  out << "frame_ms_p99 " << Percentile(frameMs_, 0.99) << "\n";
  out << "frame_ms_max " << Percentile(frameMs_, 1.0) << "\n";
  out << "frame_cpu_ms_median " << Percentile(frameCpuMs_, 0.5) << "\n";
  out << "frame_cpu_ms_p99 " << Percentile(frameCpuMs_, 0.99) << "\n";
  out << "first_present_realtime " << firstPresentRealtime_ << "\n";
  // The timer counts over whole seconds: leave out the first two, still filling up.
  std::vector<double> settled;
  // Entries before index 125 are skipped; with 125 or fewer, settled stays empty and both figures
  // print 0.
  for (size_t i = std::min<size_t>(framesPerSecond_.size(), 125); i < framesPerSecond_.size(); ++i)
    settled.push_back(framesPerSecond_[i]);
  out << "timer_fps_median " << Percentile(settled, 0.5) << "\n";
  out << "timer_fps_min " << Percentile(settled, 0.0) << "\n";
  // Every present, so that a reader can judge the pace over the span it measured.
  out << "present_realtime";
  for (double t : presentRealtime_) out << ' ' << t;
  out << "\n";
  // False also when any earlier write failed, since the stream's state keeps the failure.
  return static_cast<bool>(out);
}
