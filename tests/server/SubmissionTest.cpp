/*
 * Checks how a submitted body is parsed before anything is stored: the ranking name's rules, the
 * JSON's members and version, the base64 recording and its decoding, and the recording hash. Each
 * refusal is an ESubmissionError whose message names the reason, and the tests match that reason
 * as a substring. Body builds the same JSON that the service tests post, with the version left
 * open for the version cases.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/Base64.h"
#include "server/Submission.h"
#include "tests/server/Recordings.h"

namespace {

using test_server::MadeUpRecording;

std::string Body(const std::string& name, const std::string& recording, const std::string& version = "1.0") {
  return nlohmann::json{{"name", name}, {"version", version}, {"recording", EncodeBase64(recording)}}.dump();
}

// The local ranking's name rules, refused rather than mended: the server cannot ask
// the player again.
TEST(RankingName, FollowsTheLocalRankingsRules) {
  // Lengths count code page 932 bytes, not UTF-8 bytes: ten あ take 30 bytes in UTF-8, yet they are
  // accepted as 20.
  struct {
    std::string given;
    std::string stored;  // empty: refused
  } cases[] = {
      {"ABC   ", "ABC"},                                    // trailing blanks go, as locally
      {"12345678901234567890", "12345678901234567890"},     // 20 bytes is the limit
      {"123456789012345678901", ""},                        // 21 bytes
      {"ああああああああああ", "ああああああああああ"},     // ten double-byte characters
      {"あああああああああああ", ""},                       // eleven: 22 bytes in code page 932
      {"ｱｲｳ", "ｱｲｳ"},                                     // half-width kana are one byte each
      {"A\tB", ""},                                         // control characters
      {"A\x7f", ""},
      {"A\xc2\x85", ""},                                    // U+0085, a C1 control
      {"   ", ""},
      {"", ""},
      {"\xe2\x82", ""},                                     // cut UTF-8
      {"\xc0\x80", ""},                                     // over-long UTF-8
      {"😀", ""},                                           // not in code page 932
      {"匿名", "匿名"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    if (c.stored.empty()) {
      EXPECT_THROW(CheckRankingName(c.given), ESubmissionError);
    } else {
      EXPECT_EQ(CheckRankingName(c.given), c.stored);
    }
  }
}

TEST(Submission, ReadsAWellFormedBody) {
  const std::string recording = MadeUpRecording(5, 700);
  // The trailing blank is dropped from the name, and the version is kept as given. The recording
  // is kept as bytes and is also decoded into Replay.
  const TSubmission s = ParseSubmission(Body("プレイヤー ", recording, "1.0.2"));
  EXPECT_EQ(s.Name, "プレイヤー");
  EXPECT_EQ(s.ClientVersion, "1.0.2");
  EXPECT_EQ(s.Recording, recording);
  EXPECT_EQ(s.Replay.Result.Score, 700);
}

TEST(Submission, RefusesAnythingElseWithItsReason) {
  const std::string good = EncodeBase64(MadeUpRecording(5, 700));
  TReplay unfinished = DecodeReplay(MadeUpRecording(5, 700), "x");
  unfinished.Result.EndFrame = 0;
  // Flipping the lowest bit of the last byte gives a recording that is refused with a reason
  // naming the recording.
  std::string damaged = MadeUpRecording(5, 700);
  damaged[damaged.size() - 1] ^= 1;
  // Each reason is a substring of the expected message. "AAA" has a length that is not a multiple
  // of 4, and a 33-character version is refused.
  struct {
    std::string body;
    std::string reason;
  } cases[] = {
      {"", "not JSON"},
      {"{\"name\":\"a\"", "not JSON"},
      {"[1]", "not a JSON object"},
      {"{\"name\":\"a\",\"version\":\"1\",\"recording\":\"" + good + "\",\"score\":1}", "unknown member \"score\""},
      {"{\"name\":\"a\",\"name\":\"b\",\"version\":\"1\",\"recording\":\"" + good + "\"}", "twice"},
      {"{\"version\":\"1\",\"recording\":\"" + good + "\"}", "\"name\" is missing"},
      {"{\"name\":1,\"version\":\"1\",\"recording\":\"" + good + "\"}", "\"name\" is not a string"},
      {Body("a", MadeUpRecording(5, 700), ""), "version"},
      {Body("a", MadeUpRecording(5, 700), "1 .0"), "printable"},
      {Body("a", MadeUpRecording(5, 700), std::string(33, '1')), "version"},
      {"{\"name\":\"a\",\"version\":\"1\",\"recording\":\"AAA\"}", "not base64"},
      {Body("a", EncodeReplay(unfinished)), "did not end"},
      {Body("a", damaged), "recording"},
      {Body("a", ""), "recording"},
      {Body("a\nb", MadeUpRecording(5, 700)), "control character"},
  };
  // Only ESubmissionError is caught; any other exception escapes and fails the test.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 80));
    try {
      ParseSubmission(c.body);
      ADD_FAILURE() << "accepted";
    } catch (const ESubmissionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

// Lengths 0 to 3 cover each padding case, and the last input keeps its NUL byte through the length
// argument.
TEST(Base64, RoundTripsAndRefusesNonCanonicalText) {
  for (const std::string& bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                                  std::string("\0\xff\x80", 3)})
    EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes);
  EXPECT_EQ(EncodeBase64("foob"), "Zm9vYg==");
  // Each is non-canonical: too little padding, nonzero bits under the padding, a space, '=' inside
  // the text, padding alone, or text after padding.
  for (const char* bad : {"Zm9vYg=", "Zm9vYh==", "Zm9v Yg==", "Zm=vYg==", "====", "Zg=a"})
    EXPECT_FALSE(DecodeBase64(bad)) << bad;
}

TEST(RecordingHash, IsSha256) {
  // 64 lower-case hex digits: the 32-byte digest.
  EXPECT_EQ(RecordingHash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
