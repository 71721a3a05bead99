#include "game/ProgramOptions.h"

const char* const kProgramVersion = "1.0";

TProgramOptions ParseProgramOptions(const std::vector<std::string>& args) {
  TProgramOptions o;
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h")
      o.Help = true;
    else if (a == "--version")
      o.Version = true;
    else if (a == "--gamepad")
      o.Gamepad = true;
    else if (a == "--autoplay")
      o.AutoPlay = true;
    else if (o.Error.empty())
      o.Error = "unknown option '" + a + "'";
  }
  return o;
}

std::string ProgramUsage(const std::string& programName) {
  return "Usage: " + programName + " [--gamepad] [--autoplay]\n"
         "A block breaker whose blocks fall from the top.\n"
         "\n"
         "  --gamepad   play with the first game controller as well as the keyboard\n"
         "  --autoplay  start a game at once; the paddle follows the ball by itself\n"
         "  --help      show this text and exit\n"
         "  --version   show the version and exit\n"
         "\n"
         "Keys: F1 start, F2 pause, F3 minimise, Esc exit, 1 2 3 paddle speed,\n"
         "F4 ranking; the cursor keys, H J K L or the keypad move the paddle.\n"
         "The ranking is kept in Vantir.rnk in the current directory.\n";
}
