#pragma once
// The command line of the program: vantir [--gamepad] [--autoplay] [--lang en|ja]
// [--ranking-server ADDRESS] [--help] [--version]; the options of headless play, recordings and replays are read by
// game/PlayOptions.h. ProgramUsage is the one help text for all of them.
#include <string>
#include <vector>

struct TProgramOptions {
  bool Help = false;
  bool Version = false;
  bool Gamepad = false;   // play with the first joystick as well as the keyboard
  bool AutoPlay = false;  // start a game at once and let the paddle follow the ball
  std::string Language;   // --lang en|ja; empty when not given
  std::string RankingServer;  // --ranking-server ADDRESS; empty when not given
  std::string Error;      // a word the program does not know; empty when all is well
};

// Arguments after the program's name. Arguments the desktop toolkit takes for itself
// are gone by then.
TProgramOptions ParseProgramOptions(const std::vector<std::string>& args);

std::string ProgramUsage(const std::string& programName);
extern const char* const kProgramVersion;
