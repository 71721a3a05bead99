#pragma once
// The browser's gamepads (Gamepad API) as joysticks of the platform: DirectInput and
// joyGetPosEx see them as they see the desktop's pads. Registered while it exists.
#include <memory>

class TWebGamepads {
 public:
  TWebGamepads();
  ~TWebGamepads();
  TWebGamepads(const TWebGamepads&) = delete;
  TWebGamepads& operator=(const TWebGamepads&) = delete;

  struct TImpl;

 private:
  std::unique_ptr<TImpl> impl_;
};
