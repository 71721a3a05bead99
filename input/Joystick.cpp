/*
 * Reads one joystick, picked by ID among those present, either through DirectInput or, when that
 * yields no device, through the multimedia joystick calls. Dead zones and ranges live in tables
 * indexed by an axis's offset in DIJOYSTATE2 (0, 4 and 8 for X, Y and Z). Setting one stores it
 * and, with a device open, passes it to the device; opening the device re-applies every entry.
 * PollDevice fills StickState from whichever path is open and turns its buttons and the X and Y
 * signs into input states.
 */
#include <vantir/input/Joystick.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Consts.h>
#include <vantir/input/CustomDXInput.h>
#include <vantir/platform/gdi/WinGdi.h>

VANTIR_DEFINE_CLASS(TJoystick, TCustomInput, [](auto& c) {
  // Stored forms name these properties; dead zones and ranges are offered per axis.
  c.Property("AutoCenter", &TJoystick::AutoCenter, &TJoystick::SetAutoCenter);
  c.Property("DeadZoneX", &TJoystick::DeadZoneX, &TJoystick::SetDeadZoneX);
  c.Property("DeadZoneY", &TJoystick::DeadZoneY, &TJoystick::SetDeadZoneY);
  c.Property("DeadZoneZ", &TJoystick::DeadZoneZ, &TJoystick::SetDeadZoneZ);
  c.Property("ID", &TJoystick::ID, &TJoystick::SetID);
  c.Property("RangeX", &TJoystick::RangeX, &TJoystick::SetRangeX);
  c.Property("RangeY", &TJoystick::RangeY, &TJoystick::SetRangeY);
  c.Property("RangeZ", &TJoystick::RangeZ, &TJoystick::SetRangeZ);
})

namespace {

constexpr DWORD kJoyPosFlags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNZ | JOY_RETURNPOV | JOY_RETURNBUTTONS |
                               JOY_RETURNCENTERED;  // 0x4C7

}  // namespace

// Centres the raw position on half the span, cuts the dead zone off both sides and scales what is
// left to plus or minus range. With maximum 65535, minimum 0, dead zone 50 and range 1000, half is
// 32767, the cut 16383 and the span 16384. Position 65535 then gives v 32768, moved 16385 and
// 1000, position 0 gives -1000, and any position within 16383 of 32767 gives 0.
int32_t MapAxis(int32_t position, int32_t maximum, int32_t minimum, int32_t deadZone, int32_t range) {
  const int32_t half = static_cast<int32_t>((static_cast<int64_t>(maximum) - minimum) / 2);
  const int64_t v = static_cast<int64_t>(position) - half;
  const int32_t d = static_cast<int32_t>(static_cast<int64_t>(half) * deadZone / 100);
  const int64_t span = static_cast<int64_t>(half) - d;
  // A zero span (dead zone 100, or equal maximum and minimum) would divide by zero, so it reads as
  // centred.
  if (span == 0 || d >= std::llabs(v)) return 0;
  const int64_t moved = v > 0 ? v - d : v + d;
  // Both operands are clamped to 32 bits for MulDiv, which multiplies and divides with a 64-bit
  // middle and rounds.
  return MulDiv(static_cast<int32_t>(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX)), range,
                static_cast<int32_t>(std::clamp<int64_t>(span, INT32_MIN, INT32_MAX)));
}

TJoystick::TJoystick(TCustomDXInput* owner) : TCustomInput(owner) {
  // 0, 4 and 8 are the X, Y and Z offsets; with no device yet these only fill the tables.
  for (int32_t axis : {0, 4, 8}) {
    SetDeadZone(axis, 50);
    SetRange(axis, 1000);
  }
}

// Named explicitly so the joystick's own state is cleared; the base destructor then closes the
// shared part again.
TJoystick::~TJoystick() { TJoystick::CloseDevice(); }

void TJoystick::SetAutoCenter(bool value) {
  autoCenter_ = value;
  // Without a device the value is only kept, and opening applies it.
  if (!device_) return;
  DIPROPDWORD p;
  p.diph.dwHow = DIPH_DEVICE;
  p.dwData = value ? DIPROPAUTOCENTER_ON : DIPROPAUTOCENTER_OFF;
  device_->SetProperty(DIPROP_AUTOCENTER, &p.diph);
}

void TJoystick::SetID(int32_t value) {
  if (value == id_) return;
  id_ = value;
  // Reopens, so the joystick read changes at once; a negative ID leaves it closed.
  OpenDevice();
}

int32_t TJoystick::DeadZone(int32_t index) const {
  // Indexes outside 0..270 read as 0.
  return index >= 0 && index <= 270 ? deadZones_[static_cast<size_t>(index)] : 0;
}

int32_t TJoystick::Range(int32_t index) const {
  return index >= 0 && index <= 270 ? ranges_[static_cast<size_t>(index)] : 0;
}

void TJoystick::SetDeadZone(int32_t index, int32_t value) {
  if (index < 0 || index > 270) return;
  int32_t& entry = deadZones_[static_cast<size_t>(index)];
  if (index == 32) {  // the point of view has no dead zone
    entry = -1;
    return;
  }
  // Clamped to a percentage; DirectInput takes dead zones in hundredths of a percent, hence the
  // factor 100 below, so 50 becomes 5000.
  entry = std::clamp(value, 0, 100);
  if (!device_) return;
  DIPROPDWORD p;
  p.diph.dwObj = static_cast<DWORD>(index);
  p.diph.dwHow = DIPH_BYOFFSET;
  p.dwData = static_cast<DWORD>(entry) * 100;
  // An offset the device will not take is marked -1; a later reopen passes -1 through the clamp as
  // 0.
  if (device_->SetProperty(DIPROP_DEADZONE, &p.diph) != DI_OK) entry = -1;
}

void TJoystick::SetRange(int32_t index, int32_t value) {
  if (index < 0 || index > 270) return;
  int32_t& entry = ranges_[static_cast<size_t>(index)];
  if (index == 32) {
    entry = -1;
    return;
  }
  entry = std::max(value, 0);
  if (!device_) return;
  DIPROPRANGE p;
  p.diph.dwObj = static_cast<DWORD>(index);
  p.diph.dwHow = DIPH_BYOFFSET;
  // Symmetric, so a range of 1000 asks for -1000..1000.
  p.lMin = -entry;
  p.lMax = entry;
  // As with dead zones, a refused offset is marked -1, and a reopen then asks for 0..0 through
  // max(-1, 0).
  if (device_->SetProperty(DIPROP_RANGE, &p.diph) != DI_OK) entry = -1;
}

DWORD TJoystick::CooperationFlags() {
  // Without auto-center the joystick always asks for exclusive foreground access, whatever
  // ActiveOnly or ForceFeedback say.
  if (!autoCenter_) return DISCL_EXCLUSIVE | DISCL_FOREGROUND;
  return TCustomInput::CooperationFlags();
}

void TJoystick::CloseDevice() {
  // -1 means no multimedia joystick; PollDevice tests for it.
  systemJoystickNumber_ = -1;
  StickState = DIJOYSTATE2{};
  joyCaps_ = JOYCAPSA{};
  TCustomInput::CloseDevice();
}

void TJoystick::OpenDevice() {
  CloseDevice();
  // Closed first so a reopen starts clean; disabled, a negative ID or design time leaves it
  // closed.
  if (!Enabled() || id_ < 0 || Owner()->IsDesigning()) return;
  if (IDirectInputA* directInput = Owner()->DirectInput()) {
    try {
      OpenThroughDirectInput(directInput);
    } catch (...) {
      CloseDevice();
      throw;
    }
  }
  // The multimedia path is tried when there is no DirectInput object or it gave no device.
  if (!device_) OpenThroughMultimedia();
  // Opened is set even when neither path found a joystick; PollDevice then finds neither device_
  // nor a system number and reports nothing.
  TCustomInput::OpenDevice();
}

void TJoystick::OpenThroughDirectInput(IDirectInputA* directInput) {
  enumCount_ = 0;
  enumFound_ = false;
  // The callback is a plain function that reaches this through the context, counting attached
  // joysticks until the id_-th, zero-based, so ID 1 stops at the second one.
  directInput->EnumDevices(
      DIDEVTYPE_JOYSTICK,
      [](const DIDEVICEINSTANCEA* instance, void* context) -> BOOL {
        auto* self = static_cast<TJoystick*>(context);
        if (self->enumCount_++ != self->id_) return DIENUM_CONTINUE;
        self->enumFoundInstance_ = instance->guidInstance;
        self->enumFound_ = true;
        return DIENUM_STOP;
      },
      this, DIEDFL_ATTACHEDONLY);
  if (!enumFound_) return;

  // The device found is the one read: with several joysticks, ID picks which.
  if (directInput->CreateDevice(enumFoundInstance_, &device_, nullptr) != DI_OK || !device_) {
    device_ = nullptr;
    return;
  }
  DIDEVCAPS caps;
  caps.dwSize = sizeof caps;
  // Buttons and force-feedback capability stay 0 and false when the capabilities cannot be read.
  if (device_->GetCapabilities(&caps) == DI_OK) {
    deviceButtons_ = static_cast<int32_t>(caps.dwButtons);
    forceFeedbackCapable_ = (caps.dwFlags & DIDC_FORCEFEEDBACK) != 0;
  }

  formatCount_ = 0;
  // Builds the data format from the device's own objects whose offsets fit in DIJOYSTATE2. Each
  // entry points at its GUID copy in formatGuids_, a member, so those pointers stay valid, and
  // enumeration stops when the table is full.
  device_->EnumObjects(
      [](const DIDEVICEOBJECTINSTANCEA* object, void* context) -> BOOL {
        auto* self = static_cast<TJoystick*>(context);
        if (object->dwOfs >= sizeof(DIJOYSTATE2)) return DIENUM_CONTINUE;
        if (self->formatCount_ >= self->formatObjects_.size()) return DIENUM_STOP;
        const size_t i = self->formatCount_++;
        self->formatGuids_[i] = object->guidType;
        self->formatObjects_[i] = DIOBJECTDATAFORMAT{&self->formatGuids_[i], object->dwOfs, object->dwType, 0};
        return DIENUM_CONTINUE;
      },
      this, DIDFT_ALL);
  DIDATAFORMAT format;
  format.dwFlags = DIDF_ABSAXIS;
  format.dwDataSize = sizeof(DIJOYSTATE2);
  format.dwNumObjs = formatCount_;
  format.rgodf = formatObjects_.data();
  // Without a format the device cannot be read, so it is given up and the multimedia path is
  // tried.
  if (device_->SetDataFormat(&format) != DI_OK) {
    device_->Release();
    device_ = nullptr;
    return;
  }

  // Now that device_ exists, the stored settings reach the device, and offsets it refuses come out
  // as -1.
  SetAutoCenter(autoCenter_);
  for (int32_t i = 0; i < kTableSize; ++i) SetDeadZone(i, deadZones_[static_cast<size_t>(i)]);
  for (int32_t i = 0; i < kTableSize; ++i) SetRange(i, ranges_[static_cast<size_t>(i)]);

  if (device_->QueryInterface(IID_IDirectInputDevice2A, reinterpret_cast<void**>(&device2_)) != DI_OK ||
      !device2_) {
    device2_ = nullptr;
    // device2_ is needed for Poll; its absence throws, and OpenDevice closes the half-opened
    // device.
    throw EIntfCastError(SIntfCastError);
  }
}

void TJoystick::OpenThroughMultimedia() {
  systemJoystickNumber_ = -1;
  int32_t present = 0;
  // Counts the system numbers that answer a capability query and takes the id_-th of them: with
  // numbers 0 and 3 answering and ID 1, number 3 is used.
  for (UINT number = 0; number < 256 && systemJoystickNumber_ < 0; ++number) {
    joyCaps_ = JOYCAPSA{};
    if (joyGetDevCapsA(number, &joyCaps_, sizeof joyCaps_) != JOYERR_NOERROR) continue;
    if (present++ == id_) systemJoystickNumber_ = static_cast<int32_t>(number);
  }
  if (systemJoystickNumber_ < 0) return;
  joyCaps_ = JOYCAPSA{};
  // Capabilities are read again for the chosen number, and a failure here leaves no joystick.
  if (joyGetDevCapsA(static_cast<UINT>(systemJoystickNumber_), &joyCaps_, sizeof joyCaps_) == JOYERR_NOERROR)
    deviceButtons_ = static_cast<int32_t>(joyCaps_.wNumButtons);
  else
    systemJoystickNumber_ = -1;
}

void TJoystick::PollMultimedia() {
  JOYINFOEX info;
  info.dwSize = sizeof info;
  info.dwFlags = kJoyPosFlags;
  // A joystick that does not answer gives nothing this time; the next poll asks again.
  if (joyGetPosEx(static_cast<UINT>(systemJoystickNumber_), &info) != JOYERR_NOERROR) return;
  // Axes use the same tables as DirectInput, at offsets 0, 4 and 8.
  auto axis = [&](DWORD position, UINT maximum, UINT minimum, int index) {
    return MapAxis(static_cast<int32_t>(position), static_cast<int32_t>(maximum), static_cast<int32_t>(minimum),
                   deadZones_[static_cast<size_t>(index)], ranges_[static_cast<size_t>(index)]);
  };
  StickState.lX = axis(info.dwXpos, joyCaps_.wXmax, joyCaps_.wXmin, 0);
  StickState.lY = axis(info.dwYpos, joyCaps_.wYmax, joyCaps_.wYmin, 4);
  StickState.lZ = axis(info.dwZpos, joyCaps_.wZmax, joyCaps_.wZmin, 8);
  // The point of view is passed on as the system reports it.
  StickState.rgdwPOV[0] = info.dwPOV;
  // Only the first 32 buttons are read, matching dwButtons' 32 bits; a pressed one gets 0x80, the
  // bit PollDevice tests.
  const UINT buttons = std::min<UINT>(joyCaps_.wNumButtons, 32);
  for (UINT b = 0; b < buttons; ++b)
    if (info.dwButtons & (1u << b)) StickState.rgbButtons[b] = 0x80;
}

void TJoystick::PollDevice() {
  // Cleared each time, so a closed, shut-out or unanswering joystick reports nothing rather than
  // its last state.
  StickState = DIJOYSTATE2{};
  States = {};
  if (!Opened() || ShutOut()) return;
  if (device_) {
    // A polled device needs Poll before its state is read.
    if (device2_) device2_->Poll();
    ReadDeviceState(sizeof StickState, &StickState);
  } else if (systemJoystickNumber_ != -1) {
    PollMultimedia();
  }
  for (int b = 0; b < 32; ++b)
    if (StickState.rgbButtons[b] & 0x80) States.Include(static_cast<TInputState>(inButton1 + b));
  // Only X and Y make directions, and negative Y is up; a position inside the dead zone maps to 0
  // and so gives none.
  if (StickState.lX < 0) States.Include(inLeft);
  if (StickState.lX > 0) States.Include(inRight);
  if (StickState.lY < 0) States.Include(inUp);
  if (StickState.lY > 0) States.Include(inDown);
}
