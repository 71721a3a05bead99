/*
 * Passes the multimedia tick and Sleep to the installed host's clock.
 */
#include <vantir/platform/windows/MMSystem.h>

#include <vantir/platform/windows/Host.h>

DWORD timeGetTime() { return Host().TickCount(); }

void Sleep(DWORD milliseconds) { Host().Sleep(milliseconds); }
