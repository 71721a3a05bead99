// Verification in a child process: a real game is accepted with its result; a claim
// its replay does not reach, or a replay past its limits, is rejected with the reason.
#include <gtest/gtest.h>

#include "server/Verifier.h"
#include "tests/server/Recordings.h"

namespace {

using namespace test_server;

TVerifierLimits Limits() {
  TVerifierLimits limits;
  limits.Program = VANTIR_RANKING_PROGRAM;
  limits.TempFolder = std::filesystem::temp_directory_path().string();
  // Sanitizers on a busy machine: these tests are not about speed.
  limits.CpuSeconds = 300;
  limits.WallMs = 600000;
  return limits;
}

std::string WithScore(const std::string& recording, int32_t score) {
  TReplay replay = DecodeReplay(recording, "x");
  replay.Result.Score = score;
  return EncodeReplay(replay);
}

TEST(Verifier, AcceptsARealGameWithTheResultItReached) {
  const std::string recording = RealRecording(42);
  const TReplay claimed = DecodeReplay(recording, "x");
  const TVerdict v = VerifyRecording(recording, Limits());
  EXPECT_TRUE(v.Accepted) << v.Reason;
  EXPECT_EQ(v.Score, claimed.Result.Score);
  EXPECT_EQ(v.Blocks, claimed.Result.BlocksBroken);
  EXPECT_EQ(v.MaxChain, claimed.Result.MaxChain);
  EXPECT_EQ(v.Frames, claimed.Result.FramesPlayed);
  EXPECT_GT(v.Score, 0);
}

TEST(Verifier, RejectsClaimsTheReplayDoesNotReach) {
  const std::string real = RealRecording(42);
  const int32_t score = DecodeReplay(real, "x").Result.Score;
  for (const std::string& forged : {WithScore(real, score + 10), MadeUpRecording(5, 700)}) {
    const TVerdict v = VerifyRecording(forged, Limits());
    EXPECT_FALSE(v.Accepted);
    EXPECT_NE(v.Reason.find("went another way"), std::string::npos) << v.Reason;
  }
}

TEST(Verifier, RejectsAReplayPastItsWallTime) {
  TVerifierLimits limits = Limits();
  limits.WallMs = 1;
  const TVerdict v = VerifyRecording(RealRecording(42), limits);
  EXPECT_FALSE(v.Accepted);
  EXPECT_NE(v.Reason.find("took longer than 1 ms"), std::string::npos) << v.Reason;
}

TEST(Verifier, AVerifierThatCannotStartIsNotTheRecordingsFault) {
  TVerifierLimits limits = Limits();
  limits.Program = "/nonexistent/vantir-ranking";
  EXPECT_THROW(VerifyRecording(RealRecording(42), limits), EVerifierError);
}

}  // namespace
