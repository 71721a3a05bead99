/*
 * Checks how TDXInput turns keyboard, joystick and mouse input into its States set, one update at
 * a time, on the scripted headless host from InputFixture.h. Each test presses keys or moves
 * devices through the host, pumps messages, and then calls Update, which runs UpdateInput and
 * returns States. Other tests cover the DirectInput object that components share and its release
 * in either order, the key-state fallback when no DirectInput module is registered, the search for
 * an owner form, and cooperative levels that follow ActiveOnly and window activation.
 */
#include <gtest/gtest.h>

#include <memory>

#include <vantir/components/DXConsts.h>
#include "tests/input/InputFixture.h"

namespace {

using DXInputTest = InputTest;

TEST_F(DXInputTest, StatesFollowTheKeysFrameByFrame) {
  Down(VK_LEFT);
  // A held key gives its state on every update, not only on the first one.
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(Update(), TInputStates{inLeft}) << frame;
  Up(VK_LEFT);
  EXPECT_TRUE(Update().Empty());
}

TEST_F(DXInputTest, AStateTakenOutByTheConsumerStaysOutUntilPressedAgain) {
  Down(VK_LEFT);
  Update();
  // After the consumer removes a state, it stays out while the key is held, though PolledStates
  // still reports it. Only a release and a new press bring it back.
  input->States.Exclude(inLeft);
  EXPECT_TRUE(Update().Empty());
  EXPECT_TRUE(Update().Empty());
  EXPECT_EQ(input->PolledStates(), TInputStates{inLeft});
  Up(VK_LEFT);
  EXPECT_TRUE(Update().Empty());
  Down(VK_LEFT);
  EXPECT_EQ(Update(), TInputStates{inLeft});

  // One put in by the consumer stays until its input goes from pressed to released.
  input->States.Include(inButton5);
  EXPECT_EQ(Update(), (TInputStates{inLeft, inButton5}));
}

TEST_F(DXInputTest, KeyboardAndJoystickAddUpAndAnUnboundDeviceAddsNothing) {
  const int pad = host.Joysticks.Attach();
  input->OpenDevices();  // finds the pad
  Down(VK_LEFT);
  // Full positive deflection on axis 0 gives inRight. The keyboard's inLeft and the joystick's
  // inRight are combined into one set.
  host.Joysticks.MoveAxis(pad, 0, 32767);
  EXPECT_EQ(Update(), (TInputStates{inLeft, inRight}));

  // With BindInputStates off, the joystick still polls into its own States but adds nothing to the
  // component's States.
  input->Joystick()->BindInputStates = false;
  EXPECT_EQ(Update(), TInputStates{inLeft});
  EXPECT_EQ(input->Joystick()->States, TInputStates{inRight}) << "still polled";
}

TEST_F(DXInputTest, TwoComponentsShareOneDirectInputAndReleaseItInEitherOrder) {
  for (bool firstGoesFirst : {true, false}) {
    SCOPED_TRACE(firstGoesFirst);
    // A second component reuses the first one's DirectInput. SharedDirectInputHolders counts the
    // components that hold it.
    auto* second = new TDXInput(form);
    EXPECT_EQ(second->DirectInput(), input->DirectInput());
    EXPECT_EQ(SharedDirectInputHolders(), 2);
    Down(VK_UP);
    // One pass deletes the older component and the next deletes the newer one. The survivor must
    // still read keys after the other has let go.
    TDXInput* gone = firstGoesFirst ? input : second;
    TDXInput* left = firstGoesFirst ? second : input;
    delete gone;
    EXPECT_EQ(SharedDirectInputHolders(), 1);
    left->UpdateInput();
    EXPECT_EQ(left->States, TInputStates{inUp});
    Up(VK_UP);
    // Keeps input pointing at a live component for the next pass and for TearDown.
    input = left;
  }
  delete input;
  EXPECT_EQ(SharedDirectInputHolders(), 0);
  input = new TDXInput(form);
  EXPECT_EQ(SharedDirectInputHolders(), 1) << "made again for a newcomer";
}

TEST_F(DXInputTest, WithoutDirectInputTheKeyboardReadsTheKeyStateAndTheMouseRefuses) {
  delete input;
  // Loaded libraries are released before the module is withdrawn, so the new component cannot
  // reuse a DirectInput that is already loaded.
  ReleaseLoadedLibraries();
  WithdrawModule("DInput.dll");
  input = new TDXInput(form);
  EXPECT_EQ(input->DirectInput(), nullptr);
  EXPECT_TRUE(input->Keyboard()->Opened());
  EXPECT_EQ(input->Keyboard()->Device(), nullptr);
  // J (74) is one of inDown's codes in the default table, read here from the key state.
  Down('J');
  EXPECT_EQ(Update(), TInputStates{inDown});
  try {
    input->Mouse()->SetEnabled(true);
    ADD_FAILURE();
  } catch (const EDXInputError& e) {
    EXPECT_STREQ(e.what(), SMouseNeedsDirectInput);
  }
  EXPECT_FALSE(input->Mouse()->Opened());
  delete input;
  input = nullptr;
  // Registers the real module again, for the construction below and for later tests.
  RegisterDirectInputModule();
  input = new TDXInput(form);
  EXPECT_NE(input->DirectInput(), nullptr);
}

TEST_F(DXInputTest, TheMouseMovesAndClicksThroughDirectInput) {
  TMouse* mouse = input->Mouse();
  EXPECT_FALSE(mouse->Enabled());
  EXPECT_FALSE(mouse->BindInputStates);
  mouse->SetEnabled(true);
  mouse->BindInputStates = true;
  ASSERT_TRUE(mouse->Opened());
  EXPECT_EQ(mouse->DeviceButtons(), 3);
  EXPECT_TRUE(Update().Empty());  // acquires it: movement counts from here

  host.MoveMouse(-5, 3, 120);
  host.MouseButton(0, true);
  host.MouseButton(3, true);  // the fourth button gives nothing
  Pump();
  // Movement of -5 in X gives inLeft, +3 in Y gives inDown, and button 0 gives inButton1. The
  // wheel value lands in lZ but gives no state.
  EXPECT_EQ(Update(), (TInputStates{inLeft, inDown, inButton1}));
  EXPECT_EQ(mouse->MouseState.lX, -5);
  EXPECT_EQ(mouse->MouseState.lZ, 120);
  // Movement is counted since the last reading.
  EXPECT_EQ(Update(), TInputStates{inButton1});
  host.MoveMouse(2, -4);
  host.MouseButton(0, false);
  host.MouseButton(3, false);
  host.MouseButton(2, true);
  Pump();
  // The opposite movement gives inRight and inUp, and button 2 gives inButton3.
  EXPECT_EQ(Update(), (TInputStates{inRight, inUp, inButton3}));
  host.MouseButton(2, false);
  Pump();
}

TEST_F(DXInputTest, NoFormAmongTheOwnersFailsConstruction) {
  TComponent loose(nullptr);
  try {
    TDXInput orphan(&loose);
    ADD_FAILURE();
  } catch (const EDXInputError& e) {
    EXPECT_STREQ(e.what(), SFormNotFound);
  }
  // A construction that fails leaves nothing registered with the owner.
  EXPECT_EQ(loose.ComponentCount(), 0);
  // A form further up the chain is found.
  auto* holder = new TComponent(form);
  auto* nested = new TDXInput(holder);
  EXPECT_EQ(nested->OwnerForm(), form);
}

TEST_F(DXInputTest, ActivationReacquiresAndActiveOnlySetsTheCooperativeLevel) {
  EXPECT_EQ(input->Keyboard()->CooperationFlags(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  Down(VK_DOWN);
  EXPECT_EQ(Update(), TInputStates{inDown});
  // Losing the foreground empties States even though the key is still down.
  LoseForeground();
  EXPECT_TRUE(Update().Empty());
  // Without ActiveOnly the keyboard reads in the background too.
  input->SetActiveOnly(false);
  EXPECT_EQ(input->Keyboard()->CooperationFlags(), DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  EXPECT_EQ(Update(), TInputStates{inDown});
  input->SetActiveOnly(true);
  host.Activate(form->Handle());
  Pump();
  // The activation acquired the device again before the next read.
  EXPECT_EQ(input->Keyboard()->Device()->Acquire(), DI_NOEFFECT);
  EXPECT_EQ(Update(), TInputStates{inDown});
}

}  // namespace

namespace {

// A component made before its form has a window gets its levels when the window is
// made: a foreground level then keeps the keyboard from another window's keys.
TEST_F(DXInputTest, TheFormsNewWindowGetsTheCooperativeLevels) {
  auto* later = new TForm(nullptr);
  auto* early = new TDXInput(later);
  ASSERT_FALSE(later->HandleAllocated());
  IDirectInputDeviceA* keyboard = early->Keyboard()->Device();
  ASSERT_NE(keyboard, nullptr);
  ASSERT_EQ(keyboard->Acquire(), DI_OK) << "no window yet: the background level";
  keyboard->Unacquire();
  later->Handle();  // WM_CREATE
  EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO) << "the form is not in front";
  // Deleting the form also deletes early, which it owns.
  delete later;
}

}  // namespace
