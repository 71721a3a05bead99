#pragma once
// The browser's gamepads (Gamepad API) as joysticks of the platform: DirectInput and
// joyGetPosEx see them as they see the desktop's pads. Registered while it exists;
// the page listens for pads from the first one made (the browser then polls its pads
// every display frame, so a program that plays without pads makes none).
// A browser shows a pad only once a button of it is pressed, so pads appear at any
// time: OnChange is called (from the program's event processing) when one comes or goes.
#include <functional>
#include <memory>

class TWebGamepads {
 public:
  TWebGamepads();
  ~TWebGamepads();
  TWebGamepads(const TWebGamepads&) = delete;
  TWebGamepads& operator=(const TWebGamepads&) = delete;

  std::function<void()> OnChange;
  // A button that starts a game was pressed on a pad (0, the first face button, or 9,
  // start, in the standard layout), also while the program reads no pads.
  std::function<void(int button)> OnStartButton;

  struct TImpl;

 private:
  std::unique_ptr<TImpl> impl_;
};

// The page saw a pad come or go: tells the registered pads' OnChange (the web host
// calls it).
void WebGamepadsChanged();
// A pad's start button or first face button was pressed (the web host calls it).
void WebGamepadStartButton(int button);
