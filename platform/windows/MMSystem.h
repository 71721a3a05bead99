#pragma once
// The multimedia calls: the millisecond tick.
#include <vantir/platform/base/WinTypes.h>

// A 32-bit millisecond tick from the host's clock; wraps around.
DWORD timeGetTime();
void Sleep(DWORD milliseconds);
