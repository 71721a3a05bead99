#pragma once
// The host for tests: a virtual clock that only moves when told to.
#include <cstdint>

#include "platform/Host.h"

class THeadlessHost : public THost {
 public:
  uint32_t TickCount() override { return now_; }
  // Sleeping on a virtual clock moves it on, so waiting loops finish.
  void Sleep(uint32_t ms) override { now_ += ms; }
  void YieldUntilNextTick() override { now_ += 1; }

  void SetTime(uint32_t tick) { now_ = tick; }
  void Advance(uint32_t ms) { now_ += ms; }  // wraps modulo 2^32

 private:
  uint32_t now_ = 0;
};
