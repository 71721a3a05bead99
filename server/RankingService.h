#pragma once
// The service's HTTP side: the JSON interface under /api/v1 and the ranking page at /.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/RankingStore.h"
#include "server/RankingTop.h"
#include "server/RateLimiter.h"

namespace httplib {
class Server;
}

// Where the ranking page's replay links lead: the game's page, given the recording's
// address on this service. Without a public address, the address the request was
// sent to (its Host) is used, over plain HTTP.
struct TPageLinks {
  std::string GamePage = "https://vantir.org/play/";
  std::string PublicUrl;  // e.g. https://ranking.example; no slash at the end
};

struct TServiceLimits {
  size_t MaxBodyBytes = 256 * 1024;
  int SubmissionsPerMinute = 10;  // per address
  int64_t MaxPending = 1000;
  int64_t MaxPageCount = 100;     // entries one ranking request may ask for
  int Threads = 8;
};

class TRankingService {
 public:
  // `onSubmitted` runs after a new result was stored (to wake a worker).
  TRankingService(TRankingStore& store, TServiceLimits limits, TPageLinks links,
                  std::function<void()> onSubmitted, std::function<void(const std::string&)> log);
  ~TRankingService();

  // Binds; port 0 takes a free one. Returns the port, or -1 when it cannot bind.
  int Bind(const std::string& host, int port);
  // Serves until Stop (which may come from another thread at any time after Serve
  // was called).
  void Serve();
  void Stop();

  TRateLimiter& RateLimiter() { return limiter_; }

 private:
  void Routes();

  TRankingStore& store_;
  TRankingTop top_;
  TServiceLimits limits_;
  TPageLinks links_;
  std::function<void()> onSubmitted_;
  std::function<void(const std::string&)> log_;
  TRateLimiter limiter_;
  std::unique_ptr<httplib::Server> http_;
  int listening_ = -1;  // the listening socket, once made
  std::atomic<bool> serving_ = false;
  std::atomic<bool> stopping_ = false;
};
