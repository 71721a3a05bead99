#pragma once
// The frame timer: paces the game from the application's idle time. It installs
// its idle step in the application's one idle slot and raises OnTimer whenever at
// least Interval milliseconds have passed since the previous frame.
#include <cstdint>
#include <functional>

#include <vantir/framework/Classes.h>
#include <vantir/framework/Forms.h>

using TDXTimerEvent = std::function<void(TObject* Sender, int32_t LagCount)>;

// The frame timer: calls OnTimer from the application's idle time every Interval
// milliseconds.
class TCustomDXTimer : public TComponent {
  VANTIR_CLASS(TCustomDXTimer)
 public:
  explicit TCustomDXTimer(TComponent* owner);
  ~TCustomDXTimer() override;

  bool ActiveOnly() const { return activeOnly_; }
  void SetActiveOnly(bool value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  int32_t Interval() const { return interval_; }
  void SetInterval(int32_t value);
  // Frames over the last window of a second or more; a window begins anew whenever
  // frames resume after a pause, counting only the frames since.
  int32_t FramesPerSecond() const { return framesPerSecond_; }

  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TDXTimerEvent OnTimer;

  void Loaded() override;

 protected:
  virtual void NotifyActivate();
  virtual void NotifyDeactivate();
  virtual void NotifyTimer(int32_t LagCount);

 private:
  void StartRunning();
  void StopRunning();
  void AttachIdle();
  void DetachIdle();
  void IdleStep(TObject* Sender, bool& Done);
  bool ActivationHook(TMessage& Message);

  bool activeOnly_ = true;
  bool enabled_ = true;
  int32_t interval_ = 1000;
  uint32_t lagDivisor_ = 1000;
  int32_t framesPerSecond_ = 0;
  bool running_ = false;
  int32_t windowFrames_ = 0;
  uint32_t lastFrameTime_ = 0;
  uint32_t rateWindowStart_ = 0;
};

// The frame timer with its published properties, as stored forms name it.
class TDXTimer : public TCustomDXTimer {
  VANTIR_CLASS(TDXTimer)
 public:
  using TCustomDXTimer::TCustomDXTimer;
};
