/*
 * Checks the parser that turns lines of a frame number followed by input-state names into a
 * TKeyScript, and the script's lookup of the states held at a frame. Each line gives a frame and
 * the states held from that frame on. StatesAt answers with the last change at or before the asked
 * frame, or 0 before the first change. A malformed line raises EKeyScriptError, whose message
 * starts with the file name passed to ParseKeyScript and the line number.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/KeyScript.h"

namespace {

// The bit each state sets: up, down, left and right take bits 0 to 3, so buttonN takes bit N+3 and
// button32 takes bit 35.
constexpr uint64_t kUp = 1, kDown = 2, kLeft = 4, kRight = 8, kButton1 = 16,
                   kButton32 = uint64_t{1} << 35;

TEST(KeyScriptTest, ChangesHoldFromTheirFrameOn) {
  // Comment-only and blank lines give no change, and CRLF line ends and tabs are accepted. State
  // names match in any letter case. A line with no states ("25") or with "-" turns all states off.
  TKeyScript script = ParseKeyScript(
      "\xEF\xBB\xBF# a test game\n"
      "\n"
      "3 left\r\n"
      "  10\tRIGHT  Button1   # fire\n"
      "11 up down button32\n"
      "20 -\n"
      "25\n"
      "30 right\n",
      "keys.txt");
  // Six lines carry a frame: 3, 10, 11, 20, 25 and 30.
  ASSERT_EQ(script.Changes.size(), 6u);
  EXPECT_EQ(script.Changes[1], (TKeyScriptChange{10, kRight | kButton1}));

  // Frame 9 falls after the change at 3 and before the one at 10, so it still holds left. Any
  // frame past 30 holds right.
  const struct {
    uint32_t frame;
    uint64_t states;
  } frames[] = {{1, 0},   {2, 0},  {3, kLeft}, {9, kLeft}, {10, kRight | kButton1}, {11, kUp | kDown | kButton32},
                {19, kUp | kDown | kButton32}, {20, 0}, {25, 0}, {30, kRight}, {100000, kRight}};
  for (const auto& f : frames) EXPECT_EQ(script.StatesAt(f.frame), f.states) << "frame " << f.frame;
  // After frame 100000 has been asked, asking frame 4 must still find the change at 3, so the
  // lookup cannot only move forward.
  EXPECT_EQ(script.StatesAt(4), kLeft) << "asking an earlier frame again";
}

TEST(KeyScriptTest, AnEmptyScriptHoldsNothing) {
  TKeyScript script = ParseKeyScript("# nothing\n\n", "keys.txt");
  EXPECT_TRUE(script.Changes.empty());
  EXPECT_EQ(script.StatesAt(1), 0u);
}

// The last frame a game can reach may be given too.
TEST(KeyScriptTest, TheLargestFrameIsValid) {
  // 4294967295 is the largest uint32_t, the type of a change's frame.
  TKeyScript script = ParseKeyScript("1 left\n4294967295 right\n", "keys.txt");
  ASSERT_EQ(script.Changes.size(), 2u);
  EXPECT_EQ(script.Changes[1], (TKeyScriptChange{4294967295u, kRight}));
  EXPECT_EQ(script.StatesAt(4294967294u), kLeft);
  EXPECT_EQ(script.StatesAt(4294967295u), kRight);
}

// Frames must start at 1, fit in 32 bits and rise strictly. Button numbers run from 1 to 32 with
// no leading zero, and a NUL byte in a name is shown escaped.
TEST(KeyScriptTest, ErrorsNameTheFileAndLine) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"1 left\n2 lft\n",
       "keys.txt:2: unknown input state 'lft' (up, down, left, right, button1 to button32, or -)"},
      {"1 button0\n", "keys.txt:1: unknown input state 'button0' (up, down, left, right, button1 to button32, or -)"},
      {"1 button33\n", "keys.txt:1: unknown input state 'button33' (up, down, left, right, button1 to button32, or -)"},
      {"1 button01\n", "keys.txt:1: unknown input state 'button01' (up, down, left, right, button1 to button32, or -)"},
      {"1 left - right\n", "keys.txt:1: '-' stands for no states and cannot be given with others"},
      {"1 left -\n", "keys.txt:1: '-' stands for no states and cannot be given with others"},
      {"1 - -\n", "keys.txt:1: '-' stands for no states and cannot be given with others"},
      {"# header\nleft 10\n", "keys.txt:2: a line starts with a frame number, not 'left'"},
      {"-5 left\n", "keys.txt:1: a line starts with a frame number, not '-5'"},
      {"0 left\n", "keys.txt:1: frames count from 1"},
      {"99999999999 left\n", "keys.txt:1: frame 99999999999 is too large"},
      {"4294967296 left\n", "keys.txt:1: frame 4294967296 is too large"},
      {"10 left\n\n10 right\n", "keys.txt:3: frame 10 does not come after frame 10"},
      {"10 left\n5 right\n", "keys.txt:2: frame 5 does not come after frame 10"},
      {std::string("1 le\0ft\n", 8), "keys.txt:1: unknown input state 'le\\x00ft' (up, down, left, right, button1 to button32, or -)"},
  };
  for (const auto& c : cases) {
    try {
      ParseKeyScript(c.text, "keys.txt");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const EKeyScriptError& e) {
      EXPECT_EQ(e.Message, c.message);
    }
  }
}

TEST(KeyScriptTest, AFileThatCannotBeReadRaises) {
  EXPECT_THROW(ReadKeyScript("/nonexistent/keys.txt"), EKeyScriptError);
}

}  // namespace
