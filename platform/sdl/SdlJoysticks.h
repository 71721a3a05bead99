#pragma once
// The desktop's joysticks and gamepads through SDL2, for DirectInput and the
// multimedia joystick calls (platform/dinput/Joysticks.h). No SDL window and no SDL
// event loop: SDL's joystick state is brought up to date when a device is read or the
// devices are listed, so a pad plugged in is found at the next listing and one pulled
// out fails its reads. While an instance exists it is a joystick provider.
#include <memory>

class TSdlJoysticks {
 public:
  TSdlJoysticks();
  ~TSdlJoysticks();
  TSdlJoysticks(const TSdlJoysticks&) = delete;
  TSdlJoysticks& operator=(const TSdlJoysticks&) = delete;

  // False when SDL's joystick support could not start (the program then has none).
  bool Available() const;

  struct TImpl;

 private:
  std::unique_ptr<TImpl> impl_;
};
