/*
 * Keeps fixed one-minute windows per address under one mutex. Expired windows are swept at most
 * once a minute, so only recently counted addresses stay in memory.
 */
#include "server/RateLimiter.h"

namespace {
constexpr int64_t kMinuteMs = 60000;
}

bool TRateLimiter::Allow(const std::string& address, int64_t nowMs) {
  std::lock_guard lock(mutex_);
  ForgetOld(nowMs);
  TWindow& w = windows_[address];
  // An expired window restarts at nowMs with a count of 0; a new address's window starts at 0.
  if (nowMs - w.StartMs >= kMinuteMs) w = TWindow{nowMs, 0};
  if (w.Count >= perMinute_) return false;
  ++w.Count;
  return true;
}

size_t TRateLimiter::AddressesKept() {
  std::lock_guard lock(mutex_);
  return windows_.size();
}

void TRateLimiter::ForgetOld(int64_t nowMs) {
  if (nowMs - lastSweepMs_ < kMinuteMs) return;
  lastSweepMs_ = nowMs;
  std::erase_if(windows_, [nowMs](const auto& entry) { return nowMs - entry.second.StartMs >= kMinuteMs; });
}
