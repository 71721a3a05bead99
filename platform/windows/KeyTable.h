#pragma once
// The keys of the usual keyboard, one row each: where the key sits (its position
// name, as browsers report it: "KeyA", "ArrowLeft", "NumpadEnter"), its set-1 scan
// code and whether that is an extended (E0) code, and its virtual key. Every host
// maps its native keys through this one table, so that the key state and DirectInput
// see the same keys whichever host runs the program.
#include <cstdint>
#include <span>
#include <string_view>

#include <vantir/platform/base/WinTypes.h>

struct TKeyRow {
  const char* code;  // position name
  BYTE scanCode;
  bool extended;
  BYTE virtualKey;
};

// All rows; a scan code (with its extended flag) appears once.
std::span<const TKeyRow> KeyRows();
// The row of a position name, nullptr for none.
const TKeyRow* KeyOfCode(std::string_view code);
// The virtual key of a scan code (0 for none).
BYTE VirtualKeyOfScan(BYTE scanCode, bool extended);
// The scan code of an evdev key code (X11 key codes are these + 8); false for keys
// outside the table's reach.
bool ScanCodeOfEvdev(uint32_t evdevCode, BYTE& scanCode, bool& extended);
// The virtual key of a character typed on the usual layout (letters of either case,
// digits, space and the punctuation keys' unshifted characters); 0 for others.
BYTE VirtualKeyOfCharacter(char32_t c);
