// Gamepads through SDL2, played by SDL's virtual joysticks: the same pad moves the
// states through DirectInput and through the multimedia calls, and plugging pads in
// and out while polling is safe.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include <vantir/platform/sdl/SdlJoysticks.h>
#include "tests/input/InputFixture.h"

namespace {

// Owns one SDL virtual gamepad with 2 axes, 4 buttons and 1 hat, opened as soon as it is attached;
// Ok reports whether attaching and opening both succeeded.
class SdlPad {
 public:
  SdlPad() {
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 1);
    if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
  }
  ~SdlPad() { Unplug(); }
  bool Ok() const { return joystick_ != nullptr; }
  void Axis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
  void Button(int button, bool down) { SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0); }
  // Closes the pad, then detaches it by searching the device list for its instance ID, because the
  // index from attaching may have moved once other pads came or went; a second call returns at
  // once.
  void Unplug() {
    if (!joystick_) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }

 private:
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

// Runs each test with DirectInput on and off: with it on, the joystick has a DirectInput device
// and no system joystick number (-1); with it off, the reverse, as SetUp checks.
class SdlJoystick : public InputTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    // SDL is started and the pad attached before OpenDevices lists the devices, so the pad is
    // there to be found when the joystick opens.
    sdl = std::make_unique<TSdlJoysticks>();
    ASSERT_TRUE(sdl->Available()) << SDL_GetError();
    pad = std::make_unique<SdlPad>();
    ASSERT_TRUE(pad->Ok()) << SDL_GetError();
    input->SetUseDirectInput(GetParam());
    input->OpenDevices();
    ASSERT_EQ(input->Joystick()->Device() != nullptr, GetParam());
    ASSERT_EQ(input->Joystick()->SystemJoystickNumber() == -1, GetParam());
  }
  void TearDown() override {
    delete form;  // the devices go before SDL stops
    form = nullptr;
    // The pads are detached while SDL still runs; sdl is reset only after them.
    pad.reset();
    second.reset();
    sdl.reset();
    InputTest::TearDown();
  }
  std::unique_ptr<TSdlJoysticks> sdl;
  std::unique_ptr<SdlPad> pad;
  std::unique_ptr<SdlPad> second;
};

TEST_P(SdlJoystick, ThePadMovesLeftAndRightAndPressesButton1) {
  // The 4 matches the button count given to SDL_JoystickAttachVirtual in SdlPad.
  EXPECT_EQ(input->Joystick()->DeviceButtons(), 4);
  EXPECT_TRUE(Update().Empty());
  pad->Axis(0, -32768);
  EXPECT_EQ(Update(), TInputStates{inLeft});
  pad->Axis(0, 32767);
  pad->Button(0, true);
  EXPECT_EQ(Update(), (TInputStates{inRight, inButton1}));
  pad->Axis(0, 0);
  pad->Button(0, false);
  EXPECT_TRUE(Update().Empty());
}

TEST_P(SdlJoystick, PadsComeAndGoWhilePolling) {
  pad->Axis(0, 32767);
  EXPECT_EQ(Update(), TInputStates{inRight});
  second = std::make_unique<SdlPad>();
  ASSERT_TRUE(second->Ok());
  second->Button(1, true);
  // Button index 1 on the second pad would give inButton2, yet only the first pad's push to the
  // right shows.
  EXPECT_EQ(Update(), TInputStates{inRight}) << "ID 0 is still the first pad";

  pad->Unplug();
  // With the opened pad gone, polling gives empty states and does not switch to the other pad by
  // itself.
  for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(Update().Empty());
  // The next listing finds the pad that is left.
  input->OpenDevices();
  EXPECT_EQ(Update(), TInputStates{inButton2});
  second->Unplug();
  EXPECT_TRUE(Update().Empty());
  input->OpenDevices();
  // With no pads left, reopening finds no device on either path.
  EXPECT_FALSE(input->Joystick()->Device());
  EXPECT_EQ(input->Joystick()->SystemJoystickNumber(), -1);
  EXPECT_TRUE(Update().Empty());
}

INSTANTIATE_TEST_SUITE_P(Sdl, SdlJoystick, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "DirectInput" : "Multimedia"; });

}  // namespace
