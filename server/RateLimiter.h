#pragma once
// Submissions per address per minute. Addresses are kept in memory only, and only
// for the minute that counts them.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class TRateLimiter {
 public:
  explicit TRateLimiter(int perMinute) : perMinute_(perMinute) {}
  // Counts one submission from `address` at `nowMs`; false when it is over the limit.
  bool Allow(const std::string& address, int64_t nowMs);
  size_t AddressesKept();

 private:
  struct TWindow {
    int64_t StartMs = 0;
    int Count = 0;
  };
  void ForgetOld(int64_t nowMs);

  int perMinute_;
  std::mutex mutex_;
  std::unordered_map<std::string, TWindow> windows_;
  int64_t lastSweepMs_ = 0;
};
