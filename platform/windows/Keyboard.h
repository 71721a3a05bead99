#pragma once
// The keyboard by scan code, for the DirectInput keyboard: 256 bytes indexed by the
// set-1 scan code, extended (E0) keys at code + 0x80 (Up 0xC8, Right Ctrl 0x9D, ...),
// bit 7 while the key is down. Fed by the host with the virtual-key state
// (GetKeyboardState).
#include <array>

#include <vantir/platform/base/WinTypes.h>

void GetScanCodeState(std::array<BYTE, 256>& state);
// The scan-code index of a key as above.
constexpr BYTE ScanCodeIndex(BYTE scanCode, bool extended) {
  return static_cast<BYTE>(extended ? (scanCode | 0x80) : (scanCode & 0x7F));
}
// The usual set-1 scan code of a virtual key (0 when it has none), and whether the
// key is an extended one; for hosts that only know virtual keys.
BYTE ScanCodeOfVirtualKey(BYTE virtualKey, bool& extended);
