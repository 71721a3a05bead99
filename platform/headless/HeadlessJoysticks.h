#pragma once
// Scripted joysticks for tests: attach one, move its axes, press its buttons, turn its
// point of view, make it fail for a while, detach it. Joysticks are read when polled,
// so a script step takes effect at once (no event processing in between).
#include <memory>
#include <string>
#include <vector>

#include <vantir/platform/dinput/Joysticks.h>

class THeadlessJoysticks : public TJoystickProvider {
 public:
  THeadlessJoysticks();
  ~THeadlessJoysticks() override;
  THeadlessJoysticks(const THeadlessJoysticks&) = delete;
  THeadlessJoysticks& operator=(const THeadlessJoysticks&) = delete;

  // A new device, attached after the others; returns its handle for the calls below.
  int Attach(std::string name = "Test Pad", int axes = 3, int buttons = 12, int povs = 1);
  // axis: 0 X, 1 Y, 2 Z, ... ; value -32768 to 32767, 0 at rest.
  void MoveAxis(int handle, int axis, int32_t value);
  void Press(int handle, int button, bool down = true);
  void Release(int handle, int button) { Press(handle, button, false); }
  void SetPov(int handle, int pov, int32_t hundredthsOfDegree);  // kPovCentred: centred
  // Reads fail while failing is true; the device stays attached.
  void SetFailing(int handle, bool failing);
  // Pulled out: no longer enumerated, and reads fail from now on.
  void Detach(int handle);
  // Every device detached.
  void DetachAll();

  void Enumerate(std::vector<std::shared_ptr<TJoystickDevice>>& devices) override;

  class TDevice;

 private:
  std::shared_ptr<TDevice> Find(int handle) const;
  std::vector<std::shared_ptr<TDevice>> devices_;  // attached, in order
  std::vector<std::shared_ptr<TDevice>> all_;      // by handle
};
