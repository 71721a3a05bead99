/*
 * Gives the host's clock and waits in milliseconds, all read from one steady clock, so tick counts
 * and the next-tick wait agree.
 */
#include <vantir/platform/base/SystemClock.h>

#include <chrono>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

int64_t NowMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
      .count();
}
}  // namespace

uint32_t SystemTickCount() { return static_cast<uint32_t>(NowMicroseconds() / 1000); }

void SystemSleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void SystemYieldUntilNextTick() {
  const int64_t now = NowMicroseconds();
  // Rounds up to the next whole millisecond: now 2,345,678 µs gives next 2,346,000, a 322 µs
  // sleep.
  const int64_t next = (now / 1000 + 1) * 1000;
  std::this_thread::sleep_for(std::chrono::microseconds(next - now));
}
