#pragma once
// The help menu's windows: how to play, and what the program is.
#include <string>

// The rules and the keys in a modal window; Enter or Esc closes it.
void ShowHowToPlay();
// The program's name, version and licence in a message box.
std::string AboutText();
void ShowAbout();
