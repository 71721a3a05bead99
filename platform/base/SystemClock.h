#pragma once
// The real machine's monotonic millisecond clock, for desktop hosts.
#include <cstdint>

uint32_t SystemTickCount();
void SystemSleep(uint32_t ms);
// Sleeps until the millisecond counter moves on.
void SystemYieldUntilNextTick();
