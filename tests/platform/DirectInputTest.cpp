/*
 * Tests the emulated DirectInput layer and the multimedia joystick calls against a headless host
 * that simulates windows, focus, keys, mouse motion and joysticks that can be attached and pulled.
 * The DirectInputTest fixture builds on HeadlessTest: it creates an IDirectInputA, opens a visible
 * window, makes it the foreground and pumps messages before any test runs. Make creates a device,
 * sets its data format and then its cooperative level, and records it so TearDown releases every
 * device before the DirectInput object. Tests drive the host, pump messages where focus or keys
 * change, and check what the devices and joy calls report.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantir/platform/base/Library.h>
#include <vantir/platform/dinput/DInput.h>
#include <vantir/platform/dinput/MMJoystick.h>
#include <vantir/platform/dinput/Mouse.h>
#include "tests/platform/HeadlessFixture.h"

namespace {

class DirectInputTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_EQ(DirectInputCreateA(nullptr, DIRECTINPUT_VERSION, &di, nullptr), DI_OK);
    window = CreateWindowExA(0, "Form", "Input", WS_VISIBLE | WS_CAPTION, 0, 0, 100, 100, nullptr,
                             nullptr, DefWindowProcA);
    host.Activate(window);
    // Activation arrives as messages, so they are dispatched before the foreground is checked.
    Pump();
    ASSERT_EQ(GetForegroundWindow(), window);
  }
  void TearDown() override {
    // Devices are released before the DirectInput object that created them.
    for (IDirectInputDeviceA* d : devices) d->Release();
    di->Release();
    HeadlessTest::TearDown();
  }
  // Dispatches every queued message, so focus changes and key presses reach the window before
  // devices are read.
  void Pump() {
    MSG m;
    while (PeekMessageA(m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(m);
  }
  // EXPECT rather than ASSERT, because the function returns a value. When creation fails it
  // returns null and records nothing.
  IDirectInputDeviceA* Make(REFGUID guid, const DIDATAFORMAT* format, DWORD level) {
    IDirectInputDeviceA* d = nullptr;
    EXPECT_EQ(di->CreateDevice(guid, &d, nullptr), DI_OK);
    if (!d) return nullptr;
    devices.push_back(d);
    EXPECT_EQ(d->SetDataFormat(format), DI_OK);
    EXPECT_EQ(d->SetCooperativeLevel(window, level), DI_OK);
    return d;
  }
  IDirectInputA* di = nullptr;
  HWND window = nullptr;
  std::vector<IDirectInputDeviceA*> devices;
};

TEST_F(DirectInputTest, TheModuleMakesObjectsUpToVersion5) {
  ASSERT_TRUE(IsModuleRegistered("DInput.dll"));
  HMODULE module = LoadLibraryA("dinput.dll");
  ASSERT_NE(module, nullptr);
  auto* create = reinterpret_cast<decltype(&DirectInputCreateA)>(GetProcAddress(module, "DirectInputCreateA"));
  ASSERT_NE(create, nullptr);
  IDirectInputA* made = nullptr;
  // Version 0x0600 is refused and the out pointer is left null.
  EXPECT_EQ(create(nullptr, 0x0600, &made, nullptr), DIERR_OLDDIRECTINPUTVERSION);
  EXPECT_EQ(made, nullptr);
  // A non-null outer object is refused: aggregation is not supported.
  EXPECT_EQ(create(nullptr, 0x0500, &made, reinterpret_cast<IUnknown*>(di)), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(create(nullptr, 0x0300, &made, nullptr), DI_OK);
  made->Release();
  FreeLibrary(module);
}

TEST_F(DirectInputTest, EnumeratesKeyboardMouseAndAttachedJoysticksByKind) {
  // Joysticks are listed in attach order, after the keyboard and mouse.
  host.Joysticks.Attach("One");
  const int two = host.Joysticks.Attach("Two");
  std::vector<std::string> names;
  auto collect = [](const DIDEVICEINSTANCEA* d, void* c) -> BOOL {
    static_cast<std::vector<std::string>*>(c)->push_back(d->tszInstanceName);
    return DIENUM_CONTINUE;
  };
  di->EnumDevices(0, collect, &names, DIEDFL_ATTACHEDONLY);
  EXPECT_EQ(names, (std::vector<std::string>{"Keyboard", "Mouse", "One", "Two"}));
  names.clear();
  di->EnumDevices(DIDEVTYPE_JOYSTICK, collect, &names, DIEDFL_ATTACHEDONLY);
  EXPECT_EQ(names, (std::vector<std::string>{"One", "Two"}));
  names.clear();
  // Returning DIENUM_STOP ends the enumeration after the first joystick.
  di->EnumDevices(DIDEVTYPE_JOYSTICK, [](const DIDEVICEINSTANCEA* d, void* c) -> BOOL {
    static_cast<std::vector<std::string>*>(c)->push_back(d->tszInstanceName);
    return DIENUM_STOP;
  }, &names, 0);
  EXPECT_EQ(names, std::vector<std::string>{"One"});

  // A pulled joystick is no longer listed, and its status says so.
  GUID second{};
  // Each call overwrites the GUID, so the last joystick listed, Two, is the one kept.
  di->EnumDevices(DIDEVTYPE_JOYSTICK, [](const DIDEVICEINSTANCEA* d, void* c) -> BOOL {
    *static_cast<GUID*>(c) = d->guidInstance;
    return DIENUM_CONTINUE;
  }, &second, 0);
  EXPECT_EQ(di->GetDeviceStatus(second), DI_OK);
  host.Joysticks.Detach(two);
  // After detaching, the instance GUID is unknown, so both status and creation fail.
  EXPECT_EQ(di->GetDeviceStatus(second), DIERR_DEVICENOTREG);
  IDirectInputDeviceA* gone = nullptr;
  EXPECT_EQ(di->CreateDevice(second, &gone, nullptr), DIERR_DEVICENOTREG);
}

// A foreground device of a window that lost the foreground reports input lost once,
// then is not acquired until it is acquired again in the foreground.
TEST_F(DirectInputTest, ForegroundDevicesLoseAccessWithTheForeground) {
  IDirectInputDeviceA* keyboard = Make(GUID_SysKeyboard, &c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  BYTE keys[256];
  // The device is not acquired yet, so no state is read.
  EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_NOTACQUIRED);
  ASSERT_EQ(keyboard->Acquire(), DI_OK);
  host.KeyDown(window, VK_UP);
  Pump();
  ASSERT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
  // Up is read at 0xC8, the extended code, and not at 0x48, which is the keypad 8 code.
  EXPECT_EQ(keys[0xC8], 0x80) << "Up is an extended key";
  EXPECT_EQ(keys[0x48], 0);

  // Losing the foreground unacquires a foreground device.
  host.Activate(nullptr);
  Pump();
  // Input lost is reported only once; later reads say not acquired.
  EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_INPUTLOST);
  EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_NOTACQUIRED);
  // Acquiring is refused while another window is in front.
  EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
  host.Activate(window);
  Pump();
  EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_NOTACQUIRED) << "until acquired again";
  EXPECT_EQ(keyboard->Acquire(), DI_OK);
  EXPECT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);

  // A background device reads whoever is in front.
  IDirectInputDeviceA* background = Make(GUID_SysKeyboard, &c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  host.Activate(nullptr);
  Pump();
  // A background device acquires and reads without the foreground.
  ASSERT_EQ(background->Acquire(), DI_OK);
  EXPECT_EQ(background->GetDeviceState(256, keys), DI_OK);
}

TEST_F(DirectInputTest, OneExclusiveHolderPerDevice) {
  const DWORD exclusive = DISCL_EXCLUSIVE | DISCL_FOREGROUND;
  IDirectInputDeviceA* a = Make(GUID_SysMouse, &c_dfDIMouse, exclusive);
  IDirectInputDeviceA* b = Make(GUID_SysMouse, &c_dfDIMouse, exclusive);
  IDirectInputDeviceA* shared = Make(GUID_SysMouse, &c_dfDIMouse, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  ASSERT_EQ(a->Acquire(), DI_OK);
  // A second exclusive holder is refused while a holds the mouse.
  EXPECT_EQ(b->Acquire(), DIERR_OTHERAPPHASPRIO);
  // Non-exclusive access coexists with an exclusive holder.
  EXPECT_EQ(shared->Acquire(), DI_OK);
  EXPECT_EQ(a->Unacquire(), DI_OK);
  // Once a lets go, b can take exclusive access.
  EXPECT_EQ(b->Acquire(), DI_OK);
  // The keyboard cannot be held exclusively in the background.
  IDirectInputDeviceA* keyboard = nullptr;
  ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
  devices.push_back(keyboard);
  EXPECT_EQ(keyboard->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_BACKGROUND), DIERR_UNSUPPORTED);
}

TEST_F(DirectInputTest, BadFormatsLevelsAndPropertiesAreRefused) {
  IDirectInputDeviceA* pad = nullptr;
  host.Joysticks.Attach();
  ASSERT_EQ(di->CreateDevice(GUID_Joystick, &pad, nullptr), DI_OK);
  devices.push_back(pad);
  EXPECT_EQ(pad->Acquire(), DIERR_INVALIDPARAM) << "no data format yet";
  DIDATAFORMAT bad = c_dfDIJoystick2;
  bad.dwDataSize = 6;
  EXPECT_EQ(pad->SetDataFormat(&bad), DIERR_INVALIDPARAM);
  EXPECT_EQ(pad->SetDataFormat(nullptr), DIERR_INVALIDPARAM);
  // Offset 270 plus a 4-byte axis reaches byte 274, past the 272-byte data size.
  const DIOBJECTDATAFORMAT past[] = {{&GUID_XAxis, 270, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0}};
  bad = DIDATAFORMAT{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_ABSAXIS, 272, 1, past};
  EXPECT_EQ(pad->SetDataFormat(&bad), DIERR_INVALIDPARAM) << "an axis reaching past the end";
  const DIOBJECTDATAFORMAT missing[] = {{&GUID_Slider, 0, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0}};
  bad = DIDATAFORMAT{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_ABSAXIS, 272, 1, missing};
  EXPECT_EQ(pad->SetDataFormat(&bad), DIERR_INVALIDPARAM) << "a required object the pad lacks";
  // Neither exclusive nor non-exclusive is given.
  EXPECT_EQ(pad->SetCooperativeLevel(window, DISCL_FOREGROUND), DIERR_INVALIDPARAM);
  // A null window is refused.
  EXPECT_EQ(pad->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DIERR_INVALIDPARAM);

  ASSERT_EQ(pad->SetDataFormat(&c_dfDIJoystick2), DI_OK);
  DIPROPDWORD zone;
  zone.diph.dwHow = DIPH_BYOFFSET;
  // 10001 exceeds the 0-10000 scale of hundredths of a percent.
  zone.dwData = 10001;
  EXPECT_EQ(pad->SetProperty(DIPROP_DEADZONE, &zone.diph), DIERR_INVALIDPARAM);
  zone.diph.dwObj = 2;  // between axes
  zone.dwData = 100;
  EXPECT_EQ(pad->SetProperty(DIPROP_DEADZONE, &zone.diph), DIERR_NOTFOUND);
  zone.diph.dwObj = 48;  // a button
  EXPECT_EQ(pad->SetProperty(DIPROP_DEADZONE, &zone.diph), DIERR_UNSUPPORTED);
  DIPROPRANGE range;
  // A minimum equal to the maximum leaves an empty range.
  range.diph.dwHow = DIPH_DEVICE;
  range.lMin = 5;
  range.lMax = 5;
  EXPECT_EQ(pad->SetProperty(DIPROP_RANGE, &range.diph), DIERR_INVALIDPARAM);
  ASSERT_EQ(pad->Acquire(), DI_OK);
  range.lMax = 10;
  // The range cannot change while the device is acquired.
  EXPECT_EQ(pad->SetProperty(DIPROP_RANGE, &range.diph), DIERR_ACQUIRED);
  DIJOYSTATE2 state;
  // The size passed must match the format's data size.
  EXPECT_EQ(pad->GetDeviceState(sizeof state - 4, &state), DIERR_INVALIDPARAM);
}

// Dead zone and saturation in hundredths of a percent of the way out, then the range.
TEST_F(DirectInputTest, JoystickAxesAreScaledByDeadZoneSaturationAndRange) {
  const int pad = host.Joysticks.Attach("Pad", 2, 4, 1);
  IDirectInputDeviceA* d = Make(GUID_Joystick, &c_dfDIJoystick2, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  DIPROPRANGE range;
  range.lMin = -100;
  range.lMax = 100;
  ASSERT_EQ(d->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  DIPROPDWORD zone;
  zone.dwData = 2000;
  ASSERT_EQ(d->SetProperty(DIPROP_DEADZONE, &zone.diph), DI_OK);
  zone.dwData = 9000;
  ASSERT_EQ(d->SetProperty(DIPROP_SATURATION, &zone.diph), DI_OK);
  IDirectInputDevice2A* d2 = nullptr;
  ASSERT_EQ(d->QueryInterface(IID_IDirectInputDevice2A, reinterpret_cast<void**>(&d2)), DI_OK);
  ASSERT_EQ(d->Acquire(), DI_OK);
  struct Case {
    int32_t raw;
    LONG expected;
  } cases[] = {{0, 0},          {6553, 0},     {-6553, 0},   {32767, 100}, {-32768, -100},
               {29490, 100},    {18022, 50},   {-18022, -50}};
  for (const Case& c : cases) {
    host.Joysticks.MoveAxis(pad, 0, c.raw);
    ASSERT_EQ(d2->Poll(), DI_OK);
    DIJOYSTATE2 state;
    ASSERT_EQ(d->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, c.expected) << c.raw;
    EXPECT_EQ(state.rgdwPOV[0], 0xFFFFFFFFu) << "centred";
  }
  // A pad that fails reports input lost and is not acquired until it answers again.
  host.Joysticks.SetFailing(pad, true);
  // Polling a failing pad reports input lost and unacquires it, so acquiring fails until the pad
  // answers.
  EXPECT_EQ(d2->Poll(), DIERR_INPUTLOST);
  EXPECT_EQ(d->Acquire(), DIERR_INPUTLOST);
  host.Joysticks.SetFailing(pad, false);
  // Once the pad answers again it can be acquired.
  EXPECT_EQ(d->Acquire(), DI_OK);
  d2->Release();
}

TEST_F(DirectInputTest, MouseMovementCountsPerDeviceSinceItsLastReading) {
  IDirectInputDeviceA* a = Make(GUID_SysMouse, &c_dfDIMouse, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  IDirectInputDeviceA* b = Make(GUID_SysMouse, &c_dfDIMouse, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  ASSERT_EQ(a->Acquire(), DI_OK);
  ASSERT_EQ(b->Acquire(), DI_OK);
  HostMouseMotion(10, -4, 0);
  DIMOUSESTATE s;
  // Each device counts motion since its own last read. a reads 10 and then 1. b, not read until
  // now, sums both moves to 11 and -3.
  ASSERT_EQ(a->GetDeviceState(sizeof s, &s), DI_OK);
  EXPECT_EQ(s.lX, 10);
  HostMouseMotion(1, 1, 0);
  ASSERT_EQ(a->GetDeviceState(sizeof s, &s), DI_OK);
  EXPECT_EQ(s.lX, 1);
  ASSERT_EQ(b->GetDeviceState(sizeof s, &s), DI_OK);
  EXPECT_EQ(s.lX, 11);
  EXPECT_EQ(s.lY, -3);
}

TEST_F(DirectInputTest, MultimediaNumbersStayWithTheirJoysticks) {
  // Sixteen joystick numbers exist whether or not anything is attached.
  EXPECT_EQ(joyGetNumDevs(), 16u);
  const int first = host.Joysticks.Attach("First", 3, 40, 1);
  const int second = host.Joysticks.Attach("Second", 2, 2, 0);
  JOYCAPSA caps;
  ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR);
  EXPECT_STREQ(caps.szPname, "First");
  EXPECT_EQ(caps.wNumButtons, 32u);
  // Axes are reported on a 0..65535 scale.
  EXPECT_EQ(caps.wXmax, 65535u);
  // Number 2 has nothing attached.
  EXPECT_EQ(joyGetDevCapsA(2, &caps, sizeof caps), JOYERR_UNPLUGGED);
  // 99 lies outside the 16 joystick numbers.
  EXPECT_EQ(joyGetDevCapsA(99, &caps, sizeof caps), JOYERR_PARMS);
  // A size of 10 is too small for the caps structure.
  EXPECT_EQ(joyGetDevCapsA(0, &caps, 10), MMSYSERR_INVALPARAM);

  host.Joysticks.MoveAxis(second, 0, -32768);
  host.Joysticks.Press(second, 1);
  JOYINFOEX info;
  info.dwSize = sizeof info;
  info.dwFlags = JOY_RETURNALL;
  ASSERT_EQ(joyGetPosEx(1, &info), JOYERR_NOERROR);
  // Raw -32768 maps to 0 on the 0..65535 scale, and the untouched Y axis reads 32768.
  EXPECT_EQ(info.dwXpos, 0u);
  EXPECT_EQ(info.dwYpos, 32768u);
  // Button index 1 is bit 1, so the value is 2.
  EXPECT_EQ(info.dwButtons, 2u);
  EXPECT_EQ(info.dwPOV, JOY_POVCENTERED);

  // Detaching frees number 0 without renumbering the others.
  host.Joysticks.Detach(first);
  EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_UNPLUGGED);
  EXPECT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_UNPLUGGED);
  ASSERT_EQ(joyGetDevCapsA(1, &caps, sizeof caps), JOYERR_NOERROR) << "the second keeps its number";
  EXPECT_STREQ(caps.szPname, "Second");
  host.Joysticks.Attach("Third");
  ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR) << "a newcomer takes the free number";
  EXPECT_STREQ(caps.szPname, "Third");
}

}  // namespace
