/*
 * Gives the program's joystick layer SDL's joysticks and gamepads without an SDL event loop. A
 * provider lists the pads SDL sees and wraps each in a device object that reads axes, buttons and
 * hats straight from SDL's state. The provider brings that state up to date at each listing, and
 * each device does so at each read. The same object is handed out again for as long as its pad
 * stays attached. On shutdown, every device still held anywhere is closed before SDL's joystick
 * support stops.
 */
#include <vantir/platform/sdl/SdlJoysticks.h>

#include <SDL.h>

#include <algorithm>
#include <vector>

#include <vantir/platform/dinput/Joysticks.h>
#include <vantir/platform/sdl/SdlSubsystem.h>

namespace {

// Gives hundredths of a degree clockwise from up, e.g. SDL_HAT_RIGHTUP is 4500 (45 degrees);
// centred, or any other combination of bits, gives kPovCentred.
int32_t PovOfHat(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kPovCentred;
  }
}

class TSdlJoystickDevice final : public TJoystickDevice {
 public:
  // Counts are clamped to the joystick limits: a negative count from SDL becomes 0, and a larger
  // one is cut to the limit, so the loops in Read stay within them.
  explicit TSdlJoystickDevice(SDL_Joystick* joystick)
      : joystick_(joystick),
        id_(SDL_JoystickInstanceID(joystick)),
        name_(SDL_JoystickName(joystick) ? SDL_JoystickName(joystick) : "Joystick"),
        axes_(std::clamp(SDL_JoystickNumAxes(joystick), 0, kJoystickMaxAxes)),
        buttons_(std::clamp(SDL_JoystickNumButtons(joystick), 0, kJoystickMaxButtons)),
        povs_(std::clamp(SDL_JoystickNumHats(joystick), 0, kJoystickMaxPovs)) {}
  ~TSdlJoystickDevice() override { Close(); }

  std::string Name() const override { return name_; }
  int AxisCount() const override { return axes_; }
  int ButtonCount() const override { return buttons_; }
  int PovCount() const override { return povs_; }
  // Updates SDL's state itself, as no event loop does; false, with reading untouched, once the
  // device is closed or its pad is pulled out.
  bool Read(TJoystickReading& reading) override {
    if (!joystick_) return false;
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(joystick_)) return false;
    for (int a = 0; a < axes_; ++a) reading.Axes[a] = SDL_JoystickGetAxis(joystick_, a);
    for (int b = 0; b < buttons_; ++b) reading.Buttons[b] = SDL_JoystickGetButton(joystick_, b) != 0;
    for (int p = 0; p < povs_; ++p) reading.Povs[p] = PovOfHat(SDL_JoystickGetHat(joystick_, p));
    return true;
  }

  SDL_JoystickID Id() const { return id_; }
  bool Attached() const { return joystick_ && SDL_JoystickGetAttached(joystick_); }
  // Before SDL's joystick support stops; reads fail from then on.
  void Close() {
    if (joystick_) SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
  }

 private:
  SDL_Joystick* joystick_;
  SDL_JoystickID id_;
  std::string name_;
  int axes_, buttons_, povs_;
};

}  // namespace

struct TSdlJoysticks::TImpl final : TJoystickProvider {
  bool available = false;
  std::vector<std::shared_ptr<TSdlJoystickDevice>> attached;
  // Every device handed out, to close them all when SDL stops.
  std::vector<std::weak_ptr<TSdlJoystickDevice>> made;

  // A pad still attached is matched by its instance id and keeps its object, so those already
  // holding it go on reading it. A pad that fails to open is left out and tried again at the next
  // listing. The found devices are added to what devices already holds.
  void Enumerate(std::vector<std::shared_ptr<TJoystickDevice>>& devices) override {
    if (!available) return;
    SDL_JoystickUpdate();  // notices pads plugged in or pulled out
    std::erase_if(attached, [](const auto& d) { return !d->Attached(); });
    std::erase_if(made, [](const auto& d) { return d.expired(); });
    const int count = SDL_NumJoysticks();
    std::vector<std::shared_ptr<TSdlJoystickDevice>> now;
    for (int index = 0; index < count; ++index) {
      const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
      auto known = std::find_if(attached.begin(), attached.end(), [&](const auto& d) { return d->Id() == id; });
      if (known != attached.end()) {
        now.push_back(*known);
        continue;
      }
      if (SDL_Joystick* joystick = SDL_JoystickOpen(index)) {
        auto device = std::make_shared<TSdlJoystickDevice>(joystick);
        made.push_back(device);
        now.push_back(std::move(device));
      }
    }
    attached = now;
    devices.insert(devices.end(), now.begin(), now.end());
  }
};

TSdlJoysticks::TSdlJoysticks() : impl_(std::make_unique<TImpl>()) {
  // Lets SDL report the pads while another window has the focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  impl_->available = StartSdlSubsystem(SDL_INIT_JOYSTICK);
  if (!impl_->available) return;
  // State is read on demand; no events pile up in a queue nobody drains.
  SDL_JoystickEventState(SDL_IGNORE);
  AddJoystickProvider(impl_.get());
}

TSdlJoysticks::~TSdlJoysticks() {
  if (!impl_->available) return;
  RemoveJoystickProvider(impl_.get());
  // Devices still held outside are closed here so they are not used after SDL stops; their reads
  // then return false.
  for (auto& weak : impl_->made)
    if (auto device = weak.lock()) device->Close();
  impl_->attached.clear();
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool TSdlJoysticks::Available() const { return impl_->available; }
