// What the software DirectInput's devices read: the host's keys by scan code, the
// mouse's movement and buttons, and the joysticks.
#include <algorithm>
#include <array>
#include <cstdio>

#include <vantir/platform/windows/Keyboard.h>
#include <vantir/platform/dinput/Devices.h>
#include <vantir/platform/dinput/Mouse.h>

namespace dinput {

namespace {

// Subtypes, shifted into the second byte of DevType's value, beside the DIDEVTYPE_* kind.
constexpr DWORD kKeyboardPcEnhanced = 4 << 8;
constexpr DWORD kMouseUnknown = 1 << 8;
constexpr DWORD kJoystickGamepad = 5 << 8;

// Keeps the address of type, so the GUID must outlive the object. Every caller here passes a GUID
// with static storage.
TDeviceObject MakeObject(const GUID& type, DWORD offset, DWORD kind, DWORD instance, std::string name) {
  TDeviceObject o;
  o.Type = &type;
  o.NativeOffset = offset;
  o.TypeFlags = kind | DIDFT_MAKEINSTANCE(instance);
  o.Name = std::move(name);
  return o;
}

// The keys of the usual enhanced keyboard, by scan code (extended keys at + 0x80).
class TKeyboardSource final : public TSource {
 public:
  // Scan codes 0x01 to 0x58 except 0x54 to 0x56, then the listed extended codes. Each object's
  // offset and instance are its scan code, so Read can index keys_ directly.
  TKeyboardSource() {
    static constexpr BYTE extended[] = {0x9C, 0x9D, 0xB5, 0xB7, 0xB8, 0xC5, 0xC7, 0xC8, 0xC9, 0xCB,
                                        0xCD, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xDB, 0xDC, 0xDD};
    auto add = [this](DWORD code) {
      char name[16];
      std::snprintf(name, sizeof name, "Key %02X", static_cast<unsigned>(code));
      Objects.push_back(MakeObject(GUID_Key, code, DIDFT_PSHBUTTON, code, name));
    };
    for (DWORD code = 0x01; code <= 0x58; ++code)
      if (code < 0x54 || code > 0x56) add(code);
    for (BYTE code : extended) add(code);
  }
  DWORD DevType() const override { return DIDEVTYPE_KEYBOARD | kKeyboardPcEnhanced; }
  GUID Instance() const override { return GUID_SysKeyboard; }
  GUID Product() const override { return GUID_SysKeyboard; }
  std::string Name() const override { return "Keyboard"; }
  const void* Physical() const override { return &GUID_SysKeyboard; }
  // The high bit of a scan code's byte means down. values is filled by object index, so it must
  // hold at least Objects.size() entries.
  bool Read(std::vector<int64_t>& values) override {
    GetScanCodeState(keys_);
    for (size_t i = 0; i < Objects.size(); ++i) values[i] = (keys_[Objects[i].NativeOffset] & 0x80) ? 1 : 0;
    return true;
  }

 private:
  std::array<BYTE, 256> keys_{};
};

class TMouseSource final : public TSource {
 public:
  // The axes are relative: Read returns running totals since start, and the device derives
  // movement from the difference between states. Instances run 0 to 6 across axes and buttons.
  TMouseSource() {
    Objects.push_back(MakeObject(GUID_XAxis, 0, DIDFT_RELAXIS, 0, "X Axis"));
    Objects.push_back(MakeObject(GUID_YAxis, 4, DIDFT_RELAXIS, 1, "Y Axis"));
    Objects.push_back(MakeObject(GUID_ZAxis, 8, DIDFT_RELAXIS, 2, "Wheel"));
    for (DWORD b = 0; b < kMouseButtons; ++b) {
      char name[16];
      std::snprintf(name, sizeof name, "Button %u", static_cast<unsigned>(b));
      Objects.push_back(MakeObject(GUID_Button, 12 + b, DIDFT_PSHBUTTON, 3 + b, name));
    }
  }
  DWORD DevType() const override { return DIDEVTYPE_MOUSE | kMouseUnknown; }
  GUID Instance() const override { return GUID_SysMouse; }
  GUID Product() const override { return GUID_SysMouse; }
  std::string Name() const override { return "Mouse"; }
  const void* Physical() const override { return &GUID_SysMouse; }
  // Object order fixes the slots: 0 to 2 are X, Y and wheel, 3 to 6 are the buttons.
  bool Read(std::vector<int64_t>& values) override {
    const TMouseTotals& t = MouseTotals();
    values[0] = t.X;
    values[1] = t.Y;
    values[2] = t.Wheel;
    for (int b = 0; b < kMouseButtons; ++b) values[3 + static_cast<size_t>(b)] = t.Buttons[b] ? 1 : 0;
    return true;
  }
};

class TJoystickSource final : public TSource {
 public:
  explicit TJoystickSource(std::shared_ptr<TJoystickDevice> device) : device_(std::move(device)) {
    static const GUID* const axisTypes[kJoystickMaxAxes] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,
                                                            &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis,
                                                            &GUID_Slider, &GUID_Slider};
    static const char* const axisNames[kJoystickMaxAxes] = {"X Axis",     "Y Axis",     "Z Axis",
                                                            "X Rotation", "Y Rotation", "Z Rotation",
                                                            "Slider",     "Slider"};
    // Counts are capped at the reading's array sizes so that Read never indexes past them. Objects
    // go axes, hats, buttons, and Read relies on that order.
    const int axes = std::min(device_->AxisCount(), kJoystickMaxAxes);
    const int povs = std::min(device_->PovCount(), kJoystickMaxPovs);
    const int buttons = std::min(device_->ButtonCount(), kJoystickMaxButtons);
    DWORD instance = 0;
    for (int a = 0; a < axes; ++a)
      Objects.push_back(MakeObject(*axisTypes[a], static_cast<DWORD>(a) * 4, DIDFT_ABSAXIS, instance++, axisNames[a]));
    for (int p = 0; p < povs; ++p)
      Objects.push_back(MakeObject(GUID_POV, 32 + static_cast<DWORD>(p) * 4, DIDFT_POV, static_cast<DWORD>(p), "Hat"));
    for (int b = 0; b < buttons; ++b) {
      char name[24];
      std::snprintf(name, sizeof name, "Button %d", b + 1);
      Objects.push_back(MakeObject(GUID_Button, 48 + static_cast<DWORD>(b), DIDFT_PSHBUTTON, static_cast<DWORD>(b), name));
    }
    axes_ = static_cast<size_t>(axes);
    povs_ = static_cast<size_t>(povs);
  }
  DWORD DevType() const override { return DIDEVTYPE_JOYSTICK | kJoystickGamepad; }
  GUID Instance() const override { return device_->Instance(); }
  GUID Product() const override { return GUID_Joystick; }
  std::string Name() const override { return device_->Name(); }
  bool Polled() const override { return true; }
  const void* Physical() const override { return device_.get(); }
  // Membership is checked by pointer, so a replugged pad, being a new device, leaves this source
  // detached. Builds the attached list on every call.
  bool Attached() const override {
    for (const auto& d : AttachedJoysticks())
      if (d == device_) return true;
    return false;
  }
  // On failure, values keeps its old contents. For example, with 6 axes and 1 hat, slot 6 is the
  // hat and slot 7 is button 0.
  bool Read(std::vector<int64_t>& values) override {
    if (!device_->Read(reading_)) return false;
    for (size_t i = 0; i < Objects.size(); ++i) {
      if (i < axes_) values[i] = reading_.Axes[i];
      else if (i < axes_ + povs_) values[i] = reading_.Povs[i - axes_];
      else values[i] = reading_.Buttons[i - axes_ - povs_] ? 1 : 0;
    }
    return true;
  }

 private:
  std::shared_ptr<TJoystickDevice> device_;
  TJoystickReading reading_;
  // The capped counts fixed at construction, which split the value slots among axes, hats and
  // buttons.
  size_t axes_ = 0;
  size_t povs_ = 0;
};

}  // namespace

std::unique_ptr<TSource> MakeKeyboardSource() { return std::make_unique<TKeyboardSource>(); }
std::unique_ptr<TSource> MakeMouseSource() { return std::make_unique<TMouseSource>(); }
std::unique_ptr<TSource> MakeJoystickSource(std::shared_ptr<TJoystickDevice> device) {
  return std::make_unique<TJoystickSource>(std::move(device));
}

}  // namespace dinput
