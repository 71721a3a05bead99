/*
 * Presents the browser's pads as joystick devices. On each Enumerate the provider probes every
 * slot with vh_pad_read. It keeps the existing device while the same nonzero connection value
 * stays in that slot, and makes a new device otherwise. A device reads its slot again on each Read
 * and fails once the slot reports another connection value. The constructor starts the page's
 * listening, registers the provider and becomes the instance that page callbacks reach.
 */
#include <vantir/platform/web/WebGamepads.h>

#include <algorithm>
#include <string>
#include <vector>

#include <vantir/platform/dinput/Joysticks.h>
#include <vantir/platform/web/WebBridge.h>

namespace {

// Buffer that vh_pad_read fills; counts holds the axis, button and pov counts, in that order.
struct TPadState {
  int32_t axes[kJoystickMaxAxes];
  int32_t buttons[kJoystickMaxButtons];
  int32_t povs[kJoystickMaxPovs];
  int32_t counts[3];
  char name[128];
};

class TWebPad final : public TJoystickDevice {
 public:
  // Counts are fixed when the pad is made and clamped to the array sizes, so the loops in Read
  // never index past them.
  TWebPad(int slot, int32_t connection, const TPadState& s)
      : slot_(slot),
        connection_(connection),
        name_(s.name),
        axes_(std::clamp(s.counts[0], 0, kJoystickMaxAxes)),
        buttons_(std::clamp(s.counts[1], 0, kJoystickMaxButtons)),
        povs_(std::clamp(s.counts[2], 0, kJoystickMaxPovs)) {}

  std::string Name() const override { return name_; }
  int AxisCount() const override { return axes_; }
  int ButtonCount() const override { return buttons_; }
  int PovCount() const override { return povs_; }
  // vh_pad_read returns the slot's connection value, so a mismatch here also catches a slot that
  // was emptied and refilled.
  bool Read(TJoystickReading& reading) override {
    if (vh_pad_read(slot_, state_.axes, state_.buttons, state_.povs, state_.counts, state_.name,
                    sizeof state_.name) != connection_)
      return false;  // pulled out, or another pad in its slot
    for (int a = 0; a < axes_; ++a) reading.Axes[a] = state_.axes[a];
    for (int b = 0; b < buttons_; ++b) reading.Buttons[b] = state_.buttons[b] != 0;
    for (int p = 0; p < povs_; ++p) reading.Povs[p] = state_.povs[p];
    return true;
  }

  int Slot() const { return slot_; }
  int32_t Connection() const { return connection_; }

 private:
  int slot_;
  int32_t connection_;
  std::string name_;
  int axes_, buttons_, povs_;
  // A buffer of its own, apart from the provider's probe, so reading one pad never overwrites
  // another's data.
  TPadState state_{};
};

}  // namespace

struct TWebGamepads::TImpl final : TJoystickProvider {
  std::vector<std::shared_ptr<TWebPad>> attached;
  TPadState probe{};

  void Enumerate(std::vector<std::shared_ptr<TJoystickDevice>>& devices) override {
    std::vector<std::shared_ptr<TWebPad>> now;
    const int slots = vh_pad_slots();
    for (int slot = 0; slot < slots; ++slot) {
      const int32_t connection = vh_pad_read(slot, probe.axes, probe.buttons, probe.povs, probe.counts,
                                             probe.name, sizeof probe.name);
      // A zero connection value marks an empty slot.
      if (!connection) continue;
      auto known = std::find_if(attached.begin(), attached.end(), [&](const auto& p) {
        return p->Slot() == slot && p->Connection() == connection;
      });
      // Reusing the known object keeps the same shared_ptr for a pad that stayed, so holders keep
      // a valid device.
      now.push_back(known != attached.end() ? *known : std::make_shared<TWebPad>(slot, connection, probe));
    }
    // Pads no longer seen are dropped here.
    attached = now;
    devices.insert(devices.end(), now.begin(), now.end());
  }
};

namespace {
TWebGamepads* registeredPads = nullptr;
}  // namespace

TWebGamepads::TWebGamepads() : impl_(std::make_unique<TImpl>()) {
  vh_pads_listen();
  AddJoystickProvider(impl_.get());
  // The instance made last receives the callbacks; the destructor clears this only if it still
  // points to itself.
  registeredPads = this;
}

TWebGamepads::~TWebGamepads() {
  RemoveJoystickProvider(impl_.get());
  if (registeredPads == this) registeredPads = nullptr;
}

void WebGamepadsChanged() {
  if (registeredPads && registeredPads->OnChange) registeredPads->OnChange();
}

void WebGamepadStartButton(int button) {
  if (registeredPads && registeredPads->OnStartButton) registeredPads->OnStartButton(button);
}
