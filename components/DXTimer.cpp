#include <vantir/components/DXTimer.h>

#include <algorithm>
#include <cstdint>
#include <cmath>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/platform/windows/MMSystem.h>

VANTIR_DEFINE_CLASS(TCustomDXTimer, TComponent, [](auto&) {})
VANTIR_DEFINE_CLASS(TDXTimer, TCustomDXTimer, [](auto& c) {
  c.Property("ActiveOnly", &TDXTimer::ActiveOnly, &TDXTimer::SetActiveOnly);
  c.Property("Enabled", &TDXTimer::Enabled, &TDXTimer::SetEnabled);
  c.Property("Interval", &TDXTimer::Interval, &TDXTimer::SetInterval);
  c.Property("OnActivate", &TDXTimer::OnActivate);
  c.Property("OnDeactivate", &TDXTimer::OnDeactivate);
  c.Property("OnTimer", &TDXTimer::OnTimer);
})

TCustomDXTimer::TCustomDXTimer(TComponent* owner) : TComponent(owner) {
  SetInterval(1000);
  Application->HookMainWindow(this, [this](TMessage& m) { return ActivationHook(m); });
}

TCustomDXTimer::~TCustomDXTimer() {
  StopRunning();
  Application->UnhookMainWindow(this);
}

void TCustomDXTimer::Loaded() {
  TComponent::Loaded();
  if (!IsDesigning() && enabled_) StartRunning();
}

void TCustomDXTimer::SetActiveOnly(bool value) {
  if (value == activeOnly_) return;
  activeOnly_ = value;
  if (activeOnly_ && running_ && !Application->Active()) DetachIdle();
}

void TCustomDXTimer::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  if (IsLoading()) return;  // the end of loading acts on it
  if (enabled_)
    StartRunning();
  else
    StopRunning();
}

void TCustomDXTimer::SetInterval(int32_t value) {
  if (value == interval_) return;
  interval_ = std::max(value, 0);
  lagDivisor_ = static_cast<uint32_t>(std::max(value, 1));
}

void TCustomDXTimer::NotifyActivate() {
  if (OnActivate) OnActivate(this);
}

void TCustomDXTimer::NotifyDeactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomDXTimer::NotifyTimer(int32_t LagCount) {
  if (OnTimer) OnTimer(this, LagCount);
}

void TCustomDXTimer::StartRunning() {
  StopRunning();
  if (!activeOnly_ || Application->Active()) AttachIdle();
  running_ = true;
}

void TCustomDXTimer::StopRunning() {
  if (!running_) return;
  DetachIdle();
  running_ = false;
}

void TCustomDXTimer::AttachIdle() {
  lastFrameTime_ = timeGetTime();
  // A new rate window, with none of the frames made before the pause: they would
  // count as made in it.
  rateWindowStart_ = timeGetTime();
  windowFrames_ = 0;
  Application->OnIdle = [this](TObject* Sender, bool& Done) { IdleStep(Sender, Done); };
}

void TCustomDXTimer::DetachIdle() { Application->OnIdle = nullptr; }

void TCustomDXTimer::IdleStep(TObject*, bool& Done) {
  Done = false;
  const uint32_t now = timeGetTime();
  const uint32_t elapsed = now - lastFrameTime_;
  if (elapsed < static_cast<uint32_t>(interval_)) {
    Application->IdleUntil(lastFrameTime_ + static_cast<uint32_t>(interval_));
    return;
  }
  lastFrameTime_ = now;
  // Late frames are not made up: the next interval counts from now.
  // 2^31 ms or more since the last frame (with a divisor of 1) would not fit the
  // signed count; the handler gets the largest count instead of a negative one.
  const int32_t lagCount = static_cast<int32_t>(std::clamp<uint32_t>(
      elapsed / static_cast<uint32_t>(lagDivisor_), 1, static_cast<uint32_t>(INT32_MAX)));
  ++windowFrames_;
  // The window's length as a distance on the wrapping tick: read as a signed value, a
  // frame 2^31 ms or more after the window began would make it negative and keep the
  // window open for another 2^31 ms.
  const uint32_t window = std::max<uint32_t>(now - rateWindowStart_, 1);
  if (window >= 1000) {
    framesPerSecond_ = static_cast<int32_t>(
        std::nearbyint(static_cast<double>(windowFrames_) * 1000.0 / window));
    windowFrames_ = 0;
    rateWindowStart_ = now;
  }
  Application->IdleUntil(now + static_cast<uint32_t>(interval_));
  NotifyTimer(lagCount);
}

bool TCustomDXTimer::ActivationHook(TMessage& Message) {
  if (Message.Msg == CM_ACTIVATE) {
    NotifyActivate();
    if (running_ && activeOnly_) AttachIdle();
  } else if (Message.Msg == CM_DEACTIVATE) {
    NotifyDeactivate();
    if (running_ && activeOnly_) DetachIdle();
  }
  return false;
}
