#include "game/program/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <fstream>

#include "game/MainForm.h"

namespace {

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t i = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(i, values.size() - 1)];
}

}  // namespace

void TFrameStats::Attach(TMainForm* form) {
  TDXTimerEvent inner = form->DXTimer->OnTimer;
  form->DXTimer->OnTimer = [this, form, inner](TObject* sender, int32_t lag) {
    const bool presents = form->DXDraw->IsDrawable();
    const auto start = std::chrono::steady_clock::now();
    if (inner) inner(sender, lag);
    const auto end = std::chrono::steady_clock::now();
    if (!presents) return;
    frameMs_.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    if (firstPresentRealtime_ == 0)
      firstPresentRealtime_ = std::chrono::duration<double>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
    const int32_t fps = form->DXTimer->FramesPerSecond();
    if (fps != lastFramesPerSecond_) {
      framesPerSecond_.push_back(fps);
      lastFramesPerSecond_ = fps;
    }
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
  out << "first_present_realtime " << firstPresentRealtime_ << "\n";
  out << "timer_fps";
  for (int32_t f : framesPerSecond_) out << " " << f;
  out << "\n";
  return static_cast<bool>(out);
}
