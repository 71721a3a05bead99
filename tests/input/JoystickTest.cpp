/*
 * Tests the joystick side of TDXInput. MapAxis turns a raw axis position into a signed value,
 * using a percent dead zone and a range; the dead zone and range setters clamp their inputs.
 * JoystickPaths reads a scripted pad both through DirectInput and through the multimedia calls,
 * and the test parameter picks the path. Other tests check the dead zones and ranges passed to the
 * DirectInput device, the cooperative flags set by AutoCenter and ActiveOnly, and that a device
 * which fails set-up leaves the joystick closed and throws.
 */
#include <gtest/gtest.h>

#include <vantir/framework/SysUtils.h>
#include "tests/input/InputFixture.h"

namespace {

// The centre is (maximum − minimum) / 2, counted from 0. The first deadZone percent of each half
// span gives 0, and the rest of the half span is scaled to range and rounded. Example: 57344 in
// 0..65535 with dead zone 50 is 24577 from the centre. 16383 of that is dead, and 8194 × 300 /
// 16384 ≈ 150.
TEST(MapAxis, DeadZoneRangeAndDegenerateSpans) {
  struct Case {
    // Fields follow MapAxis's argument order, with maximum before minimum.
    int32_t position, maximum, minimum, deadZone, range, expected;
  } cases[] = {
      {65535, 65535, 0, 50, 300, 300},
      {0, 65535, 0, 50, 300, -300},
      {49151, 65535, 0, 50, 300, 0},   // 1 x 300 / 16384, rounded
      {49150, 65535, 0, 50, 300, 0},
      {16384, 65535, 0, 50, 300, 0},
      {16383, 65535, 0, 50, 300, 0},   // -0.018 rounds to 0
      {57344, 65535, 0, 50, 300, 150},  // (24577 - 16383) x 300 / 16384 = 150.03
      {65535, 65535, 0, 0, 1000, 1000},
      {32768, 65535, 0, 0, 1000, 0},   // 1 x 1000 / 32767
      {40000, 100, 100, 0, 1000, 0},   // maximum equals minimum
      {65535, 65535, 0, 100, 1000, 0},  // the whole span is dead
      {0, 65535, 0, 100, 1000, 0},
      {75, 200, 100, 0, 100, 50},      // the centre is half the span from 0, not from minimum
  };
  for (const Case& c : cases)
    EXPECT_EQ(MapAxis(c.position, c.maximum, c.minimum, c.deadZone, c.range), c.expected)
        << c.position << " in " << c.minimum << ".." << c.maximum << " dz " << c.deadZone;
}

using JoystickTest = InputTest;

TEST_F(JoystickTest, SettersClampAndThePointOfViewHasNoSettings) {
  TJoystick* j = input->Joystick();
  // The defaults are a dead zone of 50 and a range of 1000.
  EXPECT_EQ(j->DeadZoneX(), 50);
  EXPECT_EQ(j->RangeZ(), 1000);
  // A dead zone is clamped to 0..100. A range is clamped only from below, so 1 << 30 is kept.
  j->SetDeadZoneX(150);
  EXPECT_EQ(j->DeadZoneX(), 100);
  j->SetDeadZoneX(-5);
  EXPECT_EQ(j->DeadZoneX(), 0);
  j->SetRangeX(-5);
  EXPECT_EQ(j->RangeX(), 0);
  j->SetRangeY(1 << 30);
  EXPECT_EQ(j->RangeY(), 1 << 30);
  // Offset 32, the point of view, is marked -1, and the setters leave it that way.
  j->SetDeadZone(32, 10);
  j->SetRange(32, 10);
  EXPECT_EQ(j->DeadZone(32), -1);
  EXPECT_EQ(j->Range(32), -1);
  // Offset 271 ignores the set and reads 0. Indexes -1 and 5000 also read 0.
  j->SetDeadZone(271, 10);
  EXPECT_EQ(j->DeadZone(271), 0);
  EXPECT_EQ(j->DeadZone(-1), 0);
  EXPECT_EQ(j->Range(5000), 0);
}

// The joystick read through DirectInput, then through the multimedia calls.
class JoystickPaths : public InputTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    // A pad with 12 buttons, as DeviceButtons confirms below.
    pad = host.Joysticks.Attach("Pad", 3, 12, 1);
    TJoystick* j = input->Joystick();
    // With range 300, full deflection on X and Y maps to ±300.
    j->SetRangeX(300);
    j->SetRangeY(300);
    // The DirectInput path gives a Device and system joystick number -1. The multimedia path gives
    // no Device and a real number.
    input->SetUseDirectInput(GetParam());
    input->OpenDevices();  // finds the pad
    ASSERT_TRUE(j->Opened());
    ASSERT_EQ(j->Device() != nullptr, GetParam());
    ASSERT_EQ(j->SystemJoystickNumber() == -1, GetParam());
  }
  int pad = 0;
};

TEST_P(JoystickPaths, StickAndButtonsGiveStates) {
  TJoystick* j = input->Joystick();
  EXPECT_EQ(j->DeviceButtons(), 12);
  EXPECT_TRUE(Update().Empty());
  host.Joysticks.MoveAxis(pad, 0, -32768);
  host.Joysticks.MoveAxis(pad, 1, 32767);
  host.Joysticks.Press(pad, 0);
  host.Joysticks.Press(pad, 11);
  // Axis 0 at its minimum gives inLeft, axis 1 at its maximum gives inDown, and buttons 0 and 11
  // give inButton1 and inButton12.
  EXPECT_EQ(Update(), (TInputStates{inLeft, inDown, inButton1, inButton12}));
  EXPECT_EQ(j->StickState.lX, -300);
  EXPECT_EQ(j->StickState.lY, 300);
  host.Joysticks.SetPov(pad, 0, 9000);
  host.Joysticks.MoveAxis(pad, 2, 32767);  // Z and the point of view give no state
  // Axis 0 at 0 is centred and gives no X state. Axis 1 at its minimum gives inUp.
  host.Joysticks.MoveAxis(pad, 0, 0);
  host.Joysticks.MoveAxis(pad, 1, -32768);
  host.Joysticks.Release(pad, 0);
  host.Joysticks.Release(pad, 11);
  EXPECT_EQ(Update(), TInputStates{inUp});
  // The point of view and Z are still recorded in StickState.
  EXPECT_EQ(j->StickState.rgdwPOV[0], 9000u);
  EXPECT_GT(j->StickState.lZ, 0);
}

TEST_P(JoystickPaths, TheDeadZoneSwallowsSmallMovements) {
  // With the default X dead zone of 50, 16000 of 32767 falls inside it.
  host.Joysticks.MoveAxis(pad, 0, 16000);  // under half of the way
  EXPECT_TRUE(Update().Empty());
  EXPECT_EQ(input->Joystick()->StickState.lX, 0);
  host.Joysticks.MoveAxis(pad, 0, 24576);  // three quarters
  EXPECT_EQ(Update(), TInputStates{inRight});
  // This matches MapAxis's 57344 case: about 150 past the dead zone.
  EXPECT_NEAR(input->Joystick()->StickState.lX, 150, 1);
}

TEST_P(JoystickPaths, AFailingOrPulledPadGivesNothingAndRecovers) {
  host.Joysticks.MoveAxis(pad, 0, 32767);
  EXPECT_EQ(Update(), TInputStates{inRight});
  host.Joysticks.SetFailing(pad, true);
  // While reads fail, each update gives nothing. Once they work again, the pad recovers without
  // being opened again.
  EXPECT_TRUE(Update().Empty());
  EXPECT_TRUE(Update().Empty());
  host.Joysticks.SetFailing(pad, false);
  EXPECT_EQ(Update(), TInputStates{inRight});

  host.Joysticks.Detach(pad);
  EXPECT_TRUE(Update().Empty());
  // Plugged in again it is a new device, found when the devices are opened again.
  const int again = host.Joysticks.Attach("Pad", 3, 12, 1);
  host.Joysticks.MoveAxis(again, 0, -32767);
  EXPECT_TRUE(Update().Empty());
  input->OpenDevices();
  EXPECT_EQ(Update(), TInputStates{inLeft});
}

TEST_P(JoystickPaths, IDPicksTheAttachedJoystickAndOneTooFarFindsNothing) {
  TJoystick* j = input->Joystick();
  // ID 1 with only one pad attached: the joystick still counts as opened, but it has no device, no
  // system number and no states.
  j->SetID(1);
  EXPECT_TRUE(j->Opened());
  EXPECT_EQ(j->Device(), nullptr);
  EXPECT_EQ(j->SystemJoystickNumber(), -1);
  host.Joysticks.MoveAxis(pad, 0, 32767);
  EXPECT_TRUE(Update().Empty());

  const int second = host.Joysticks.Attach("Second", 2, 4, 0);
  host.Joysticks.Press(second, 1);
  // Going to ID 0 and back to 1 opens the joystick again, so it finds the second pad with 4
  // buttons. Its button 1 gives inButton2.
  j->SetID(0);
  j->SetID(1);
  EXPECT_EQ(j->DeviceButtons(), 4);
  EXPECT_EQ(Update(), TInputStates{inButton2});
  // ID -1 closes the joystick.
  j->SetID(-1);
  EXPECT_FALSE(j->Opened());
}

// Names each instance after the path its parameter selects.
INSTANTIATE_TEST_SUITE_P(Joystick, JoystickPaths, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "DirectInput" : "Multimedia"; });

TEST_F(JoystickTest, ThePlatformGetsTheConfiguredDeadZonesAndRanges) {
  host.Joysticks.Attach("Pad", 6, 8, 1);
  TJoystick* j = input->Joystick();
  j->SetDeadZoneY(20);
  input->OpenDevices();
  ASSERT_NE(j->Device(), nullptr);
  DIPROPDWORD zone;
  zone.diph.dwHow = DIPH_BYOFFSET;
  zone.diph.dwObj = 4;
  ASSERT_EQ(j->Device()->GetProperty(DIPROP_DEADZONE, &zone.diph), DI_OK);
  // A dead zone of 20 for Y is given to the device at offset 4 as 2000, in DirectInput's
  // hundredths of a percent.
  EXPECT_EQ(zone.dwData, 2000u);
  DIPROPRANGE range;
  range.diph.dwHow = DIPH_BYOFFSET;
  range.diph.dwObj = 0;
  ASSERT_EQ(j->Device()->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  // The default X range of 1000 becomes the device range -1000..1000.
  EXPECT_EQ(range.lMin, -1000);
  EXPECT_EQ(range.lMax, 1000);
  // Entries the device cannot take are marked: rotations with a range of 0, offsets
  // between axes, buttons.
  EXPECT_EQ(j->Range(12), -1);
  EXPECT_EQ(j->DeadZone(12), 0);
  EXPECT_EQ(j->DeadZone(1), -1);
  EXPECT_EQ(j->DeadZone(48), -1);
  EXPECT_EQ(j->DeadZoneX(), 50);
}

TEST_F(JoystickTest, WithoutAutoCenterTheJoystickAsksForExclusiveForegroundUse) {
  TJoystick* j = input->Joystick();
  EXPECT_EQ(j->CooperationFlags(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  // CooperationFlags stays the same because the pad offers no force feedback.
  j->SetForceFeedback(true);  // the device offers none: no difference
  EXPECT_EQ(j->CooperationFlags(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  j->SetAutoCenter(false);
  input->SetActiveOnly(false);
  // With AutoCenter off and ActiveOnly off, the flags become exclusive and foreground.
  EXPECT_EQ(j->CooperationFlags(), DISCL_EXCLUSIVE | DISCL_FOREGROUND);
}

// A device that will not give its second interface: the set-up fails, the joystick
// closes and the error reaches the caller.
TEST_F(JoystickTest, SetUpErrorsCloseTheJoystickAndPropagate) {
  host.Joysticks.Attach();
  // Passes calls on to a real DirectInput but wraps each created device other than the system
  // keyboard and mouse in TWrapped. TWrapped refuses every QueryInterface.
  struct TNoSecondInterface final : IDirectInputA {
    explicit TNoSecondInterface(IDirectInputA* real) : real_(real) {}
    HRESULT QueryInterface(REFIID, void** o) override { return *o = nullptr, E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
      const ULONG left = --refs_;
      // On the last Release, the wrapper releases the object it wraps and then deletes itself. The
      // private destructor means Release is the only way to end its life.
      if (!left) {
        real_->Release();
        delete this;
      }
      return left;
    }
    HRESULT CreateDevice(REFGUID g, IDirectInputDeviceA** d, IUnknown* o) override {
      const HRESULT hr = real_->CreateDevice(g, d, o);
      // Wraps only devices that were created successfully. The keyboard and mouse stay unwrapped
      // and open normally.
      if (hr == DI_OK && g != GUID_SysKeyboard && g != GUID_SysMouse) *d = new TWrapped(*d);
      return hr;
    }
    HRESULT EnumDevices(DWORD t, LPDIENUMDEVICESCALLBACKA c, void* x, DWORD f) override {
      return real_->EnumDevices(t, c, x, f);
    }
    HRESULT GetDeviceStatus(REFGUID g) override { return real_->GetDeviceStatus(g); }
    // Passes everything on but the request for the second interface.
    struct TWrapped final : IDirectInputDeviceA {
      explicit TWrapped(IDirectInputDeviceA* d) : d_(d) {}
      HRESULT QueryInterface(REFIID, void** o) override { return *o = nullptr, E_NOINTERFACE; }
      ULONG AddRef() override { return ++refs_; }
      ULONG Release() override {
        const ULONG left = --refs_;
        if (!left) {
          d_->Release();
          delete this;
        }
        return left;
      }
      HRESULT GetCapabilities(DIDEVCAPS* c) override { return d_->GetCapabilities(c); }
      HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA c, void* x, DWORD f) override {
        return d_->EnumObjects(c, x, f);
      }
      HRESULT GetProperty(DIPROPERTY p, DIPROPHEADER* h) override { return d_->GetProperty(p, h); }
      HRESULT SetProperty(DIPROPERTY p, const DIPROPHEADER* h) override { return d_->SetProperty(p, h); }
      HRESULT Acquire() override { return d_->Acquire(); }
      HRESULT Unacquire() override { return d_->Unacquire(); }
      HRESULT GetDeviceState(DWORD s, void* b) override { return d_->GetDeviceState(s, b); }
      HRESULT SetDataFormat(const DIDATAFORMAT* f) override { return d_->SetDataFormat(f); }
      HRESULT SetCooperativeLevel(HWND w, DWORD f) override { return d_->SetCooperativeLevel(w, f); }
      HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* i) override { return d_->GetDeviceInfo(i); }

     private:
      ~TWrapped() = default;
      IDirectInputDeviceA* d_;
      ULONG refs_ = 1;
    };

   private:
    ~TNoSecondInterface() = default;
    IDirectInputA* real_;
    ULONG refs_ = 1;
  };
  // A static pointer lets the captureless lambda below, made into a function pointer by unary +,
  // reach make.
  static IDirectInputA* (*make)() = [] {
    IDirectInputA* real = nullptr;
    DirectInputCreateA(nullptr, DIRECTINPUT_VERSION, &real, nullptr);
    return static_cast<IDirectInputA*>(new TNoSecondInterface(real));
  };
  // Devices are closed and libraries released first, so the next OpenDevices loads the swapped
  // module.
  input->CloseDevices();
  ReleaseLoadedLibraries();
  RegisterModule("DInput.dll", {{"DirectInputCreateA", ToFarProc(+[](HINSTANCE__*, DWORD, IDirectInputA** out, IUnknown*) -> HRESULT {
                                   *out = make();
                                   return DI_OK;
                                 })}});
  EXPECT_THROW(input->OpenDevices(), EIntfCastError);
  EXPECT_FALSE(input->Joystick()->Opened());
  EXPECT_EQ(input->Joystick()->Device(), nullptr);
  // Closes the devices and brings back the real module for later tests.
  input->CloseDevices();
  ReleaseLoadedLibraries();
  RegisterDirectInputModule();
}

}  // namespace
