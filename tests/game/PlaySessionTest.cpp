/*
 * Checks TPlaySession, which sits between the game loop and the play options. GameStarted may
 * replace the seed. FrameInput replaces each frame's live input with the key script's or the
 * replay's. GameEnded decides who enters the ranking, and FinishGame completes the result and
 * writes the recording. Save targets and input files are checked when the session is built, so bad
 * ones fail before play, while a save that fails at the end becomes a message for
 * TakeSaveFailures.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempDirTest.h"
#include "game/PlaySession.h"
#include "game/SaveTarget.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kLeft = 4, kRight = 8;
constexpr double kToday = 46000;

class PlaySessionTest : public TempDirTest {
 protected:
  // Plays `frames` frames the way the main window calls the hook, the live input
  // holding `live`; the inputs the frames read come back.
  static std::vector<TFrameInput> Play(TPlaySession& s, uint32_t& seed, int frames, uint64_t live = 0) {
    // GameStarted takes the seed by reference, so a replay can put its recorded seed in place of
    // the caller's.
    s.GameStarted(seed);
    std::vector<TFrameInput> read;
    for (int i = 0; i < frames; ++i) {
      // Each frame starts with the live states. FrameInput may overwrite them, and what it leaves
      // is what the game reads.
      TFrameInput in{live, 300};
      s.FrameInput(in);
      read.push_back(in);
    }
    return read;
  }
};

TEST_F(PlaySessionTest, AKeyScriptGameRecordsAndReplaysFrameForFrame) {
  Write("keys.txt", "2 left\n4 right\n");
  TPlayOptions o;
  o.Headless = true;
  o.KeysFile = File("keys.txt");
  o.RecordFile = File("game.vrp");
  TPlaySession recorder(o);
  uint32_t seed = 77;
  // The live input holds right throughout, yet the script decides: frame 1 holds nothing, frame 3
  // holds left and frame 6 holds right.
  const std::vector<TFrameInput> played = Play(recorder, seed, 6, kRight);
  EXPECT_EQ(played[0].States, 0u) << "the script, not the live keys";
  EXPECT_EQ(played[2].States, kLeft);
  EXPECT_EQ(played[5].States, kRight);
  // A headless session enters the ranking itself, so GameEnded returns false; it still marks the
  // game over as seen.
  EXPECT_FALSE(recorder.GameEnded({900, 3, 52, 2}));
  EXPECT_TRUE(recorder.GameOverSeen());
  const TPlayResult result = recorder.FinishGame({950, 3, 52, 2});
  // FinishGame adds the frames played and the end frame, both 6 here.
  EXPECT_EQ(result, (TPlayResult{950, 3, 52, 2, 6, 6}));

  const TReplay file = ReadReplay(File("game.vrp"));
  EXPECT_EQ(file.Seed, 77u);
  // The six frames form three runs of equal states: nothing at frame 1, left at frames 2 and 3,
  // and right at frames 4 to 6.
  EXPECT_EQ(file.Runs.size(), 3u);
  EXPECT_EQ(file.Result, result);

  TPlayOptions r;
  r.Headless = true;
  r.ReplayFile = File("game.vrp");
  TPlaySession replayer(r);
  uint32_t replaySeed = 12345;  // the clock's; the replay's own replaces it
  // The replay's live keys hold left, but every frame reads the recorded input, and the seed
  // becomes the recorded 77.
  const std::vector<TFrameInput> replayed = Play(replayer, replaySeed, 6, kLeft);
  EXPECT_EQ(replaySeed, 77u);
  EXPECT_EQ(replayed, played);
  EXPECT_TRUE(replayer.ReplayFinished());
  EXPECT_EQ(replayer.ReplayDifference(result), "");
  // A result that differs from the recorded one, here by one point, is reported with both results
  // in full.
  EXPECT_EQ(replayer.ReplayDifference({951, 3, 52, 2, 6, 6}),
            "replayed {\"seed\":77,\"score\":951,\"blocksBroken\":3,\"maxSpeed\":52,\"maxChain\":2,"
            "\"framesPlayed\":6,\"endFrame\":6}, recorded {\"seed\":77,\"score\":950,\"blocksBroken\":3,"
            "\"maxSpeed\":52,\"maxChain\":2,\"framesPlayed\":6,\"endFrame\":6}");
}

TEST_F(PlaySessionTest, WhoEntersTheRanking) {
  TRankingTable table;
  FillDefaultRanking(table, kToday);

  TPlayOptions window;  // the window enters and saves the result itself
  // With no options, GameEnded returns true and first place keeps its default 5000, leaving the
  // entry to the window.
  TPlaySession w(window);
  w.Ranking = &table;
  uint32_t seed = 1;
  Play(w, seed, 1);
  EXPECT_TRUE(w.GameEnded({9000, 1, 50, 1}));
  EXPECT_EQ(table[1].Points, 5000);

  TPlayOptions headless;  // under --name, and no file without --ranking
  headless.Headless = true;
  headless.Name = "ABC";
  TPlaySession h(headless);
  h.Ranking = &table;
  h.Today = kToday;
  Play(h, seed, 1);
  // A headless session enters 9000 under the given name itself. Without a RankingFile, nothing is
  // written to the folder.
  EXPECT_FALSE(h.GameEnded({9000, 1, 50, 1}));
  EXPECT_EQ(table[1].Points, 9000);
  EXPECT_EQ(table[1].NameSjis(), "ABC");
  EXPECT_TRUE(fs::is_empty(dir_));

  headless.RankingFile = File("Vantir.rnk");
  TPlaySession saved(headless);
  saved.Ranking = &table;
  Play(saved, seed, 1);
  saved.GameEnded({100, 0, 50, 0});
  // With a RankingFile set, the table is written when the game ends, and the file holds 480 bytes.
  EXPECT_EQ(fs::file_size(File("Vantir.rnk")), 480u);

  Write("game.vrp", EncodeReplay(TReplay{}));
  TPlayOptions replay;  // a replay enters nothing anywhere
  replay.ReplayFile = File("game.vrp");
  TPlaySession r(replay);
  r.Ranking = &table;
  const RankingRow before = table[1];
  Play(r, seed, 0);
  // A replay session neither enters the ranking nor asks the caller to, whatever its score.
  EXPECT_FALSE(r.GameEnded({99999, 1, 50, 1}));
  EXPECT_EQ(table[1].Points, before.Points);
}

TEST_F(PlaySessionTest, AStoppedGameIsRecordedOnlyWhenNoGameWasBefore) {
  TPlayOptions o;
  o.RecordFile = File("game.vrp");
  TPlaySession s(o);
  uint32_t seed = 5;
  Play(s, seed, 3, kLeft);
  // No game had ended, so the stopped game is written with its 3 frames played and an end frame of
  // 0.
  s.FinishUnwrittenGame({10, 0, 50, 0});
  EXPECT_EQ(ReadReplay(File("game.vrp")).Result, (TPlayResult{10, 0, 50, 0, 3, 0}));

  TPlaySession t(o);
  Play(t, seed, 4);
  t.GameEnded({20, 1, 50, 1});
  t.FinishGame({20, 1, 50, 1});
  Play(t, seed, 2);  // the next game is left in the middle
  // A finished game was already written, so the game left in the middle does not replace it.
  t.FinishUnwrittenGame({0, 0, 50, 0});
  EXPECT_EQ(ReadReplay(File("game.vrp")).Result, (TPlayResult{20, 1, 50, 1, 4, 4}));
}

TEST_F(PlaySessionTest, SaveTargetsAreCheckedBeforePlay) {
  fs::create_directory(dir_ / "folder");
  Write("file", "x");
  Write("old.vrp", "an older recording");
  Write("readonly.rnk", "");
  fs::permissions(File("readonly.rnk"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_symlink("new.vrp", dir_ / "link.vrp");
  const struct {
    bool ranking;
    std::string target;
    const char* why;  // empty: accepted
  } cases[] = {
      {false, File("nodir") + "/x.vrp", "its folder does not exist"},
      {true, File("folder"), "it is a folder"},
      {false, "/dev/full", "it is not a regular file"},
      {true, File("file") + "/x.rnk", "part of its path is not a folder"},
      {true, File("readonly.rnk"), "the file may not be written"},
      {false, File("folder") + "/new.vrp", ""},
      {false, File("old.vrp"), ""},
      {false, File("link.vrp"), ""},
  };
  // Building a session checks its ranking or recording target and raises ESaveTargetError naming
  // which target, where and why. Accepted targets are a new file in an existing folder, an
  // existing file, and a link to a file not yet made.
  for (const auto& c : cases) {
    TPlayOptions o;
    o.Headless = true;
    (c.ranking ? o.RankingFile : o.RecordFile) = c.target;
    const std::string what = c.ranking ? "the ranking" : "the recording";
    try {
      TPlaySession s(o);
      EXPECT_STREQ(c.why, "") << c.target << " accepted";
    } catch (const ESaveTargetError& e) {
      EXPECT_EQ(e.Message, "cannot save " + what + " to " + c.target + ": " + c.why);
    }
  }
  // "an older recording" is 18 bytes, so the existing file is untouched and no new file appears.
  EXPECT_EQ(fs::file_size(File("old.vrp")), 18u) << "checking writes nothing";
  EXPECT_FALSE(fs::exists(File("folder") + "/new.vrp"));
}

// A link is judged by where it leads: the save writes beside its target, so the
// target's folder must exist and take a new file, wherever the link itself lies.
TEST_F(PlaySessionTest, ALinkedSaveTargetIsCheckedWhereItLeads) {
  fs::create_directory(dir_ / "locked");
  fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_symlink("missing/new.vrp", dir_ / "dangling.vrp");
  fs::create_symlink(File("gone") + "/deeper/new.vrp", dir_ / "absolute.vrp");
  fs::create_symlink("dangling.vrp", dir_ / "chained.vrp");
  fs::create_symlink("locked/new.vrp", dir_ / "locked.vrp");
  const struct {
    const char* link;
    const char* why;
    bool asRoot;  // root may write any folder
  } cases[] = {
      {"dangling.vrp", "its folder does not exist", true},
      {"absolute.vrp", "its folder does not exist", true},
      {"chained.vrp", "its folder does not exist", true},
      {"locked.vrp", "its folder may not be written", false},
  };
  for (const auto& c : cases) {
    // The superuser may write into the locked folder, so that case is skipped when running as
    // root.
    if (!c.asRoot && ::geteuid() == 0) continue;
    try {
      CheckSaveTarget("the recording", File(c.link));
      ADD_FAILURE() << c.link << " accepted";
    } catch (const ESaveTargetError& e) {
      EXPECT_EQ(e.Message, "cannot save the recording to " + File(c.link) + ": " + c.why);
    }
  }
  // Gives the locked folder its write permission back once the cases have run.
  fs::permissions(dir_ / "locked", fs::perms::owner_all);
}

TEST_F(PlaySessionTest, ASaveFailingAtTheEndKeepsTheResultAndSaysWhatWasNotSaved) {
  fs::create_directory(dir_ / "out");
  TPlayOptions o;
  o.Headless = true;
  o.RecordFile = File("out") + "/game.vrp";
  o.RankingFile = File("out") + "/r.rnk";
  TRankingTable table;
  FillDefaultRanking(table, kToday);
  TPlaySession s(o);
  s.Ranking = &table;
  s.Today = kToday;
  // The folder is removed after the session has accepted it, so both saves fail only at the end.
  fs::remove_all(dir_ / "out");  // gone while the game is played
  uint32_t seed = 3;
  Play(s, seed, 4);
  EXPECT_FALSE(s.GameEnded({700, 2, 55, 1}));
  // The result still comes back complete even though nothing could be saved.
  EXPECT_EQ(s.FinishGame({700, 2, 55, 1}), (TPlayResult{700, 2, 55, 1, 4, 4}));
  // The ranking's failure comes before the recording's, each with its path and the system's
  // reason.
  EXPECT_EQ(s.TakeSaveFailures(),
            (std::vector<std::string>{"the ranking was not saved to " + o.RankingFile + ": No such file or directory",
                                      "the recording was not saved to " + o.RecordFile +
                                          ": No such file or directory"}));
  // Taking the failures empties them, so a second call returns none.
  EXPECT_TRUE(s.TakeSaveFailures().empty());
}

TEST_F(PlaySessionTest, BadFilesAreRefusedBeforePlay) {
  Write("keys.txt", "1 left\n1 right\n");
  Write("game.vrp", "not a replay");
  TPlayOptions k;
  k.KeysFile = File("keys.txt");
  // A key script that gives frame 1 twice, or a file that is not a replay, is refused when the
  // session is built.
  EXPECT_THROW(TPlaySession{k}, EKeyScriptError);
  TPlayOptions r;
  r.ReplayFile = File("game.vrp");
  EXPECT_THROW(TPlaySession{r}, EReplayError);
}

}  // namespace
