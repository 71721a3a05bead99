#pragma once
// The world ranking service's HTTP interface, as the game uses it: post a result,
// read the top of the ranking. Each call waits for its answer (a few seconds at
// most), so it runs on the sender's own thread, never on the window's.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "game/WorldRanking.h"
#include "game/world/WorldAddress.h"

namespace httplib {
class Client;
}

// The body of POST /api/v1/results for a result.
std::string WorldResultBody(const TWorldResult& result, const std::string& clientVersion);

struct TPostAnswer {
  enum class TOutcome {
    Taken,    // the service has it (new, or the same recording sent before)
    Refused,  // the service will never take it (a name or recording it refuses)
    Later,    // not now: the service is down, busy, or cannot be reached
  };
  TOutcome Outcome = TOutcome::Later;
  std::string Why;  // when not taken, in plain words
};

class TWorldClient {
 public:
  explicit TWorldClient(const TWorldAddress& address);
  ~TWorldClient();

  TPostAnswer PostResult(const std::string& body);
  // The best `count` entries; false with the reason in plain words.
  bool FetchTop(int count, std::vector<TWorldEntry>& entries, std::string& failure);
  // Ends a call in progress from another thread (the program is closing).
  void Stop();

 private:
  std::string Describe(const std::string& what, int status, const std::string& body) const;
  TWorldAddress address_;
  std::unique_ptr<httplib::Client> http_;
};
