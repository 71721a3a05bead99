#pragma once
// The multimedia joystick calls, over the same joysticks as DirectInput
// (platform/dinput/Joysticks.h). Joystick numbers are slots: a device keeps its number
// while it stays attached, and a new one takes the lowest free number when
// joyGetDevCapsA looks for it. Positions run from 0 to 65535, 32768 at rest.
#include <vantir/platform/base/WinTypes.h>

constexpr UINT JOYERR_NOERROR = 0;
constexpr UINT MMSYSERR_NODRIVER = 6;
constexpr UINT MMSYSERR_INVALPARAM = 11;
constexpr UINT JOYERR_PARMS = 165;
constexpr UINT JOYERR_UNPLUGGED = 167;

constexpr DWORD JOY_RETURNX = 0x00000001;
constexpr DWORD JOY_RETURNY = 0x00000002;
constexpr DWORD JOY_RETURNZ = 0x00000004;
constexpr DWORD JOY_RETURNR = 0x00000008;
constexpr DWORD JOY_RETURNU = 0x00000010;
constexpr DWORD JOY_RETURNV = 0x00000020;
constexpr DWORD JOY_RETURNPOV = 0x00000040;
constexpr DWORD JOY_RETURNBUTTONS = 0x00000080;
constexpr DWORD JOY_RETURNCENTERED = 0x00000400;
constexpr DWORD JOY_RETURNALL = 0x000000FF;
constexpr DWORD JOY_POVCENTERED = 0xFFFF;

constexpr UINT JOYCAPS_HASZ = 0x0001;
constexpr UINT JOYCAPS_HASR = 0x0002;
constexpr UINT JOYCAPS_HASU = 0x0004;
constexpr UINT JOYCAPS_HASV = 0x0008;
constexpr UINT JOYCAPS_HASPOV = 0x0010;
constexpr UINT JOYCAPS_POVCTS = 0x0040;

struct JOYCAPSA {
  WORD wMid = 0;
  WORD wPid = 0;
  char szPname[32] = {};
  UINT wXmin = 0, wXmax = 0;
  UINT wYmin = 0, wYmax = 0;
  UINT wZmin = 0, wZmax = 0;
  UINT wNumButtons = 0;
  UINT wPeriodMin = 0, wPeriodMax = 0;
  UINT wRmin = 0, wRmax = 0;
  UINT wUmin = 0, wUmax = 0;
  UINT wVmin = 0, wVmax = 0;
  UINT wCaps = 0;
  UINT wMaxAxes = 0;
  UINT wNumAxes = 0;
  UINT wMaxButtons = 0;
  char szRegKey[32] = {};
  char szOEMVxD[260] = {};
};
static_assert(sizeof(JOYCAPSA) == 404);

// dwSize and dwFlags are set by the caller.
struct JOYINFOEX {
  DWORD dwSize = 0;
  DWORD dwFlags = 0;
  DWORD dwXpos = 0, dwYpos = 0, dwZpos = 0;
  DWORD dwRpos = 0, dwUpos = 0, dwVpos = 0;
  DWORD dwButtons = 0;
  DWORD dwButtonNumber = 0;
  DWORD dwPOV = 0;
  DWORD dwReserved1 = 0, dwReserved2 = 0;
};
static_assert(sizeof(JOYINFOEX) == 52);

// The number of joystick numbers the driver serves (16), attached or not.
UINT joyGetNumDevs();
// JOYERR_NOERROR when a joystick holds that number; JOYERR_UNPLUGGED when none does.
UINT joyGetDevCapsA(UINT id, JOYCAPSA* caps, UINT size);
// Reads the joystick now. JOYERR_UNPLUGGED once it has gone. Allocates nothing.
UINT joyGetPosEx(UINT id, JOYINFOEX* info);
