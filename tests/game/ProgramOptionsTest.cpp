/*
 * Checks the command-line parser and the help text that describes it. The first test feeds
 * argument lists to ParseProgramOptions and compares every field of the returned options,
 * including the exact error message. The second splits ProgramUsage's output at its first blank
 * line into usage lines and explanations, then checks that each option appears in both, is
 * explained under its own heading, and that no line runs past 82 bytes.
 */
#include <gtest/gtest.h>

#include "game/ProgramOptions.h"

namespace {

TEST(ProgramOptions, ReadsEachOptionAndNamesAnUnknownOne) {
  // The error field holds the exact message expected, and an empty one means parsing succeeded.
  // The cases show that flags read before an unknown option still count, and that "--lang" takes
  // the next word as its value even when that word is an option, so "--autoplay" there stays
  // unset.
  struct Case {
    std::vector<std::string> args;
    bool help, version, gamepad, autoplay;
    std::string error;
    // These defaults let most rows leave out the language and server, which then must come back
    // empty.
    std::string language = "";
    std::string server = "";
  } cases[] = {
      {{}, false, false, false, false, ""},
      {{"--help"}, true, false, false, false, ""},
      {{"-h"}, true, false, false, false, ""},
      {{"--version"}, false, true, false, false, ""},
      {{"--gamepad", "--autoplay"}, false, false, true, true, ""},
      {{"--autoplay", "--fast", "x"}, false, false, false, true, "unknown option '--fast'"},
      {{"--lang", "en", "--autoplay"}, false, false, false, true, "", "en"},
      {{"--lang=ja"}, false, false, false, false, "", "ja"},
      {{"--lang", "fr"}, false, false, false, false, "--lang takes en or ja, not 'fr'"},
      {{"--lang"}, false, false, false, false, "--lang takes en or ja"},
      {{"--lang", "--autoplay"}, false, false, false, false, "--lang takes en or ja, not '--autoplay'"},
      // Control bytes would retitle and clear the terminal the error is printed on.
      {{"--lang=\x1B]0;x\a\x1B[2J"}, false, false, false, false,
       "--lang takes en or ja, not '\\x1B]0;x\\x07\\x1B[2J'"},
      {{"--\x1B[2J\xC2\x9B" "2J"}, false, false, false, false, "unknown option '--\\x1B[2J\\xC2\\x9B2J'"},
      {{"--ranking-server", "http://127.0.0.1:8080"}, false, false, false, false, "", "", "http://127.0.0.1:8080"},
      {{"--ranking-server=https://r.example/v"}, false, false, false, false, "", "", "https://r.example/v"},
      {{"--ranking-server"}, false, false, false, false, "--ranking-server takes the world ranking service's address"},
      {{"--ranking-server="}, false, false, false, false, "--ranking-server takes the world ranking service's address"},
  };
  // Each row is parsed on its own and all seven fields are compared, so a case fails if any
  // unrelated flag changes.
  for (const auto& c : cases) {
    const TProgramOptions o = ParseProgramOptions(c.args);
    EXPECT_EQ(o.Help, c.help);
    EXPECT_EQ(o.Version, c.version);
    EXPECT_EQ(o.Gamepad, c.gamepad);
    EXPECT_EQ(o.AutoPlay, c.autoplay);
    // For control bytes, the expected message holds their escaped text, such as a backslash
    // followed by x1B, and never the raw bytes.
    EXPECT_EQ(o.Error, c.error);
    EXPECT_EQ(o.Language, c.language);
    EXPECT_EQ(o.RankingServer, c.server);
  }
}

// One help text: every option of both parsers in the usage lines and explained once
// under its heading (playing, headless, recording).
TEST(ProgramOptions, TheHelpNamesEveryOptionInItsUsageAndItsGroup) {
  const std::string help = ProgramUsage("vantir");
  // Everything after the first blank line counts as the explanations, so a later search starting
  // at body never matches the usage lines.
  const size_t body = help.find("\n\n");
  ASSERT_NE(body, std::string::npos);
  const std::string usage = help.substr(0, body);
  // The asserts fix the order Playing, Headless, Recording, so a position past an option's group
  // heading places it under that heading or a later one.
  const size_t playing = help.find("Playing"), headless = help.find("Headless"),
               recording = help.find("Recording");
  ASSERT_LT(playing, headless);
  ASSERT_LT(headless, recording);
  const struct {
    const char* option;
    size_t group;
  } options[] = {{"--gamepad", playing},  {"--autoplay", playing}, {"--seed N", playing},
                 {"--lang en|ja", playing}, {"--ranking-server ADDRESS", playing},
                 {"--headless", headless}, {"--frames N", headless}, {"--games N", headless},
                 {"--keys FILE", headless}, {"--name NAME", headless}, {"--ranking FILE", headless},
                 {"--record FILE", recording}, {"--replay FILE", recording}, {"--help", recording},
                 {"--version", recording}};
  for (const auto& o : options) {
    EXPECT_NE(usage.find(o.option), std::string::npos) << o.option << " in the usage lines";
    // Explanation lines start with a newline and two spaces, which keeps a mention of the option
    // inside another line's text from counting.
    const size_t explained = help.find(std::string("\n  ") + o.option, body);
    EXPECT_NE(explained, std::string::npos) << o.option << " explained";
    EXPECT_GT(explained, o.group) << o.option << " under its heading";
  }
  for (size_t start = 0, end; start < help.size(); start = end + 1) {
    end = help.find('\n', start);
    // Width is counted in bytes between newlines, not in characters.
    EXPECT_LE(end - start, 82u) << help.substr(start, end - start);
  }
}

}  // namespace
