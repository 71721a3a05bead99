#pragma once
// The joystick device: through DirectInput (the platform applies dead zones and
// ranges) or, without it, the multimedia joystick calls with the dead zone and range
// applied here by MapAxis. X and Y give the direction states, buttons 1 to 32 the
// button states.
#include <array>
#include <cstdint>

#include <vantir/input/CustomInput.h>
#include <vantir/platform/dinput/MMJoystick.h>

// A multimedia position (minimum to maximum) as a signed value: 0 inside the dead
// zone (percent of half the span), else scaled to +-range. The centre is taken as half
// the span from 0.
int32_t MapAxis(int32_t position, int32_t maximum, int32_t minimum, int32_t deadZone, int32_t range);

// A joystick or gamepad as an input device: its stick as directions, its buttons as
// inButton1 ...
class TJoystick : public TCustomInput {
  VANTIR_CLASS(TJoystick)
 public:
  // Dead-zone and range tables, by byte offset of the axis in StickState.
  static constexpr int kTableSize = 272;

  explicit TJoystick(TCustomDXInput* owner);
  ~TJoystick() override;

  bool AutoCenter() const { return autoCenter_; }
  void SetAutoCenter(bool value);
  int32_t ID() const { return id_; }
  void SetID(int32_t value);
  // Entries outside 0 to 270 read as 0 and are not set.
  int32_t DeadZone(int32_t index) const;
  void SetDeadZone(int32_t index, int32_t value);
  int32_t Range(int32_t index) const;
  void SetRange(int32_t index, int32_t value);
  int32_t DeadZoneX() const { return DeadZone(0); }
  int32_t DeadZoneY() const { return DeadZone(4); }
  int32_t DeadZoneZ() const { return DeadZone(8); }
  void SetDeadZoneX(int32_t v) { SetDeadZone(0, v); }
  void SetDeadZoneY(int32_t v) { SetDeadZone(4, v); }
  void SetDeadZoneZ(int32_t v) { SetDeadZone(8, v); }
  int32_t RangeX() const { return Range(0); }
  int32_t RangeY() const { return Range(4); }
  int32_t RangeZ() const { return Range(8); }
  void SetRangeX(int32_t v) { SetRange(0, v); }
  void SetRangeY(int32_t v) { SetRange(4, v); }
  void SetRangeZ(int32_t v) { SetRange(8, v); }

  // The last reading.
  DIJOYSTATE2 StickState;
  int32_t SystemJoystickNumber() const { return systemJoystickNumber_; }
  const JOYCAPSA& JoyCaps() const { return joyCaps_; }

  void CloseDevice() override;
  void OpenDevice() override;
  DWORD CooperationFlags() override;
  void PollDevice() override;

 private:
  void OpenThroughDirectInput(IDirectInputA* directInput);
  void OpenThroughMultimedia();
  void PollMultimedia();

  bool autoCenter_ = true;
  int32_t id_ = 0;
  std::array<int32_t, kTableSize> deadZones_{};
  std::array<int32_t, kTableSize> ranges_{};
  int32_t systemJoystickNumber_ = -1;
  JOYCAPSA joyCaps_;
  // The search for the ID-th attached joystick.
  int32_t enumCount_ = 0;
  bool enumFound_ = false;
  GUID enumFoundInstance_;
  // The data format built from the device's own objects.
  std::array<GUID, 256> formatGuids_{};
  std::array<DIOBJECTDATAFORMAT, 256> formatObjects_{};
  DWORD formatCount_ = 0;
};
