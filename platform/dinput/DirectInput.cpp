// The DirectInput object, the standard data formats and the module's entry.
#include <vector>

#include <vantir/platform/base/Library.h>
#include <vantir/platform/dinput/Devices.h>

namespace dinput {

namespace {

// The COM object handed out by DirectInputCreateA. It starts with one reference, owned by the
// caller, and deletes itself when Release brings the count to zero.
class TDirectInput final : public IDirectInputA {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The out pointer was cleared first, so a refused interface leaves null. This one object
    // serves only IUnknown and IDirectInputA.
    if (!(riid == IID_IUnknown || riid == IID_IDirectInputA)) return E_NOINTERFACE;
    *object = static_cast<IDirectInputA*>(this);
    AddRef();
    return DI_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // Nothing matching gives DIERR_DEVICENOTREG. A new TDevice starts at one reference, which passes
  // to the caller without an AddRef.
  HRESULT CreateDevice(REFGUID instance, IDirectInputDeviceA** device, IUnknown* outer) override {
    if (!device) return DIERR_INVALIDPARAM;
    *device = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    std::unique_ptr<TSource> source;
    if (instance == GUID_SysKeyboard) {
      source = MakeKeyboardSource();
    } else if (instance == GUID_SysMouse) {
      source = MakeMouseSource();
    } else {
      // A joystick by its instance, or the first one by the generic identifier.
      for (auto& d : AttachedJoysticks())
        if (d->Instance() == instance || instance == GUID_Joystick) {
          // With GUID_Joystick the first attached joystick, in provider order, matches. The source
          // shares ownership of the device, so the device stays alive while the source uses it.
          source = MakeJoystickSource(d);
          break;
        }
    }
    if (!source) return DIERR_DEVICENOTREG;
    *device = new TDevice(std::move(source));
    return DI_OK;
  }

  // DIEDFL_ATTACHEDONLY is the only flag accepted. The joysticks listed all come from
  // AttachedJoysticks, so it changes nothing.
  HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, void* context, DWORD flags) override {
    if (!callback || DIDFT_GETTYPE(devType) > DIDEVTYPE_JOYSTICK || (flags & ~DIEDFL_ATTACHEDONLY))
      return DIERR_INVALIDPARAM;
    // The sources are built fresh on each call just to be described: keyboard, then mouse, then
    // the joysticks.
    std::vector<std::unique_ptr<TSource>> sources;
    sources.push_back(MakeKeyboardSource());
    sources.push_back(MakeMouseSource());
    for (auto& d : AttachedJoysticks()) sources.push_back(MakeJoystickSource(d));
    for (const auto& s : sources) {
      // A zero devType lists every kind. Otherwise only sources whose kind part equals devType's
      // are listed.
      if (devType && DIDFT_GETTYPE(s->DevType()) != DIDFT_GETTYPE(devType)) continue;
      DIDEVICEINSTANCEA info;
      DescribeSource(*s, info);
      // DIENUM_STOP ends the listing early, and the call still returns DI_OK.
      if (callback(&info, context) == DIENUM_STOP) break;
    }
    return DI_OK;
  }

  HRESULT GetDeviceStatus(REFGUID instance) override {
    if (instance == GUID_SysKeyboard || instance == GUID_SysMouse) return DI_OK;
    for (auto& d : AttachedJoysticks())
      if (d->Instance() == instance || instance == GUID_Joystick) return DI_OK;
    // The generic joystick identifier with no joystick attached gives DI_NOEFFECT rather than
    // DIERR_DEVICENOTREG.
    return instance == GUID_Joystick ? DI_NOEFFECT : DIERR_DEVICENOTREG;
  }

 private:
  ~TDirectInput() = default;
  ULONG refs_ = 1;
};

// Builds the objects of c_dfDIJoystick2: eight axes 4 bytes apart from offset 0, four hats from
// 32, then 128 one-byte buttons from 48, 140 entries in all. All are optional, so a joystick with
// fewer objects still fits the format.
std::vector<DIOBJECTDATAFORMAT> JoystickFormatObjects() {
  static const GUID* const axes[] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,  &GUID_RxAxis,
                                     &GUID_RyAxis, &GUID_RzAxis, &GUID_Slider, &GUID_Slider};
  std::vector<DIOBJECTDATAFORMAT> objects;
  for (DWORD a = 0; a < 8; ++a)
    objects.push_back({axes[a], a * 4, DIDFT_AXIS | DIDFT_ANYINSTANCE | DIDFT_OPTIONAL, 0});
  for (DWORD p = 0; p < 4; ++p)
    objects.push_back({&GUID_POV, 32 + p * 4, DIDFT_POV | DIDFT_ANYINSTANCE | DIDFT_OPTIONAL, 0});
  for (DWORD b = 0; b < 128; ++b)
    objects.push_back({nullptr, 48 + b, DIDFT_BUTTON | DIDFT_ANYINSTANCE | DIDFT_OPTIONAL, 0});
  return objects;
}

// One optional entry per scan code, with offset and instance both equal to the code. For example,
// code 0x1E sits at byte 0x1E.
std::vector<DIOBJECTDATAFORMAT> KeyboardFormatObjects() {
  std::vector<DIOBJECTDATAFORMAT> objects;
  for (DWORD k = 0; k < 256; ++k)
    objects.push_back({&GUID_Key, k, DIDFT_BUTTON | DIDFT_MAKEINSTANCE(k) | DIDFT_OPTIONAL, 0});
  return objects;
}

// X, Y and the optional wheel are 4-byte values, followed by four one-byte buttons. The first two
// buttons are required.
const DIOBJECTDATAFORMAT kMouseObjects[] = {
    {&GUID_XAxis, 0, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0},
    {&GUID_YAxis, 4, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0},
    {&GUID_ZAxis, 8, DIDFT_AXIS | DIDFT_ANYINSTANCE | DIDFT_OPTIONAL, 0},
    {nullptr, 12, DIDFT_BUTTON | DIDFT_ANYINSTANCE, 0},
    {nullptr, 13, DIDFT_BUTTON | DIDFT_ANYINSTANCE, 0},
    {nullptr, 14, DIDFT_BUTTON | DIDFT_ANYINSTANCE | DIDFT_OPTIONAL, 0},
    {nullptr, 15, DIDFT_BUTTON | DIDFT_ANYINSTANCE | DIDFT_OPTIONAL, 0},
};

// These tables are initialised at run time. Because they are defined earlier in this file, they
// are ready before the c_dfDI* formats below take their data().
const std::vector<DIOBJECTDATAFORMAT> kJoystickObjects = JoystickFormatObjects();
const std::vector<DIOBJECTDATAFORMAT> kKeyboardObjects = KeyboardFormatObjects();

}  // namespace

}  // namespace dinput

// Each object count must match its table: 256 keys, 7 mouse entries and 140 joystick entries.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 256,
                                     256, dinput::kKeyboardObjects.data()};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS,
                                  sizeof(DIMOUSESTATE), 7, dinput::kMouseObjects};
const DIDATAFORMAT c_dfDIJoystick2 = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_ABSAXIS,
                                      sizeof(DIJOYSTATE2), 140, dinput::kJoystickObjects.data()};

// The instance handle is ignored. The new object starts at one reference, owned by the caller.
HRESULT DirectInputCreateA(HINSTANCE__*, DWORD version, IDirectInputA** directInput, IUnknown* outer) {
  if (!directInput) return DIERR_INVALIDPARAM;
  *directInput = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  // Only versions from 0x0300 through DIRECTINPUT_VERSION get an object.
  if (version > DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
  if (version < 0x0300) return DIERR_BETADIRECTINPUTVERSION;
  *directInput = new dinput::TDirectInput();
  return DI_OK;
}

void RegisterDirectInputModule() {
  // Exposes DirectInputCreateA as the only named export of DInput.dll.
  RegisterModule("DInput.dll", {{"DirectInputCreateA", ToFarProc(&DirectInputCreateA)}});
}
