/*
 * Keeps the process-wide list of joystick providers and gathers their devices on demand.
 * AttachedJoysticks asks each registered provider in turn to append what it has, so the list is
 * rebuilt on every call and nothing is cached. Each new device takes the next serial for its
 * instance GUID.
 */
#include <vantir/platform/dinput/Joysticks.h>

#include <algorithm>

namespace {

std::vector<TJoystickProvider*>& Providers() {
  static std::vector<TJoystickProvider*> providers;
  return providers;
}

uint32_t NextSerial() {
  static uint32_t serial = 0;
  return ++serial;
}

}  // namespace

TJoystickDevice::TJoystickDevice()
    // The product part says "joystick instance"; the serial keeps instances apart.
    : instance_{NextSerial(), 0x4A59, 0x0001, {0x56, 0x41, 0x4E, 0x54, 0x49, 0x52, 0x4A, 0x53}} {}

void AddJoystickProvider(TJoystickProvider* provider) {
  auto& list = Providers();
  // A null or already registered provider is ignored.
  if (provider && std::find(list.begin(), list.end(), provider) == list.end()) list.push_back(provider);
}

void RemoveJoystickProvider(TJoystickProvider* provider) {
  auto& list = Providers();
  list.erase(std::remove(list.begin(), list.end(), provider), list.end());
}

std::vector<std::shared_ptr<TJoystickDevice>> AttachedJoysticks() {
  std::vector<std::shared_ptr<TJoystickDevice>> devices;
  for (TJoystickProvider* provider : Providers()) provider->Enumerate(devices);
  return devices;
}
