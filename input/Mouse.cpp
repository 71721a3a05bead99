/*
 * Reads the mouse only through a DirectInput mouse device: OpenDevice throws when there is no
 * DirectInput object, and each poll turns the signs of the relative X and Y moves and the first
 * three button bytes into input states.
 */
#include <vantir/input/Mouse.h>

#include <vantir/components/DXConsts.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/input/CustomDXInput.h>

VANTIR_DEFINE_CLASS(TMouse, TCustomInput, [](auto&) {})

TMouse::TMouse(TCustomDXInput* owner) : TCustomInput(owner) {
  BindInputStates = false;
  // The field, not the setter: nothing to reopen yet.
  SetEnabledQuietly(false);
}

void TMouse::CloseDevice() {
  MouseState = DIMOUSESTATE{};
  TCustomInput::CloseDevice();
}

void TMouse::OpenDevice() {
  CloseDevice();
  if (!Enabled() || Owner()->IsDesigning()) return;
  IDirectInputA* directInput = Owner()->DirectInput();
  // There is no fallback here, so a missing DirectInput object is an error rather than a closed
  // device.
  if (!directInput) throw EDXInputError(SMouseNeedsDirectInput);
  if (directInput->CreateDevice(GUID_SysMouse, &device_, nullptr) != DI_OK || !device_) {
    device_ = nullptr;
    return;
  }
  device_->SetDataFormat(&c_dfDIMouse);
  deviceButtons_ = 3;
  TCustomInput::OpenDevice();
}

void TMouse::PollDevice() {
  // Zeroed first, so a closed or shut-out mouse gives no movement and no buttons.
  MouseState = DIMOUSESTATE{};
  States = {};
  if (!Opened() || ShutOut()) return;
  if (device_) ReadDeviceState(sizeof MouseState, &MouseState);
  // Only the sign counts: an lX of -3 gives inLeft, and any lY below 0 gives inUp.
  if (MouseState.lX < 0) States.Include(inLeft);
  if (MouseState.lX > 0) States.Include(inRight);
  if (MouseState.lY < 0) States.Include(inUp);
  if (MouseState.lY > 0) States.Include(inDown);
  // Button b maps to inButton1 + b, so the three button states must be consecutive.
  for (int b = 0; b < 3; ++b)
    if (MouseState.rgbButtons[b] & 0x80) States.Include(static_cast<TInputState>(inButton1 + b));
}
