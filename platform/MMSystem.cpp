/*
 * Forwards the timer and sleep calls to whichever host is currently installed.
 */
#include "platform/MMSystem.h"

#include "platform/Host.h"

DWORD timeGetTime() { return Host().TickCount(); }

void Sleep(DWORD milliseconds) { Host().Sleep(milliseconds); }
