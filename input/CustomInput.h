#pragma once
// Input states and what every input device shares: opening through DirectInput or
// the plain platform calls, the cooperative level, re-acquiring, and reading the
// device's state with one retry after access was lost.
#include <cstdint>

#include <vantir/framework/Classes.h>
#include <vantir/framework/Sets.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/platform/DirectX.h>
#include <vantir/platform/dinput/DInput.h>

VANTIR_EXCEPTION(EDXInputError, Exception);

enum TInputState {
  inUp, inDown, inLeft, inRight,
  inButton1, inButton2, inButton3, inButton4, inButton5, inButton6, inButton7, inButton8,
  inButton9, inButton10, inButton11, inButton12, inButton13, inButton14, inButton15, inButton16,
  inButton17, inButton18, inButton19, inButton20, inButton21, inButton22, inButton23, inButton24,
  inButton25, inButton26, inButton27, inButton28, inButton29, inButton30, inButton31, inButton32,
};
inline constexpr int kInputStateCount = 36;
// Bit n for state n; bits 36 and up stay clear.
using TInputStates = TSet<TInputState>;

// A device's force-feedback effects, kept as the stored form holds them. The software
// DirectInput offers no force feedback, so they never reach the platform.
class TForceFeedbackEffects : public TPersistent {
  VANTIR_CLASS(TForceFeedbackEffects)
 public:
  TBytes StoredEffects;  // the stored tree, verbatim

 protected:
  void DefineProperties(TFiler& filer) override;
};

class TCustomDXInput;

// An input device: polled once a frame into a set of input states.
class TCustomInput : public TPersistent {
  VANTIR_CLASS(TCustomInput)
 public:
  // Registers with the owner's device list.
  explicit TCustomInput(TCustomDXInput* owner);
  ~TCustomInput() override;
  TCustomInput(const TCustomInput&) = delete;
  TCustomInput& operator=(const TCustomInput&) = delete;

  bool BindInputStates = true;
  TForceFeedbackEffects* Effects() const { return effects_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool ForceFeedback() const { return forceFeedback_; }
  void SetForceFeedback(bool value);

  bool Opened() const { return opened_; }
  int32_t DeviceButtons() const { return deviceButtons_; }
  bool ForceFeedbackCapable() const { return forceFeedbackCapable_; }
  IDirectInputDeviceA* Device() const { return device_; }
  IDirectInputDevice2A* Device2() const { return device2_; }
  TCustomDXInput* Owner() const { return owner_; }
  // What this device produced at its last poll.
  TInputStates States;

  virtual void CloseDevice();
  virtual void OpenDevice();
  virtual DWORD CooperationFlags();
  virtual void PollDevice() = 0;

  void ApplyCooperation(HWND window);
  void Reacquire();
  // Fills buffer with the device's state; false (and zeros) when there is no device or
  // the read failed after one re-acquire.
  bool ReadDeviceState(DWORD size, void* buffer);

 protected:
  TPersistent* GetOwner() override;
  void SetEnabledQuietly(bool value) { enabled_ = value; }
  // Nothing is read while ActiveOnly holds and the owning form is not in front.
  bool ShutOut() const;

  IDirectInputDeviceA* device_ = nullptr;
  IDirectInputDevice2A* device2_ = nullptr;
  int32_t deviceButtons_ = 0;
  bool forceFeedbackCapable_ = false;
  bool opened_ = false;

 private:
  TCustomDXInput* owner_;
  TForceFeedbackEffects* effects_;
  bool enabled_ = true;
  bool forceFeedback_ = false;
};
