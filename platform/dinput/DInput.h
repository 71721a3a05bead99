#pragma once
// DirectInput in software ("DInput.dll", up to version 0x0500): the DirectInput
// object, and devices for the system keyboard (by scan code, from the host's keys),
// the system mouse (relative movement and buttons) and every attached joystick
// (platform/dinput/Joysticks.h). Devices answer for both device interfaces; the
// second adds Poll. Dead zones, saturation and ranges are applied here, before a
// state is returned. A device set to a foreground cooperative level is acquired only
// while its window is the foreground window; a read that finds another window in
// front reports DIERR_INPUTLOST and leaves the device unacquired until it is acquired
// again. (The foreground is looked at when reading: lost and regained between two
// reads goes unnoticed.) Include "platform/DirectX.h".
#include <cstdint>

#include <vantir/platform/base/Unknown.h>
#include <vantir/platform/windows/WinUser.h>

struct HINSTANCE__;

inline constexpr DWORD DIRECTINPUT_VERSION = 0x0500;

// Result codes.
constexpr HRESULT DI_OK = S_OK;
constexpr HRESULT DI_NOEFFECT = S_FALSE;
constexpr HRESULT DI_PROPNOEFFECT = S_FALSE;
constexpr HRESULT DI_POLLEDDEVICE = 2;
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = MakeHResult(0x8007047E);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = MakeHResult(0x80070481);
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DIERR_GENERIC = E_FAIL;
constexpr HRESULT DIERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DIERR_DEVICENOTREG = MakeHResult(0x80040154);
constexpr HRESULT DIERR_NOTFOUND = MakeHResult(0x80070002);
constexpr HRESULT DIERR_OBJECTNOTFOUND = DIERR_NOTFOUND;
constexpr HRESULT DIERR_OTHERAPPHASPRIO = MakeHResult(0x80070005);
constexpr HRESULT DIERR_NOTACQUIRED = MakeHResult(0x8007000C);
constexpr HRESULT DIERR_INPUTLOST = MakeHResult(0x8007001E);
constexpr HRESULT DIERR_ACQUIRED = MakeHResult(0x800700AA);
constexpr HRESULT DIERR_NOTINITIALIZED = MakeHResult(0x80070015);

// Device types (low byte of dwDevType) and enumeration.
constexpr DWORD DIDEVTYPE_DEVICE = 1;
constexpr DWORD DIDEVTYPE_MOUSE = 2;
constexpr DWORD DIDEVTYPE_KEYBOARD = 3;
constexpr DWORD DIDEVTYPE_JOYSTICK = 4;
constexpr DWORD DIEDFL_ALLDEVICES = 0;
constexpr DWORD DIEDFL_ATTACHEDONLY = 1;
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

// Capabilities.
constexpr DWORD DIDC_ATTACHED = 0x00000001;
constexpr DWORD DIDC_POLLEDDEVICE = 0x00000002;
constexpr DWORD DIDC_FORCEFEEDBACK = 0x00000100;

// Cooperative levels.
constexpr DWORD DISCL_EXCLUSIVE = 0x00000001;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x00000002;
constexpr DWORD DISCL_FOREGROUND = 0x00000004;
constexpr DWORD DISCL_BACKGROUND = 0x00000008;

// Object types: the kind in the low byte, the instance number in bits 8 to 23.
constexpr DWORD DIDFT_ALL = 0x00000000;
constexpr DWORD DIDFT_RELAXIS = 0x00000001;
constexpr DWORD DIDFT_ABSAXIS = 0x00000002;
constexpr DWORD DIDFT_AXIS = 0x00000003;
constexpr DWORD DIDFT_PSHBUTTON = 0x00000004;
constexpr DWORD DIDFT_TGLBUTTON = 0x00000008;
constexpr DWORD DIDFT_BUTTON = 0x0000000C;
constexpr DWORD DIDFT_POV = 0x00000010;
constexpr DWORD DIDFT_ANYINSTANCE = 0x00FFFF00;
constexpr DWORD DIDFT_OPTIONAL = 0x80000000;
constexpr DWORD DIDFT_MAKEINSTANCE(DWORD n) { return (n & 0xFFFF) << 8; }
constexpr DWORD DIDFT_GETINSTANCE(DWORD type) { return (type >> 8) & 0xFFFF; }
constexpr DWORD DIDFT_GETTYPE(DWORD type) { return type & 0xFF; }

// Data formats.
constexpr DWORD DIDF_ABSAXIS = 0x00000001;
constexpr DWORD DIDF_RELAXIS = 0x00000002;

// Property headers: the whole device, an object by its offset in the data format,
// or an object by its type.
constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIPH_BYOFFSET = 1;
constexpr DWORD DIPH_BYID = 2;
constexpr LONG DIPROPRANGE_NOMIN = static_cast<LONG>(0x80000000);
constexpr LONG DIPROPRANGE_NOMAX = 0x7FFFFFFF;
constexpr DWORD DIPROPAUTOCENTER_OFF = 0;
constexpr DWORD DIPROPAUTOCENTER_ON = 1;

// Properties are named by small numbers in place of an identifier.
using DIPROPERTY = uintptr_t;
constexpr DIPROPERTY DIPROP_BUFFERSIZE = 1;
constexpr DIPROPERTY DIPROP_AXISMODE = 2;
constexpr DIPROPERTY DIPROP_GRANULARITY = 3;
constexpr DIPROPERTY DIPROP_RANGE = 4;
constexpr DIPROPERTY DIPROP_DEADZONE = 5;
constexpr DIPROPERTY DIPROP_SATURATION = 6;
constexpr DIPROPERTY DIPROP_FFGAIN = 7;
constexpr DIPROPERTY DIPROP_FFLOAD = 8;
constexpr DIPROPERTY DIPROP_AUTOCENTER = 9;

// Identifiers.
inline constexpr GUID IID_IDirectInputA = {0x89521360, 0xAA8A, 0x11CF,
                                           {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID IID_IDirectInputDeviceA = {
    0x5944E680, 0xC92E, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID IID_IDirectInputDevice2A = {
    0x5944E682, 0xC92E, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF,
                                       {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF,
                                          {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_Joystick = {0x6F1D2B70, 0xD5A0, 0x11CF,
                                       {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// Object types.
inline constexpr GUID GUID_XAxis = {0xA36D02E0, 0xC9F3, 0x11CF,
                                    {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_YAxis = {0xA36D02E1, 0xC9F3, 0x11CF,
                                    {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_ZAxis = {0xA36D02E2, 0xC9F3, 0x11CF,
                                    {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_RxAxis = {0xA36D02F4, 0xC9F3, 0x11CF,
                                     {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_RyAxis = {0xA36D02F5, 0xC9F3, 0x11CF,
                                     {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_RzAxis = {0xA36D02E3, 0xC9F3, 0x11CF,
                                     {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_Slider = {0xA36D02E4, 0xC9F3, 0x11CF,
                                     {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_Button = {0xA36D02F0, 0xC9F3, 0x11CF,
                                     {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_Key = {0x55728220, 0xD33C, 0x11CF,
                                  {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_POV = {0xA36D02F2, 0xC9F3, 0x11CF,
                                  {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// Records. dwSize is set by the caller where there is one.
struct DIDEVCAPS {
  DWORD dwSize = 0;
  DWORD dwFlags = 0;
  DWORD dwDevType = 0;
  DWORD dwAxes = 0;
  DWORD dwButtons = 0;
  DWORD dwPOVs = 0;
  DWORD dwFFSamplePeriod = 0;
  DWORD dwFFMinTimeResolution = 0;
  DWORD dwFirmwareRevision = 0;
  DWORD dwHardwareRevision = 0;
  DWORD dwFFDriverVersion = 0;
};
static_assert(sizeof(DIDEVCAPS) == 44);

struct DIDEVICEINSTANCEA {
  DWORD dwSize = 0;
  GUID guidInstance;
  GUID guidProduct;
  DWORD dwDevType = 0;
  char tszInstanceName[260] = {};
  char tszProductName[260] = {};
  GUID guidFFDriver;
  WORD wUsagePage = 0;
  WORD wUsage = 0;
};

struct DIDEVICEOBJECTINSTANCEA {
  DWORD dwSize = 0;
  GUID guidType;
  DWORD dwOfs = 0;
  DWORD dwType = 0;
  DWORD dwFlags = 0;
  char tszName[260] = {};
  DWORD dwFFMaxForce = 0;
  DWORD dwFFForceResolution = 0;
  WORD wCollectionNumber = 0;
  WORD wDesignatorIndex = 0;
  WORD wUsagePage = 0;
  WORD wUsage = 0;
  DWORD dwDimension = 0;
  WORD wExponent = 0;
  WORD wReserved = 0;
};

// One object of a data format: pguid nullptr matches any type.
struct DIOBJECTDATAFORMAT {
  const GUID* pguid = nullptr;
  DWORD dwOfs = 0;
  DWORD dwType = 0;
  DWORD dwFlags = 0;
};

struct DIDATAFORMAT {
  DWORD dwSize = sizeof(DIDATAFORMAT);
  DWORD dwObjSize = sizeof(DIOBJECTDATAFORMAT);
  DWORD dwFlags = 0;
  DWORD dwDataSize = 0;
  DWORD dwNumObjs = 0;
  const DIOBJECTDATAFORMAT* rgodf = nullptr;
};

struct DIPROPHEADER {
  DWORD dwSize = 0;
  DWORD dwHeaderSize = sizeof(DIPROPHEADER);
  DWORD dwObj = 0;
  DWORD dwHow = DIPH_DEVICE;
};
struct DIPROPDWORD {
  DIPROPHEADER diph{sizeof(DIPROPDWORD)};
  DWORD dwData = 0;
};
struct DIPROPRANGE {
  DIPROPHEADER diph{sizeof(DIPROPRANGE)};
  LONG lMin = 0;
  LONG lMax = 0;
};

// The states of the platform's standard formats.
struct DIMOUSESTATE {
  LONG lX = 0;
  LONG lY = 0;
  LONG lZ = 0;
  BYTE rgbButtons[4] = {};
};
static_assert(sizeof(DIMOUSESTATE) == 16);

struct DIJOYSTATE2 {
  LONG lX = 0, lY = 0, lZ = 0;
  LONG lRx = 0, lRy = 0, lRz = 0;
  LONG rglSlider[2] = {};
  DWORD rgdwPOV[4] = {};
  BYTE rgbButtons[128] = {};
  LONG lVX = 0, lVY = 0, lVZ = 0, lVRx = 0, lVRy = 0, lVRz = 0;
  LONG rglVSlider[2] = {};
  LONG lAX = 0, lAY = 0, lAZ = 0, lARx = 0, lARy = 0, lARz = 0;
  LONG rglASlider[2] = {};
  LONG lFX = 0, lFY = 0, lFZ = 0, lFRx = 0, lFRy = 0, lFRz = 0;
  LONG rglFSlider[2] = {};
};
static_assert(sizeof(DIJOYSTATE2) == 272);

// 256 key bytes by scan code; DIMOUSESTATE; DIJOYSTATE2 (position, point of view and
// buttons filled).
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIJoystick2;

using LPDIENUMDEVICESCALLBACKA = BOOL (*)(const DIDEVICEINSTANCEA* instance, void* context);
using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL (*)(const DIDEVICEOBJECTINSTANCEA* object,
                                                void* context);

struct IDirectInputDeviceA : IUnknown {
  virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
  // flags: DIDFT_ALL or a mask of object kinds.
  virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context,
                              DWORD flags) = 0;
  virtual HRESULT GetProperty(DIPROPERTY property, DIPROPHEADER* header) = 0;
  virtual HRESULT SetProperty(DIPROPERTY property, const DIPROPHEADER* header) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  // size must be the data format's data size.
  virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
  virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* instance) = 0;

 protected:
  ~IDirectInputDeviceA() = default;
};

struct IDirectInputDevice2A : IDirectInputDeviceA {
  // Reads a polled device (the joysticks) into the state GetDeviceState returns.
  virtual HRESULT Poll() = 0;

 protected:
  ~IDirectInputDevice2A() = default;
};

struct IDirectInputA : IUnknown {
  virtual HRESULT CreateDevice(REFGUID instance, IDirectInputDeviceA** device, IUnknown* outer) = 0;
  // devType 0 for all kinds; flags DIEDFL_ALLDEVICES or DIEDFL_ATTACHEDONLY.
  virtual HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, void* context,
                              DWORD flags) = 0;
  // DI_OK when the device is attached, DI_NOEFFECT when not, DIERR_DEVICENOTREG unknown.
  virtual HRESULT GetDeviceStatus(REFGUID instance) = 0;

 protected:
  ~IDirectInputA() = default;
};

using LPDIRECTINPUTA = IDirectInputA*;
using LPDIRECTINPUTDEVICEA = IDirectInputDeviceA*;
using LPDIRECTINPUTDEVICE2A = IDirectInputDevice2A*;

// The module's entry.
HRESULT DirectInputCreateA(HINSTANCE__* instance, DWORD version, IDirectInputA** directInput,
                           IUnknown* outer);
// Adds "DInput.dll" to the module table.
void RegisterDirectInputModule();
