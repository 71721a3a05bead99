#pragma once
// A result as a client sends it, read strictly: a JSON object with exactly the members
// "name", "version" and "recording" (the recording file's bytes in base64). Anything
// else is refused with the reason, before it reaches the database.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "game/Replay.h"

class ESubmissionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The local ranking's limit: a name is at most 20 bytes in code page 932.
constexpr size_t kNameMaxCp932Bytes = 20;
constexpr size_t kVersionMaxBytes = 32;

struct TSubmission {
  std::string Name;  // UTF-8, trailing blanks removed
  std::string ClientVersion;
  std::string Recording;  // the recording file's bytes
  TReplay Replay;         // as decoded from them
};

// Refuses (ESubmissionError) a name with control characters, or that is empty once
// trailing blanks are cut, or that code page 932 cannot hold as it is, or that is
// longer than its limit there. Returns the name without trailing blanks.
std::string CheckRankingName(std::string_view name);

// Reads and checks a submission's body; the recording must hold a game that ended.
TSubmission ParseSubmission(std::string_view body);

// The key under which a recording is one entry however often it is sent.
std::string RecordingHash(std::string_view recording);
