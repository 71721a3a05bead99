/*
 * Provides scripted joysticks that serve as a joystick provider for this object's lifetime. Attach
 * creates a device kept both in devices_, the attached ones Enumerate hands out, and in all_,
 * indexed by handle and never shrinking, so handles outlive detaching. Script calls write straight
 * into the device's reading, which Read copies out whole.
 */
#include <vantir/platform/headless/HeadlessJoysticks.h>

#include <algorithm>
#include <stdexcept>

class THeadlessJoysticks::TDevice final : public TJoystickDevice {
 public:
  TDevice(std::string name, int axes, int buttons, int povs)
      : name_(std::move(name)), axes_(axes), buttons_(buttons), povs_(povs) {}
  std::string Name() const override { return name_; }
  int AxisCount() const override { return axes_; }
  int ButtonCount() const override { return buttons_; }
  int PovCount() const override { return povs_; }
  bool Read(TJoystickReading& reading) override {
    // A detached device stays alive while the program holds its shared pointer, but every read of
    // it then fails.
    if (!attached || failing) return false;
    reading = state;
    return true;
  }
  TJoystickReading state;
  bool attached = true;
  bool failing = false;

 private:
  std::string name_;
  int axes_, buttons_, povs_;
};

THeadlessJoysticks::THeadlessJoysticks() { AddJoystickProvider(this); }

THeadlessJoysticks::~THeadlessJoysticks() {
  // Devices are detached before deregistering, so any the program still holds read as pulled out.
  DetachAll();
  RemoveJoystickProvider(this);
}

int THeadlessJoysticks::Attach(std::string name, int axes, int buttons, int povs) {
  // Counts are clamped to the reading's limits, so the state arrays indexed later stay in bounds;
  // -1 buttons gives 0.
  auto device = std::make_shared<TDevice>(std::move(name), std::clamp(axes, 0, kJoystickMaxAxes),
                                          std::clamp(buttons, 0, kJoystickMaxButtons),
                                          std::clamp(povs, 0, kJoystickMaxPovs));
  devices_.push_back(device);
  all_.push_back(device);
  // Handles are positions in all_: the first attach returns 0 and the next 1, even after detaches.
  return static_cast<int>(all_.size()) - 1;
}

std::shared_ptr<THeadlessJoysticks::TDevice> THeadlessJoysticks::Find(int handle) const {
  // A detached device is still found, so its handle stays valid for the script calls.
  if (handle < 0 || handle >= static_cast<int>(all_.size()))
    throw std::out_of_range("headless joysticks: no such handle");
  return all_[static_cast<size_t>(handle)];
}

void THeadlessJoysticks::MoveAxis(int handle, int axis, int32_t value) {
  auto d = Find(handle);
  if (axis < 0 || axis >= d->AxisCount()) throw std::out_of_range("headless joysticks: no such axis");
  // Out-of-range values saturate: 40000 stores 32767.
  d->state.Axes[axis] = std::clamp(value, -32768, 32767);
}

void THeadlessJoysticks::Press(int handle, int button, bool down) {
  auto d = Find(handle);
  if (button < 0 || button >= d->ButtonCount()) throw std::out_of_range("headless joysticks: no such button");
  d->state.Buttons[button] = down;
}

void THeadlessJoysticks::SetPov(int handle, int pov, int32_t value) {
  auto d = Find(handle);
  if (pov < 0 || pov >= d->PovCount()) throw std::out_of_range("headless joysticks: no such point of view");
  // Any negative value centres the hat; others wrap at a full turn, so 37000 stores 1000.
  d->state.Povs[pov] = value < 0 ? kPovCentred : value % 36000;
}

void THeadlessJoysticks::SetFailing(int handle, bool failing) { Find(handle)->failing = failing; }

void THeadlessJoysticks::Detach(int handle) {
  auto d = Find(handle);
  d->attached = false;
  // The device leaves only the enumerated list; all_ keeps it.
  devices_.erase(std::remove(devices_.begin(), devices_.end(), d), devices_.end());
}

void THeadlessJoysticks::DetachAll() {
  for (auto& d : devices_) d->attached = false;
  devices_.clear();
}

void THeadlessJoysticks::Enumerate(std::vector<std::shared_ptr<TJoystickDevice>>& devices) {
  devices.insert(devices.end(), devices_.begin(), devices_.end());
}
