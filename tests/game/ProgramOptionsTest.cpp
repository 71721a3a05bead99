#include <gtest/gtest.h>

#include "game/ProgramOptions.h"

namespace {

TEST(ProgramOptions, ReadsEachOptionAndNamesAnUnknownOne) {
  struct Case {
    std::vector<std::string> args;
    bool help, version, gamepad, autoplay;
    std::string error;
  } cases[] = {
      {{}, false, false, false, false, ""},
      {{"--help"}, true, false, false, false, ""},
      {{"-h"}, true, false, false, false, ""},
      {{"--version"}, false, true, false, false, ""},
      {{"--gamepad", "--autoplay"}, false, false, true, true, ""},
      {{"--autoplay", "--fast", "x"}, false, false, false, true, "unknown option '--fast'"},
  };
  for (const auto& c : cases) {
    const TProgramOptions o = ParseProgramOptions(c.args);
    EXPECT_EQ(o.Help, c.help);
    EXPECT_EQ(o.Version, c.version);
    EXPECT_EQ(o.Gamepad, c.gamepad);
    EXPECT_EQ(o.AutoPlay, c.autoplay);
    EXPECT_EQ(o.Error, c.error);
  }
}

}  // namespace
