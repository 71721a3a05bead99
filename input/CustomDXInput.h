#pragma once
// The input component: owns a joystick, a keyboard and a mouse, opens them (through
// the shared DirectInput object when wanted and present), follows its form's
// activation to re-acquire them, and on UpdateInput polls every device and folds the
// bound devices' states into States by their changes.
#include <vector>

#include <vantir/components/ControlSubClass.h>
#include <vantir/framework/Classes.h>
#include <vantir/framework/Forms.h>
#include <vantir/input/CustomInput.h>

class TJoystick;
class TKeyboard;
class TMouse;

// The input component: polls keyboard, joystick and mouse (UpdateInput) into one set,
// States.
class TCustomDXInput : public TComponent {
  VANTIR_CLASS(TCustomDXInput)
 public:
  // Fails with EDXInputError when no form is among the owners.
  explicit TCustomDXInput(TComponent* owner);
  ~TCustomDXInput() override;

  bool ActiveOnly() const { return activeOnly_; }
  void SetActiveOnly(bool value);
  bool UseDirectInput() const { return useDirectInput_; }
  void SetUseDirectInput(bool value);
  TJoystick* Joystick() const { return joystick_; }
  TKeyboard* Keyboard() const { return keyboard_; }
  TMouse* Mouse() const { return mouse_; }
  TForm* OwnerForm() const { return ownerForm_; }
  // This component's reference to the shared DirectInput object, or nullptr.
  IDirectInputA* DirectInput() const { return directInput_; }
  const std::vector<TCustomInput*>& DeviceList() const { return devices_; }

  // What consumers read. A consumer may take a state out after acting on it: it stays
  // out until its input is released and pressed again.
  TInputStates States;
  // The union of the bound devices' states at the previous UpdateInput.
  TInputStates PolledStates() const { return polledStates_; }

  void OpenDevices();
  void CloseDevices();
  void UpdateInput();

  void Loaded() override;

  // Whether the owning form's window is the foreground window.
  bool OwnerFormInFront() const;
  // For the devices' construction and destruction.
  void RegisterDevice(TCustomInput* device) { devices_.push_back(device); }
  void UnregisterDevice(TCustomInput* device);

 private:
  void FormWndProc(TMessage& message, const TWndMethod& previous);
  HWND FormWindow() const;

  bool activeOnly_ = true;
  bool useDirectInput_ = false;  // the constructor turns it on, which opens the devices
  std::vector<TCustomInput*> devices_;
  TJoystick* joystick_ = nullptr;
  TKeyboard* keyboard_ = nullptr;
  TMouse* mouse_ = nullptr;
  TForm* ownerForm_ = nullptr;
  TControlSubClass* hook_ = nullptr;
  IDirectInputA* directInput_ = nullptr;
  TInputStates polledStates_;
};

// The input component with its published properties, as stored forms name it.
class TDXInput : public TCustomDXInput {
  VANTIR_CLASS(TDXInput)
 public:
  using TCustomDXInput::TCustomDXInput;
};
