#pragma once
// The host gives the platform its machine: the clock now; windows, input and audio
// as they arrive. The real program installs the desktop host; tests and --headless
// use the headless host, whose clock is virtual.
#include <cstdint>

class THost {
 public:
  virtual ~THost() = default;

  // Milliseconds since an arbitrary start; wraps at 2^32.
  virtual uint32_t TickCount() = 0;
  // Gives up the processor for about ms milliseconds (0: just yield).
  virtual void Sleep(uint32_t ms) = 0;
  // Gives up the processor until the tick counter has moved on, or briefly.
  virtual void YieldUntilNextTick() = 0;
};

// The installed host. Until one is installed, a process-wide headless host serves.
THost& Host();
// Installs a host (not owned); nullptr returns to the default headless host.
void SetHost(THost* host);
