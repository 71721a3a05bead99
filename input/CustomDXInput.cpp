/*
 * Ties the input devices to their form. The component finds the nearest owning form, creates its
 * three devices, which register themselves in devices_, and hooks the form's window procedure.
 * OpenDevices runs on construction, on Loaded and when UseDirectInput changes: it closes
 * everything, takes the shared DirectInput object if wanted, opens each device and sets its
 * cooperative level. The hook re-applies levels when the window is created and re-acquires devices
 * on activation. UpdateInput merges the bound devices' polled states into States.
 */
#include <vantir/input/CustomDXInput.h>

#include <algorithm>

#include <vantir/components/DXConsts.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/input/Joystick.h>
#include <vantir/input/Keyboard.h>
#include <vantir/input/Mouse.h>
#include <vantir/input/SharedDirectInput.h>

VANTIR_DEFINE_CLASS(TCustomDXInput, TComponent, [](auto&) {})
VANTIR_DEFINE_CLASS(TDXInput, TCustomDXInput, [](auto& c) {
  c.Property("ActiveOnly", &TDXInput::ActiveOnly, &TDXInput::SetActiveOnly);
  c.Property("Joystick", &TDXInput::Joystick);
  c.Property("Keyboard", &TDXInput::Keyboard);
  c.Property("Mouse", &TDXInput::Mouse);
  c.Property("UseDirectInput", &TDXInput::UseDirectInput, &TDXInput::SetUseDirectInput);
})

namespace {
TForm* FirstFormAmong(TComponent* owner) {
  // The owner itself counts, so a component owned directly by a form finds that form; otherwise
  // the nearest form up the chain is used.
  for (TComponent* c = owner; c; c = c->Owner())
    if (auto* form = dynamic_cast<TForm*>(c)) return form;
  return nullptr;
}
}  // namespace

TCustomDXInput::TCustomDXInput(TComponent* owner) : TComponent(owner) {
  // Looked for first, so that a failed construction leaves no devices behind.
  ownerForm_ = FirstFormAmong(owner);
  if (!ownerForm_) throw EDXInputError(SFormNotFound);
  joystick_ = new TJoystick(this);
  keyboard_ = new TKeyboard(this);
  mouse_ = new TMouse(this);
  // useDirectInput_ starts false, so this call changes it and opens the devices.
  SetUseDirectInput(true);
  // this goes in as the data pointer, which the callback casts back to reach FormWndProc.
  hook_ = new TControlSubClass(
      ownerForm_,
      [](TObject* data, TMessage& message, const TWndMethod& previous) {
        static_cast<TCustomDXInput*>(data)->FormWndProc(message, previous);
      },
      this);
}

TCustomDXInput::~TCustomDXInput() {
  CloseDevices();
  delete joystick_;
  delete keyboard_;
  delete mouse_;
  delete hook_;
  while (!devices_.empty()) delete devices_.back();
}

void TCustomDXInput::UnregisterDevice(TCustomInput* device) {
  devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
}

void TCustomDXInput::Loaded() {
  TComponent::Loaded();
  // Properties read from a stored form take effect only once loading ends, when the devices open
  // here.
  OpenDevices();
}

HWND TCustomDXInput::FormWindow() const {
  return ownerForm_ && ownerForm_->HandleAllocated() ? ownerForm_->Handle() : nullptr;
}

bool TCustomDXInput::OwnerFormInFront() const {
  const HWND window = FormWindow();
  return window && GetForegroundWindow() == window;
}

void TCustomDXInput::SetActiveOnly(bool value) {
  if (value == activeOnly_) return;
  activeOnly_ = value;
  // While loading, Loaded's OpenDevices applies the level later.
  if (IsLoading()) return;
  for (TCustomInput* d : devices_) d->ApplyCooperation(FormWindow());
}

void TCustomDXInput::SetUseDirectInput(bool value) {
  if (value == useDirectInput_) return;
  useDirectInput_ = value;
  OpenDevices();
}

void TCustomDXInput::OpenDevices() {
  CloseDevices();
  // At design time the devices stay closed.
  if (IsDesigning()) return;
  if (useDirectInput_) directInput_ = ObtainSharedDirectInput();
  for (TCustomInput* d : devices_) d->OpenDevice();
  // A form without a window yet gets its cooperative levels when the window is made.
  for (TCustomInput* d : devices_) d->ApplyCooperation(FormWindow());
  // Polls once so polledStates_ matches the freshly opened devices.
  UpdateInput();
}

void TCustomDXInput::CloseDevices() {
  for (TCustomInput* d : devices_) d->CloseDevice();
  ReleaseSharedDirectInput(directInput_);
}

void TCustomDXInput::UpdateInput() {
  TInputStates polled;
  for (TCustomInput* d : devices_) {
    d->PollDevice();
    // Unbound devices are still polled, keeping their own States current, but add nothing here.
    if (d->BindInputStates) polled += d->States;
  }
  // States follows the changes only, so a consumer's own edits last until the input
  // changes.
  States += polled - polledStates_;
  States -= polledStates_ - polled;
  polledStates_ = polled;
}

void TCustomDXInput::FormWndProc(TMessage& message, const TWndMethod& previous) {
  // The form handles the message first, so on WM_CREATE the window handle already exists.
  previous(message);
  switch (message.Msg) {
    case WM_CREATE:
      for (TCustomInput* d : devices_) d->ApplyCooperation(FormWindow());
      break;
    case WM_ACTIVATE:
      // A low word of zero is WA_INACTIVE; any other value means the form became active.
      if (LOWORD(static_cast<DWORD>(message.WParam)) != 0)
        for (TCustomInput* d : devices_) d->Reacquire();
      break;
    case WM_ACTIVATEAPP:
      // A nonzero wParam means the application is being activated.
      if (message.WParam != 0)
        for (TCustomInput* d : devices_) d->Reacquire();
      break;
    default: break;
  }
}
