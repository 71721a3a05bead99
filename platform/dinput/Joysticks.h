#pragma once
// The machine's joysticks, as the hosts supply them: a provider lists the devices
// attached now (the desktop's gamepads, or the headless host's scripted ones), and a
// device is read when someone polls it. DirectInput and the multimedia joystick
// calls both stand on this list. User-interface thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vantir/platform/base/WinTypes.h>

inline constexpr int kJoystickMaxAxes = 8;  // X, Y, Z, Rx, Ry, Rz, two sliders
inline constexpr int kJoystickMaxButtons = 128;
inline constexpr int kJoystickMaxPovs = 4;
inline constexpr int32_t kPovCentred = -1;

// One reading in the device's own terms: axes -32768 to 32767 with 0 at rest, button
// flags, points of view in hundredths of a degree clockwise from ahead or kPovCentred.
struct TJoystickReading {
  int32_t Axes[kJoystickMaxAxes] = {};
  bool Buttons[kJoystickMaxButtons] = {};
  int32_t Povs[kJoystickMaxPovs] = {kPovCentred, kPovCentred, kPovCentred, kPovCentred};
};

class TJoystickDevice {
 public:
  TJoystickDevice();
  virtual ~TJoystickDevice() = default;
  TJoystickDevice(const TJoystickDevice&) = delete;
  TJoystickDevice& operator=(const TJoystickDevice&) = delete;

  virtual std::string Name() const = 0;
  virtual int AxisCount() const = 0;    // up to kJoystickMaxAxes
  virtual int ButtonCount() const = 0;  // up to kJoystickMaxButtons
  virtual int PovCount() const = 0;     // up to kJoystickMaxPovs
  // Fresh values; false (and the reading untouched) when the device is gone or failed.
  // Must not allocate: it runs every frame.
  virtual bool Read(TJoystickReading& reading) = 0;

  // Unique for the process's lifetime: a pad plugged in again is a new device.
  const GUID& Instance() const { return instance_; }

 private:
  GUID instance_;
};

class TJoystickProvider {
 public:
  virtual ~TJoystickProvider() = default;
  // Appends the devices attached now, in a stable order.
  virtual void Enumerate(std::vector<std::shared_ptr<TJoystickDevice>>& devices) = 0;
};

// Providers register while they exist (not owned).
void AddJoystickProvider(TJoystickProvider* provider);
void RemoveJoystickProvider(TJoystickProvider* provider);
// Every provider's attached devices, providers in registration order.
std::vector<std::shared_ptr<TJoystickDevice>> AttachedJoysticks();
