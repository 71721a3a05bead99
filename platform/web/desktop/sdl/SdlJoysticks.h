#pragma once
// On the page a desktop program's joysticks are the browser's gamepads: TSdlJoysticks
// is TWebGamepads under the desktop's name, so the same source builds for the page
// unchanged. The package for the page installs this header as
// <vantir/platform/sdl/SdlJoysticks.h>.
#include <vantir/platform/web/WebGamepads.h>

class TSdlJoysticks : public TWebGamepads {
 public:
  // The browser always offers its gamepads (none may be connected yet).
  bool Available() const { return true; }
};
