// The game's side of the world ranking, without a network: the settings that keep
// the player's choice and the service's address, the recording of a game in the
// window, and the world's part of the ranking window.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <vantir/framework/Strings.h>
#include <vantir/platform/base/TextCatalogue.h>
#include "game/GameRecorder.h"
#include "game/GameTranslations.h"
#include "game/LanguageChoice.h"
#include "game/WorldSettings.h"
#include "game/rank.h"
#include "tests/game/TempDirTest.h"

namespace {

using WorldSettingsTest = TempDirTest;

TEST_F(WorldSettingsTest, OffUntilChosenAndKeptBesideTheOtherSettings) {
  const std::string file = File("config/vantir/settings");
  EXPECT_FALSE(ReadWorldSettings(file).On) << "off until the player chooses";
  // The settings folders do not exist yet; the expected text at the end shows this call makes them
  // and writes the first line.
  KeepLanguage(file, lgEnglish);
  {
    // A line written by something else, with a CRLF ending, which the keep calls below must leave
    // byte for byte.
    std::ofstream(file, std::ios::app) << "ranking-server=http://127.0.0.1:8080\r\n";
  }
  KeepWorldRankingOn(file, true);
  TWorldSettings kept = ReadWorldSettings(file);
  EXPECT_TRUE(kept.On);
  EXPECT_EQ(kept.Server, "http://127.0.0.1:8080");
  EXPECT_EQ(ReadKeptLanguage(file), lgEnglish) << "the language stays";
  KeepWorldRankingOn(file, false);
  EXPECT_FALSE(ReadWorldSettings(file).On);
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  // After on then off there is still one world-ranking line, after the other lines: the second
  // write replaced the first.
  EXPECT_EQ(text.str(), "language=en\nranking-server=http://127.0.0.1:8080\r\nworld-ranking=off\n");

  // Only the exact text on counts: a different word, other case, a trailing space or an empty
  // value all read as off.
  for (const char* line : {"world-ranking=yes", "world-ranking=ON", "world-ranking=on ", "world-ranking="})
    EXPECT_FALSE(WorldSettingsIn(line).On) << line;
  // A trailing CR is dropped where a trailing space is not, and of repeated keys the last one
  // wins.
  EXPECT_TRUE(WorldSettingsIn("world-ranking=off\nworld-ranking=on\r\n").On) << "the last line counts";
}

// An empty option counts as not given, so the kept address comes next and the built-in default
// last.
TEST(WorldSettings, TheOptionThenTheKeptAddressThenTheGamesOwn) {
  EXPECT_EQ(ChooseRankingServer("http://a", {true, "http://b"}), "http://a");
  EXPECT_EQ(ChooseRankingServer("", {true, "http://b"}), "http://b");
  EXPECT_EQ(ChooseRankingServer("", {}), kDefaultRankingServer);
}

// The recorder passes everything to the hook behind it and keeps the game as that
// hook left each frame.
class TKeyHook : public TPlayHook {
 public:
  // Overwrites the seed and numbers each frame's States 1, 2, 3, so a recording shows what this
  // hook left.
  void GameStarted(uint32_t& seed) override { seed = 99; }
  void FrameInput(TFrameInput& input) override { input.States = ++frames; }
  bool GameEnded(const TGameTally&) override { return false; }
  uint64_t frames = 0;
};

TEST(GameRecorder, KeepsTheLastEndedGameAsTheHookBehindItPlayedIt) {
  TKeyHook keys;
  TGameRecorder recorder(&keys);
  uint32_t seed = 1;
  recorder.GameStarted(seed);
  EXPECT_EQ(seed, 99u);
  for (int i = 0; i < 3; ++i) {
    // Each frame starts with States 0; the hook makes it the frame's number while 500 passes
    // through, so the last run holds {3, 500}.
    TFrameInput input{0, 500};
    recorder.FrameInput(input);
  }
  EXPECT_FALSE(recorder.LastGame()) << "a game still running";
  EXPECT_FALSE(recorder.GameEnded({120, 4, 77, 2})) << "the hook behind it answers";
  const TReplay game = DecodeReplay(*recorder.LastGame(), "game");
  EXPECT_EQ(game.Seed, 99u);
  EXPECT_EQ(game.FrameCount(), 3u);
  EXPECT_EQ(game.Runs.back().Input, (TFrameInput{3, 500}));
  EXPECT_EQ(game.Result, (TPlayResult{120, 4, 77, 2, 3, 3}));

  TGameRecorder alone;
  EXPECT_TRUE(alone.GameEnded({})) << "without a hook behind it, the window enters the result";
  recorder.GameStarted(seed);
  EXPECT_FALSE(recorder.LastGame()) << "the next game has begun";
}

class WorldLines : public ::testing::Test {
 protected:
  void SetUp() override {
    AddGameTranslations();
    FillDefaultRanking(table_, 46000);
  }
  // The language is global, so Japanese is put back after a test that switches to English.
  void TearDown() override { SetLanguage(lgJapanese); }
  // Runs the ranking window's listing; a null top gives the local lines alone.
  std::vector<std::string> Lines(const TWorldTop* top) {
    TStringList lines;
    Tscoreform::ListRanking(lines, table_, top);
    std::vector<std::string> all;
    for (int i = 0; i < lines.Count(); ++i) all.push_back(lines.Get(i));
    return all;
  }
  TRankingTable table_;
};

TEST_F(WorldLines, FollowTheLocalTenInEachStateInPlainWords) {
  const size_t local = Lines(nullptr).size();
  // The world part therefore starts at index 11: a blank line at 11, the heading at 12, then the
  // state's own lines.
  EXPECT_EQ(local, 11u);
  TWorldTop top;
  top.State = TWorldTop::TState::Fetching;
  const std::vector<std::string> fetching = Lines(&top);
  EXPECT_EQ(std::vector<std::string>(fetching.begin() + 11, fetching.end()),
            (std::vector<std::string>{"", "世界ランキング", "世界ランキングを取得しています…"}));

  top.State = TWorldTop::TState::Failed;
  top.Failure = "http://127.0.0.1:1 cannot be reached (Connection)";
  EXPECT_EQ(Lines(&top).back(), top.Failure);
  // A failure puts its heading at 13 and the failure text as the last line.
  EXPECT_EQ(Lines(&top)[13], "世界ランキングを取得できませんでした。");

  top.State = TWorldTop::TState::Fetched;
  EXPECT_EQ(Lines(&top).back(), "世界ランキングにはまだ誰もいません。");
  top.Entries = {{1, "太郎", 1234, 56, 7}, {2, "a name far longer than twenty bytes", 5, 1, 0}};
  SetLanguage(lgEnglish);
  const std::vector<std::string> lines = Lines(&top);
  // Eleven local lines, the blank, the heading and one line per entry.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[12], "World ranking");
  EXPECT_EQ(lines[13], "  1. " + std::string(16, ' ') + "太郎,     1234,      56,      7");
  EXPECT_EQ(lines[14], "  2. a name far longer th,        5,       1,      0") << "cut to the local ranking's 20 bytes";
}

}  // namespace
