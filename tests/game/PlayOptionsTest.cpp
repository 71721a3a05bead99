/*
 * Checks the command-line options of a play run in two steps. TakePlayOptions removes the options
 * it knows from the argument list and fills a TPlayOptions with them, leaving the rest, such as
 * --gamepad and --autoplay, in place. CheckPlayOptions then judges the combination, told
 * separately whether autoplay is on, and puts any refusal in Error. Numbers may carry leading
 * zeros but must fit their range, and control bytes in a value are shown escaped in the message.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "game/PlayOptions.h"

namespace {

// Runs both steps in the order the program needs: take first, then check, since a combination can
// only be judged once every option is known.
TPlayOptions Parse(std::vector<std::string> args, bool autoPlay = false) {
  TPlayOptions o = TakePlayOptions(args);
  CheckPlayOptions(o, autoPlay);
  return o;
}

TEST(PlayOptionsTest, TakesItsOptionsAndLeavesTheProgramsOwn) {
  std::vector<std::string> args = {"--gamepad", "--headless", "--seed", "42", "--frames", "600",
                                   "--keys", "k.txt", "--name", "テスト", "--ranking", "r.rnk",
                                   "--record", "out.vrp", "--autoplay"};
  const TPlayOptions o = TakePlayOptions(args);
  // Only the options TakePlayOptions does not know stay, in their original order.
  EXPECT_EQ(args, (std::vector<std::string>{"--gamepad", "--autoplay"}));
  EXPECT_TRUE(o.Headless);
  EXPECT_EQ(o.Seed, 42u);
  EXPECT_EQ(o.Frames, 600u);
  // Games is 1 when --games is absent.
  EXPECT_EQ(o.Games, 1u);
  EXPECT_EQ(o.KeysFile, "k.txt");
  EXPECT_EQ(o.Name, "テスト");
  EXPECT_EQ(o.RankingFile, "r.rnk");
  EXPECT_EQ(o.RecordFile, "out.vrp");
  EXPECT_EQ(o.Error, "");

  // Without --seed the seed stays empty, and the name falls back to the prompt's default.
  const TPlayOptions defaults = Parse({"--headless"});
  EXPECT_EQ(defaults.Name, "匿名");
  EXPECT_FALSE(defaults.Seed.has_value());
  EXPECT_EQ(Parse({"--headless", "--seed", "4294967295"}).Seed, 4294967295u);
  // Leading zeros are dropped before the range check, so eleven digits still give 7.
  // "0004294967296" in the refusals below is still over the range.
  EXPECT_EQ(Parse({"--headless", "--seed", "00000000007"}).Seed, 7u) << "leading zeros";
  EXPECT_EQ(Parse({"--headless", "--seed", "0000000000000"}).Seed, 0u);
  EXPECT_EQ(Parse({"--headless", "--frames", "000004294967295"}).Frames, 4294967295u);
  // Zero games are accepted with autoplay, while --frames starts from 1.
  EXPECT_EQ(Parse({"--headless", "--autoplay", "--games", "0"}, true).Games, 0u);
  // Without --headless, a replay, or a recording with a seed, is still valid, since the window
  // plays these itself.
  EXPECT_EQ(Parse({"--replay", "g.vrp"}).Error, "") << "a replay in the window";
  EXPECT_EQ(Parse({"--record", "g.vrp", "--seed", "7"}).Error, "") << "recording in the window";
}

TEST(PlayOptionsTest, BadValuesAndCombinationsAreRefused) {
  const struct {
    std::vector<std::string> args;
    bool autoPlay;
    const char* error;
  } cases[] = {
      {{"--headless", "--seed"}, false, "--seed needs a value"},
      {{"--headless", "--seed", "-1"}, false, "--seed needs a number from 0 to 4294967295, not '-1'"},
      {{"--headless", "--seed", "4294967296"}, false, "--seed needs a number from 0 to 4294967295, not '4294967296'"},
      {{"--headless", "--seed", "0004294967296"}, false, "--seed needs a number from 0 to 4294967295, not '0004294967296'"},
      {{"--headless", "--frames", "0"}, false, "--frames needs a number from 1 to 4294967295, not '0'"},
      {{"--headless", "--frames", "1e3"}, false, "--frames needs a number from 1 to 4294967295, not '1e3'"},
      {{"--headless", "--games", ""}, false, "--games needs a number from 0 to 4294967295, not ''"},
      {{"--headless", "--seed", "1\x1B[2J"}, false, "--seed needs a number from 0 to 4294967295, not '1\\x1B[2J'"},
      {{"--headless", "--keys", ""}, false, "--keys needs a non-empty value"},
      {{"--frames", "10"}, false, "--frames, --games, --keys, --name and --ranking need --headless"},
      {{"--ranking", "r.rnk"}, false, "--frames, --games, --keys, --name and --ranking need --headless"},
      {{"--headless", "--keys", "k.txt"}, true, "--keys and --autoplay both give the input; choose one"},
      {{"--headless", "--replay", "g.vrp", "--seed", "3"}, false,
       "--replay brings its own seed and input and enters no ranking; it cannot be combined with --seed, "
       "--keys, --autoplay, --record, --name, --ranking or --games"},
      {{"--headless", "--replay", "g.vrp", "--ranking", "r.rnk"}, false,
       "--replay brings its own seed and input and enters no ranking; it cannot be combined with --seed, "
       "--keys, --autoplay, --record, --name, --ranking or --games"},
      {{"--headless", "--autoplay", "--record", "g.vrp", "--games", "3"}, true,
       "--record keeps one game; it needs --games 1"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // TakePlayOptions leaves --autoplay to the program, so a case that uses it hands autoplay over
    // only as the autoPlay flag.
    if (c.autoPlay) args.erase(std::remove(args.begin(), args.end(), "--autoplay"), args.end());
    // The case's last argument names it in the failure message.
    EXPECT_EQ(Parse(args, c.autoPlay).Error, c.error) << c.args.back();
  }
}

}  // namespace

// --name as the ranking stores it: control characters in the middle become spaces, and
// an empty or blank name is the prompt's default.
TEST(PlayOptionsName, ControlCharactersAndBlankNames) {
  // Each control character, whether one byte or the two-byte one, becomes a single space. A name
  // made only of blanks or control characters becomes the default name, while spaces around real
  // characters are kept.
  const struct {
    std::string given;
    std::string taken;
  } cases[] = {
      {"Ken\nji", "Ken ji"},  {"a\tb\x7f" "c", "a b c"}, {"x\xc2\x85y", "x y"},
      {"   ", "匿名"},         {"", "匿名"},              {"\n\r", "匿名"},
      {" 名前 ", " 名前 "},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--headless", "--name", c.given};
    TPlayOptions o = TakePlayOptions(args);
    EXPECT_EQ(o.Error, "") << c.given;
    EXPECT_EQ(o.Name, c.taken) << c.given;
    // NameGiven records that --name appeared, even when the name fell back to the default.
    EXPECT_TRUE(o.NameGiven);
  }
}
