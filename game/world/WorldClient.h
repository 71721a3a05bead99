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
#include "game/world/WorldAnswers.h"

namespace httplib {
class Client;
}

struct TPostAnswer {
  TPostOutcome Outcome = TPostOutcome::Later;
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
  TWorldAddress address_;
  std::unique_ptr<httplib::Client> http_;
};
