// The check of a save's target when the program starts, and the words of a save that
// fails at the end, where the place is a folder, a folder that may not be written, a
// read-only file system or a link another user planted.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/PlaySession.h"
#include "game/Ranking.h"
#include "game/SaveTarget.h"
#include "tests/game/TempDirTest.h"
#include "tests/support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

class SaveTargetTest : public TempDirTest {};

std::string FailureOfSave(const std::string& fileName) {
  TRankingTable table;
  FillDefaultRanking(table, 46000);
  try {
    SaveRanking(table, fileName);
  } catch (const EInOutError& e) {
    return SaveFailure("the ranking", fileName, e);
  }
  return "saved";
}

}  // namespace

// A name that ends in '/' names a folder: the check says so rather than that a folder
// is missing; a folder put in a file's place during the run is called a folder at
// the end too, as it is at the start.
TEST_F(SaveTargetTest, FoldersAreCalledFoldersAtTheStartAndAtTheEnd) {
  fs::create_directory(dir_ / "existing");
  const std::string newName = File("existing") + "/newname/";
  EXPECT_EQ(SaveTargetObstacle(newName), "a name that ends in / names a folder, not a file");
  EXPECT_EQ(SaveTargetObstacle(File("existing") + "/"), "it is a folder");
  EXPECT_EQ(SaveTargetObstacle(File("existing") + "/new.vrp"), "");

  const std::string target = File("r.rnk");
  EXPECT_EQ(SaveTargetObstacle(target), "");
  fs::create_directory(target);  // replaced while the game is played
  EXPECT_EQ(SaveTargetObstacle(target), "it is a folder");
  EXPECT_EQ(FailureOfSave(target), "the ranking was not saved to " + target + ": it is a folder");
}

// A save makes a new file and renames it over the old one: an existing file we may
// write, in a folder we may not, is refused when the program starts, not after the
// game. The superuser passes permission checks, so the player is another user.
TEST_F(SaveTargetTest, AnExistingFileInAFolderThatMayNotBeWrittenIsRefusedAtTheStart) {
  if (!test_support::CanChangeProcesses()) GTEST_SKIP() << test_support::kNeedsSuperuser;
  fs::create_directory(dir_ / "ro");
  Write("ro/game.vrp", "an older recording");
  Write("ro/r.rnk", "");
  for (const char* name : {"ro/game.vrp", "ro/r.rnk"})
    ASSERT_EQ(::chown(File(name).c_str(), test_support::kPlayerUid, test_support::kPlayerUid), 0);
  fs::permissions(dir_ / "ro", fs::perms(0755));
  EXPECT_EQ(test_support::RunAs(test_support::kPlayerUid,
                                [&] {
                                  return SaveTargetObstacle(File("ro/game.vrp")) + "|" +
                                         SaveTargetObstacle(File("ro/r.rnk"));
                                }),
            "its folder may not be written|its folder may not be written");
}

// Another user's link in a sticky folder everyone may write is refused at the start
// with words that say what it is.
TEST_F(SaveTargetTest, ALinkPlantedInASharedFolderIsRefusedAtTheStart) {
  if (!test_support::CanChangeProcesses()) GTEST_SKIP() << test_support::kNeedsSuperuser;
  fs::permissions(dir_, fs::perms(01777));
  fs::create_symlink("elsewhere.rnk", dir_ / "Vantir.rnk");
  ASSERT_EQ(::lchown(File("Vantir.rnk").c_str(), test_support::kOtherUid, test_support::kOtherUid), 0);
  const std::string why =
      "it is a link that another user made in a shared folder, and such links are not followed";
  EXPECT_EQ(SaveTargetObstacle(File("Vantir.rnk")), why);
  EXPECT_EQ(FailureOfSave(File("Vantir.rnk")), "the ranking was not saved to " + File("Vantir.rnk") + ": " + why);
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere.rnk"));
}

// On a read-only file system the cause is named as the system names it, at the start
// and in the error of a save: not as access denied.
TEST_F(SaveTargetTest, AReadOnlyFileSystemIsNamedAsOne) {
  if (!test_support::CanChangeProcesses()) GTEST_SKIP() << test_support::kNeedsSuperuser;
  EXPECT_EQ(test_support::RunOverReadOnlyFolder(dir_.string(),
                                                [&] {
                                                  std::string seen = SaveTargetObstacle(File("Vantir.rnk")) + "|";
                                                  TRankingTable table;
                                                  FillDefaultRanking(table, 46000);
                                                  try {
                                                    SaveRanking(table, File("Vantir.rnk"));
                                                  } catch (const EInOutError& e) {
                                                    seen += e.Message;
                                                  }
                                                  return seen;
                                                }),
            "Read-only file system|読み取り専用のファイルシステムです (" + File("Vantir.rnk") + ")");
}

// Where the folder cannot be locked (one the player may write but not read) and the
// lock file cannot be made either (something else has its name), the results are
// still saved, and the player is told once that results of copies playing at the same
// time may be lost.
TEST_F(SaveTargetTest, ARankingFolderThatCannotBeLockedIsToldOnce) {
  if (!test_support::CanChangeProcesses()) GTEST_SKIP() << test_support::kNeedsSuperuser;
  fs::create_directories(dir_ / "drop" / "r.rnk.lock");
  fs::permissions(dir_ / "drop", fs::perms(0733));
  const std::string ranking = File("drop/r.rnk");
  const std::string seen = test_support::RunAs(test_support::kPlayerUid, [&] {
    TPlayOptions o;
    o.Headless = true;
    o.RankingFile = ranking;
    TRankingTable table;
    FillDefaultRanking(table, 46000);
    TPlaySession s(o);
    s.Ranking = &table;
    s.Today = 46000;
    std::string told;
    for (int32_t score : {9000, 8000}) {
      uint32_t seed = 1;
      s.GameStarted(seed);
      s.GameEnded({score, 1, 50, 1});
      s.FinishGame({score, 1, 50, 1});
      for (const std::string& failure : s.TakeSaveFailures()) told += "failed: " + failure + "\n";
      for (const std::string& note : s.TakeNotes()) told += note + "\n";
    }
    return told;
  });
  EXPECT_EQ(seen, Format(kRankingUnlockedLine, ranking) + "\n");
  TRankingTable saved;
  LoadRanking(saved, 46000, ranking);
  EXPECT_EQ(saved[1].Points, 9000);
  EXPECT_EQ(saved[2].Points, 8000);
}
