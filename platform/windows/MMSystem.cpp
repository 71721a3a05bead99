#include "platform/windows/MMSystem.h"

#include "platform/windows/Host.h"

DWORD timeGetTime() { return Host().TickCount(); }

void Sleep(DWORD milliseconds) { Host().Sleep(milliseconds); }
