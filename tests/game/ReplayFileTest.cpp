/*
 * Tests the replay format. TReplay stores input as runs of equal consecutive frames, TReplayCursor
 * expands them back one frame at a time, EncodeReplay and DecodeReplay convert between a replay
 * and its bytes, and ReadReplay and WriteReplay carry those bytes to and from files. The
 * damaged-file cases fix the exact message for each way a file can be refused, each prefixed with
 * the file name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempDirTest.h"
#include "game/Replay.h"
#include "tests/support/StandardCrc32.h"

namespace fs = std::filesystem;

namespace {

// kButton32 sits at bit 35, so it needs a 64-bit shift; bit 36 is refused as an unknown state.
constexpr uint64_t kLeft = 1 << 2, kRight = 1 << 3, kButton32 = uint64_t{1} << 35;

TReplay SampleReplay() {
  TReplay r;
  r.Seed = 0xDEADBEEF;
  // Thirty equal frames share one run. The speed change to 500 starts a third run even though the
  // states stay the same, and the last frame starts a fourth: 4 runs holding 37 frames in total.
  for (int i = 0; i < 30; ++i) r.AddFrame({kLeft, 300});
  for (int i = 0; i < 5; ++i) r.AddFrame({kRight | kButton32, 300});
  r.AddFrame({kRight | kButton32, 500});  // the speed changed from the menu
  r.AddFrame({0, 500});
  // Two of these fields must agree with the 37 frames the runs hold, as the damaged-file cases
  // check.
  r.Result = {1234, 7, 64, 3, 37, 37};
  return r;
}

// A replay that decodes returns "(accepted)", so a case that should have been refused fails with a
// readable mismatch.
std::string Message(const std::string& bytes) {
  try {
    DecodeReplay(bytes, "game.vrp");
  } catch (const EReplayError& e) {
    return e.Message;
  }
  return "(accepted)";
}

TEST(ReplayTest, EqualFramesShareARunAndPlayBackInOrder) {
  const TReplay r = SampleReplay();
  ASSERT_EQ(r.Runs.size(), 4u);
  EXPECT_EQ(r.Runs[0], (TReplayRun{30, {kLeft, 300}}));
  EXPECT_EQ(r.FrameCount(), 37u);

  TReplayCursor cursor(r);
  std::vector<TFrameInput> frames;
  // Next fills in the frame and returns false once the last frame has been given.
  for (TFrameInput in; cursor.Next(in);) frames.push_back(in);
  ASSERT_EQ(frames.size(), 37u);
  EXPECT_EQ(frames[29], (TFrameInput{kLeft, 300}));
  EXPECT_EQ(frames[30], (TFrameInput{kRight | kButton32, 300}));
  EXPECT_EQ(frames[35].PaddleSpeed, 500);
  EXPECT_EQ(frames[36], (TFrameInput{0, 500}));
  TFrameInput after;
  EXPECT_FALSE(cursor.Next(after));
}

TEST(ReplayTest, EncodedReplayDecodesToTheSame) {
  const TReplay r = SampleReplay();
  const std::string bytes = EncodeReplay(r);
  EXPECT_EQ(bytes.substr(0, 8), "VNTRRPLY");
  // For the sample: a 20-byte header, 11 bytes for each of 4 runs, 24 bytes of result and a 4-byte
  // checksum, 92 bytes in all.
  EXPECT_EQ(bytes.size(), 20u + 4 * 11 + 24 + 4);
  EXPECT_EQ(DecodeReplay(bytes, "game.vrp"), r);

  // A replay with no runs must still encode and decode.
  TReplay empty;  // stopped before its first frame
  EXPECT_EQ(DecodeReplay(EncodeReplay(empty), "empty.vrp"), empty);
}

TEST(ReplayTest, TheChecksumIsTheStandardCrc32OfEverythingBeforeIt) {
  // The helper is checked against the known CRC-32 check value before it is used. Resealing an
  // encoded file must then leave it unchanged, which shows the stored checksum already matches.
  ASSERT_EQ(StandardCrc32("123456789"), 0xCBF43926u);  // the check value of CRC-32
  for (const TReplay& r : {SampleReplay(), TReplay{}}) {
    const std::string bytes = EncodeReplay(r);
    EXPECT_EQ(Resealed(bytes), bytes);
  }
}

TEST(ReplayTest, DamagedFilesAreRefusedWithTheirReason) {
  const std::string good = EncodeReplay(SampleReplay());
  // Only one byte changes and the checksum is left stale, unless the case wraps the result in
  // Resealed.
  auto patched = [&](size_t at, char value) {
    std::string b = good;
    b[at] = value;
    return b;
  };
  // Changing the replay before encoding yields a valid checksum, so the decoder's field checks are
  // reached. Run numbers in the messages count from 1, so Runs[1] is reported as run 2.
  auto encoded = [](auto change) {
    TReplay r = SampleReplay();
    change(r);
    return EncodeReplay(r);
  };
  const struct {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty", "", "game.vrp: not a replay file"},
      {"other magic", patched(0, 'X'), "game.vrp: not a replay file"},
      {"a text file", "hello, world\n", "game.vrp: not a replay file"},
      {"cut in the magic", good.substr(0, 5), "game.vrp: truncated replay file"},
      {"cut in the header", good.substr(0, 14), "game.vrp: truncated replay file"},
      {"cut in the runs", good.substr(0, 40), "game.vrp: truncated replay file"},
      {"last byte missing", good.substr(0, good.size() - 1), "game.vrp: truncated replay file"},
      {"a byte too many", good + '\0', "game.vrp: damaged replay file (bytes after its end)"},
      {"other version", Resealed(patched(8, 2)),
       "game.vrp: replay format version 2 is not supported (this program reads version 1)"},
      {"other version, other layout", Resealed(patched(8, 2).substr(0, 30)),
       "game.vrp: replay format version 2 is not supported (this program reads version 1)"},
      {"a damaged version field", patched(8, 65), "game.vrp: damaged replay file (checksum mismatch)"},
      {"a flipped bit", patched(25, static_cast<char>(good[25] ^ 0x10)),
       "game.vrp: damaged replay file (checksum mismatch)"},
      {"run count beyond the file", patched(19, 0x7F), "game.vrp: truncated replay file"},
      {"a run of no frames", encoded([](TReplay& r) { r.Runs[1].Frames = 0; }),
       "game.vrp: damaged replay file (run 2 has no frames)"},
      {"an unknown state", encoded([](TReplay& r) { r.Runs[0].Input.States |= uint64_t{1} << 36; }),
       "game.vrp: damaged replay file (run 1 holds unknown input states)"},
      {"an unknown speed", encoded([](TReplay& r) { r.Runs[3].Input.PaddleSpeed = 200; }),
       "game.vrp: damaged replay file (run 4 has paddle speed 200)"},
      {"frames not the runs' total", encoded([](TReplay& r) { r.Result.FramesPlayed = 36; }),
       "game.vrp: damaged replay file (36 frames played, but the runs hold 37)"},
      {"ending after the last frame", encoded([](TReplay& r) { r.Result.EndFrame = 38; }),
       "game.vrp: damaged replay file (the game ends in frame 38 of 37)"},
      {"a negative score", encoded([](TReplay& r) { r.Result.Score = -1; }),
       "game.vrp: damaged replay file (a negative result)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Message(c.bytes), c.message) << c.what;
}

using ReplayFileTest = TempDirTest;

// The older file written first must be replaced, and exactly one entry must remain in the folder
// afterward.
TEST_F(ReplayFileTest, WrittenFileReadsBackAndReplacesTheOldOne) {
  const std::string file = File("game.vrp");
  Write("game.vrp", "an older file");
  WriteReplay(file, SampleReplay());
  EXPECT_EQ(ReadReplay(file), SampleReplay());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ReplayFileTest, UnreadableAndUnwritableFilesRaise) {
  const std::string missing = File("missing.vrp");
  try {
    ReadReplay(missing);
    FAIL() << "a missing file was read";
  } catch (const EReplayError& e) {
    // The message carries the path and the system's reason.
    EXPECT_EQ(e.Message, missing + ": cannot read the replay file (No such file or directory)");
  }
  // Reading a directory raises a replay error, while writing into a missing folder raises
  // EInOutError instead.
  EXPECT_THROW(ReadReplay(dir_.string()), EReplayError);
  EXPECT_THROW(WriteReplay((dir_ / "no-such-dir" / "game.vrp").string(), SampleReplay()), EInOutError);
}

}  // namespace
