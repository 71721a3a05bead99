// The game in English: the ranking's lines keep their columns, the prompt speaks
// English while the stored name stays as before; and where the choice of language
// comes from and is kept.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <vantir/framework/SysUtils.h>
#include <vantir/platform/base/CodePage.h>
#include "game/GameTranslations.h"
#include "game/LanguageChoice.h"
#include "game/Ranking.h"
#include "tests/game/TempDirTest.h"
#include "tests/support/ChildProcess.h"

namespace {

class InEnglish : public ::testing::Test {
 protected:
  void SetUp() override {
    AddGameTranslations();
    SetLanguage(lgEnglish);
  }
  void TearDown() override { SetLanguage(lgJapanese); }
};

// The byte offsets at which a line's columns end: before each ',' of a row, before
// each blank that follows a word of the header.
std::vector<size_t> ColumnEnds(const std::string& utf8, char separator) {
  const std::string sjis = Utf8ToCp932(utf8);
  std::vector<size_t> ends;
  for (size_t i = 1; i < sjis.size(); ++i)
    if (sjis[i] == separator && sjis[i - 1] != separator) ends.push_back(i);
  return ends;
}

TEST_F(InEnglish, RankingLinesKeepTheColumnsOfTheJapaneseOnes) {
  TRankingTable t;
  FillDefaultRanking(t, 46000);
  StoreRankingName(t[3], "匿名");
  StoreRankingName(t[4], "あいうえおかきくけこ");
  for (int row : {1, 3, 4}) {
    const std::string english = RankingLine(row, t[row], "2026/12/13");
    SetLanguage(lgJapanese);
    const std::string japanese = RankingLine(row, t[row], "2026/12/13");
    SetLanguage(lgEnglish);
    EXPECT_EQ(ColumnEnds(english, ','), ColumnEnds(japanese, ',')) << english << "\n" << japanese;
  }
  EXPECT_EQ(RankingLine(1, t[1], "2026/12/13"),
            "  1. " + std::string(19, ' ') + "-,     5000,       0,      0,2026/12/13");
  EXPECT_EQ(RankingLine(3, t[3], "d"), "  3. " + std::string(11, ' ') + "Anonymous,     4000,       0,      0,d")
      << "the default name as shown in English";
  EXPECT_EQ(RankingLine(4, t[4], "d"), "  4. あいうえおかきくけこ,     3500,       0,      0,d") << "a name as stored";

  // The header's words end where the columns under them do.
  const std::vector<size_t> rowEnds = ColumnEnds(RankingLine(1, t[1], "2026/12/13"), ',');
  const std::vector<size_t> headEnds = ColumnEnds(RankingHeader(), ' ');
  for (size_t end : {rowEnds[1], rowEnds[2], rowEnds[3]})
    EXPECT_NE(std::find(headEnds.begin(), headEnds.end(), end), headEnds.end()) << RankingHeader();
  EXPECT_EQ(Utf8ToCp932(RankingHeader()).size(), Utf8ToCp932(kRankingHeader).size());
}

TEST_F(InEnglish, ThePromptAsksInEnglishAndTheDefaultIsStoredAsBefore) {
  struct Case {
    const char* answer;
    const char* stored;
  } cases[] = {{"Anonymous", "匿名"}, {"Anonymous  ", "匿名"}, {"Ann", "Ann"}, {"匿名", "匿名"}};
  for (const Case& c : cases) {
    TRankingTable t;
    FillDefaultRanking(t, 46000);
    std::string caption, prompt, offered;
    EnterResult(t, 6000, 1, 1, 46001, [&](const std::string& cap, const std::string& p, const std::string& d) {
      caption = cap, prompt = p, offered = d;
      return std::string(c.answer);
    });
    EXPECT_EQ(caption, "Rank 1!");
    EXPECT_EQ(prompt, "Please enter your name");
    EXPECT_EQ(offered, "Anonymous");
    EXPECT_EQ(t[1].NameSjis(), Utf8ToCp932(c.stored)) << c.answer;
  }
}

TEST_F(InEnglish, ErrorsAreRaisedInEnglishWithTheirValues) {
  EXPECT_EQ(Format("プロパティ %s は存在しません", "Intervall"), "Property Intervall does not exist");
  EXPECT_EQ(EReadError("ストリームからの読み込みエラー").Message, "Stream read error");
  EXPECT_EQ(Format("%d連鎖", 3), "3 chain");
  EXPECT_EQ(Translate("未訳の文"), "未訳の文") << "a text without an entry shows as stored";
  SetLanguage(lgJapanese);
  EXPECT_EQ(Format("プロパティ %s は存在しません", "Intervall"), "プロパティ Intervall は存在しません");
}

class LanguageChoiceTest : public TempDirTest {};

TEST_F(LanguageChoiceTest, OptionThenEnvironmentThenTheKeptChoiceThenJapanese) {
  const std::string kept = File("settings");
  Write("settings", "volume=3\nlanguage=en\n");
  struct Case {
    const char* option;
    const char* environment;
    std::string settings;
    TLanguage expected;
    bool warned;
  } cases[] = {
      {"ja", "en", kept, lgJapanese, false},
      {"", "ja", kept, lgJapanese, false},
      {"", "", kept, lgEnglish, false},
      {"", nullptr, File("missing"), lgJapanese, false},
      {"", "fr", kept, lgEnglish, true},
      {"", "en_US.UTF-8", "", lgJapanese, true},
  };
  for (const Case& c : cases) {
    const TLanguageChoice choice = ChooseLanguage(c.option, c.environment, c.settings);
    EXPECT_EQ(choice.Language, c.expected) << c.option << " " << (c.environment ? c.environment : "-");
    EXPECT_EQ(!choice.Warning.empty(), c.warned) << choice.Warning;
  }
  EXPECT_EQ(ChooseLanguage("", "\x1B]0;x\a\x1B[2J", "").Warning,
            "VANTIR_LANG=\\x1B]0;x\\x07\\x1B[2J is not a language of the game (en or ja); it is left aside")
      << "control bytes escaped, not sent to the terminal";
}

TEST_F(LanguageChoiceTest, TheChoiceIsKeptBesideOtherSettingsAndBadLinesAreLeftAside) {
  const std::string file = File("config/vantir/settings");
  EXPECT_FALSE(ReadKeptLanguage(file));
  KeepLanguage(file, lgEnglish);
  EXPECT_EQ(ReadKeptLanguage(file), lgEnglish) << "the folder is made";
  {
    std::ofstream(file, std::ios::app) << "volume=3\r\n";
  }
  KeepLanguage(file, lgJapanese);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "volume=3\r\nlanguage=ja\n");

  static const char garbage[] = "language=xx\n\0\xff language=en\n";
  Write("garbage", std::string(garbage, sizeof garbage - 1));
  EXPECT_FALSE(ReadKeptLanguage(File("garbage")));
  EXPECT_FALSE(ReadKeptLanguage(""));
  Write("written elsewhere", "volume=3\r\nlanguage=en\r\n");
  EXPECT_EQ(ReadKeptLanguage(File("written elsewhere")), lgEnglish) << "lines that end in \\r\\n";
}

// A file system without a umask (the browser's) makes folders writable by all; the
// settings' folder made there must still be the player's own, read and written again.
TEST_F(LanguageChoiceTest, TheFolderMadeForTheChoiceIsThePlayersOwnWhateverTheUmask) {
  const std::string file = File("config/vantir/settings");
  const mode_t before = ::umask(0);
  try {
    KeepLanguage(file, lgEnglish);
  } catch (...) {
    ::umask(before);
    throw;
  }
  ::umask(before);
  EXPECT_EQ(ReadKeptLanguage(file), lgEnglish);
  KeepLanguage(file, lgJapanese);
  EXPECT_EQ(ReadKeptLanguage(file), lgJapanese);
}

// The choice goes into a new file that takes the old one's name when complete; a
// file written in place would be found half written by a reader, or empty after a
// crash. Another name for the old file still shows it as it was.
TEST_F(LanguageChoiceTest, KeepingPutsANewFileInTheOldOnesPlace) {
  const std::string file = File("settings");
  KeepLanguage(file, lgEnglish);
  ASSERT_EQ(::link(file.c_str(), File("old").c_str()), 0);
  KeepLanguage(file, lgJapanese);
  EXPECT_EQ(ReadKeptLanguage(File("old")), lgEnglish);
  EXPECT_EQ(ReadKeptLanguage(file), lgJapanese);
}

// With the settings folder in a shared folder (XDG_CONFIG_HOME there), another user
// may make the folder first and plant the settings' name in it as a link to one of the
// player's files. A folder not the player's own is neither written into nor read, and
// a link another user planted in a sticky folder is not followed for reading either.
TEST_F(LanguageChoiceTest, ASettingsFolderOfAnotherUserIsNotUsed) {
  if (!test_support::CanChangeProcesses()) GTEST_SKIP() << test_support::kNeedsSuperuser;
  using test_support::kOtherUid;
  using test_support::kPlayerUid;
  namespace fs = std::filesystem;
  auto make = [&](const std::string& name, int mode, uid_t owner) {
    fs::create_directories(dir_ / name);
    ASSERT_EQ(::chown(File(name.c_str()).c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod(File(name.c_str()).c_str(), static_cast<mode_t>(mode)), 0);
  };
  auto plant = [&](const std::string& name, uid_t owner) {
    fs::create_symlink(File("home/.profile"), dir_ / name);
    ASSERT_EQ(::lchown(File(name.c_str()).c_str(), owner, owner), 0);
  };
  ::chmod(dir_.c_str(), 0755);
  make("home", 0755, kPlayerUid);
  Write("home/.profile", "language=en\nthe player's own\n");
  ASSERT_EQ(::chown(File("home/.profile").c_str(), kPlayerUid, kPlayerUid), 0);
  make("shared", 01777, 0);
  const struct {
    const char* folder;
    int mode;
    uid_t owner;
    uid_t linkOwner;
  } cases[] = {
      {"shared/theirs", 0777, kOtherUid, kOtherUid},
      {"shared/theirs sticky", 01777, kOtherUid, kOtherUid},
      {"shared/open", 0777, kPlayerUid, kOtherUid},
      {"shared/own sticky", 01777, kPlayerUid, kOtherUid},
  };
  for (const auto& c : cases) {
    make(c.folder, c.mode, c.owner);
    const std::string settings = std::string(c.folder) + "/settings";
    plant(settings, c.linkOwner);
    EXPECT_EQ(test_support::RunAs(kPlayerUid, [&] {
                if (ReadKeptLanguage(File(settings.c_str()))) return std::string("read through the link");
                try {
                  KeepLanguage(File(settings.c_str()), lgJapanese);
                  return std::string("kept");
                } catch (const EInOutError&) {
                  return std::string();
                }
              }),
              "")
        << c.folder;
  }
  std::ifstream in(File("home/.profile"));
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "language=en\nthe player's own\n");

  // The player's own folder, which only the player may write, is used.
  make("shared/mine", 0755, kPlayerUid);
  EXPECT_EQ(test_support::RunAs(kPlayerUid, [&] {
              KeepLanguage(File("shared/mine/settings"), lgEnglish);
              return std::string(ReadKeptLanguage(File("shared/mine/settings")) == lgEnglish ? "" : "not kept");
            }),
            "");
}

TEST_F(LanguageChoiceTest, AChoiceThatCannotBeKeptRaisesAndKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes anywhere";
  const std::string file = File("settings");
  KeepLanguage(file, lgEnglish);
  ::chmod(dir_.c_str(), 0500);
  EXPECT_THROW(KeepLanguage(file, lgJapanese), EInOutError);
  ::chmod(dir_.c_str(), 0700);
  EXPECT_EQ(ReadKeptLanguage(file), lgEnglish);
}

TEST_F(LanguageChoiceTest, ASettingsFileThatCannotBeReadIsNotReplaced) {
  // Far larger than any settings file: not ours to rewrite with only our line in it.
  const std::string huge(3 << 20, '#');
  Write("settings", huge);
  EXPECT_THROW(KeepLanguage(File("settings"), lgEnglish), EInOutError);
  EXPECT_EQ(std::filesystem::file_size(File("settings")), huge.size());
}

TEST(LanguageSettingsFile, FollowsXdgConfigHomeThenHome) {
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  const std::string savedConfig = oldConfig ? oldConfig : "", savedHome = oldHome ? oldHome : "";
  ::setenv("XDG_CONFIG_HOME", "/c", 1);
  ::setenv("HOME", "/h", 1);
  EXPECT_EQ(SettingsFileName(), "/c/vantir/settings");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(SettingsFileName(), "/h/.config/vantir/settings") << "a relative folder is not used";
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(SettingsFileName(), "");
  if (oldConfig) ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
