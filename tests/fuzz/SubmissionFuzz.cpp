// A submission's body from any bytes, as the ranking service reads it before anything
// reaches its database: refused with a reason or read whole, never a crash, a hang or
// a leak. What it accepts keeps the local ranking's name rules and its recording's own
// bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <vantir/platform/base/CodePage.h>
#include "server/Submission.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  try {
    const TSubmission s = ParseSubmission(body);
    Check(!s.Name.empty() && s.Name.back() != ' ');
    Check(Utf8ToCp932(s.Name).size() <= kNameMaxCp932Bytes);
    Check(CheckRankingName(s.Name) == s.Name);
    Check(s.Replay.Result.EndFrame != 0);
    Check(EncodeReplay(s.Replay) == s.Recording);
    Check(RecordingHash(s.Recording).size() == 64);
  } catch (const ESubmissionError&) {
  }
  return 0;
}
