#pragma once
// The mouse device, read through DirectInput only: movement gives the direction
// states, the first three buttons inButton1 to inButton3.
#include <vantir/input/CustomInput.h>

// The mouse as an input device: its moves and buttons since the last poll.
class TMouse : public TCustomInput {
  VANTIR_CLASS(TMouse)
 public:
  // Not bound and not enabled until asked for.
  explicit TMouse(TCustomDXInput* owner);

  // Movement since the last poll, the wheel and four buttons.
  DIMOUSESTATE MouseState;

  void CloseDevice() override;
  void OpenDevice() override;
  void PollDevice() override;
};
