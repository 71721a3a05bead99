/*
 * Holds the one table of keys and looks it up four ways: by position name, by scan code (through a
 * 2×128 array built on first use), by evdev code, and by virtual key (rows, then aliases).
 * Characters map to virtual keys through a switch of their own. The main block's rows come before
 * the extended rows, and that order decides which scan code a virtual key shared by rows gets.
 */
#include <vantir/platform/windows/KeyTable.h>

#include <array>
#include <iterator>

#include <vantir/platform/windows/Keyboard.h>
#include <vantir/platform/windows/WinUser.h>

namespace {

// The main block first, then the extended keys: a virtual key found in more than one
// row (Enter) takes its scan code from the first.
constexpr TKeyRow kRows[] = {
    {"Escape", 0x01, false, VK_ESCAPE},
    {"Digit1", 0x02, false, '1'},
    {"Digit2", 0x03, false, '2'},
    {"Digit3", 0x04, false, '3'},
    {"Digit4", 0x05, false, '4'},
    {"Digit5", 0x06, false, '5'},
    {"Digit6", 0x07, false, '6'},
    {"Digit7", 0x08, false, '7'},
    {"Digit8", 0x09, false, '8'},
    {"Digit9", 0x0A, false, '9'},
    {"Digit0", 0x0B, false, '0'},
    {"Minus", 0x0C, false, 0xBD},
    {"Equal", 0x0D, false, 0xBB},
    {"Backspace", 0x0E, false, VK_BACK},
    {"Tab", 0x0F, false, VK_TAB},
    {"KeyQ", 0x10, false, 'Q'},
    {"KeyW", 0x11, false, 'W'},
    {"KeyE", 0x12, false, 'E'},
    {"KeyR", 0x13, false, 'R'},
    {"KeyT", 0x14, false, 'T'},
    {"KeyY", 0x15, false, 'Y'},
    {"KeyU", 0x16, false, 'U'},
    {"KeyI", 0x17, false, 'I'},
    {"KeyO", 0x18, false, 'O'},
    {"KeyP", 0x19, false, 'P'},
    {"BracketLeft", 0x1A, false, 0xDB},
    {"BracketRight", 0x1B, false, 0xDD},
    {"Enter", 0x1C, false, VK_RETURN},
    {"ControlLeft", 0x1D, false, VK_CONTROL},
    {"KeyA", 0x1E, false, 'A'},
    {"KeyS", 0x1F, false, 'S'},
    {"KeyD", 0x20, false, 'D'},
    {"KeyF", 0x21, false, 'F'},
    {"KeyG", 0x22, false, 'G'},
    {"KeyH", 0x23, false, 'H'},
    {"KeyJ", 0x24, false, 'J'},
    {"KeyK", 0x25, false, 'K'},
    {"KeyL", 0x26, false, 'L'},
    {"Semicolon", 0x27, false, 0xBA},
    {"Quote", 0x28, false, 0xDE},
    {"Backquote", 0x29, false, 0xC0},
    {"ShiftLeft", 0x2A, false, VK_SHIFT},
    {"Backslash", 0x2B, false, 0xDC},
    {"KeyZ", 0x2C, false, 'Z'},
    {"KeyX", 0x2D, false, 'X'},
    {"KeyC", 0x2E, false, 'C'},
    {"KeyV", 0x2F, false, 'V'},
    {"KeyB", 0x30, false, 'B'},
    {"KeyN", 0x31, false, 'N'},
    {"KeyM", 0x32, false, 'M'},
    {"Comma", 0x33, false, 0xBC},
    {"Period", 0x34, false, 0xBE},
    {"Slash", 0x35, false, 0xBF},
    {"ShiftRight", 0x36, false, 0xA1},
    {"NumpadMultiply", 0x37, false, 0x6A},
    {"AltLeft", 0x38, false, VK_MENU},
    {"Space", 0x39, false, VK_SPACE},
    {"CapsLock", 0x3A, false, 0x14},
    {"F1", 0x3B, false, VK_F1},
    {"F2", 0x3C, false, VK_F1 + 1},
    {"F3", 0x3D, false, VK_F1 + 2},
    {"F4", 0x3E, false, VK_F1 + 3},
    {"F5", 0x3F, false, VK_F1 + 4},
    {"F6", 0x40, false, VK_F1 + 5},
    {"F7", 0x41, false, VK_F1 + 6},
    {"F8", 0x42, false, VK_F1 + 7},
    {"F9", 0x43, false, VK_F1 + 8},
    {"F10", 0x44, false, VK_F1 + 9},
    {"NumLock", 0x45, false, 0x90},
    {"ScrollLock", 0x46, false, 0x91},
    {"Numpad7", 0x47, false, VK_NUMPAD0 + 7},
    {"Numpad8", 0x48, false, VK_NUMPAD0 + 8},
    {"Numpad9", 0x49, false, VK_NUMPAD0 + 9},
    {"NumpadSubtract", 0x4A, false, 0x6D},
    {"Numpad4", 0x4B, false, VK_NUMPAD0 + 4},
    {"Numpad5", 0x4C, false, VK_NUMPAD0 + 5},
    {"Numpad6", 0x4D, false, VK_NUMPAD0 + 6},
    {"NumpadAdd", 0x4E, false, 0x6B},
    {"Numpad1", 0x4F, false, VK_NUMPAD0 + 1},
    {"Numpad2", 0x50, false, VK_NUMPAD0 + 2},
    {"Numpad3", 0x51, false, VK_NUMPAD0 + 3},
    {"Numpad0", 0x52, false, VK_NUMPAD0},
    {"NumpadDecimal", 0x53, false, 0x6E},
    {"F11", 0x57, false, 0x7A},
    {"F12", 0x58, false, VK_F12},
    {"NumpadEnter", 0x1C, true, VK_RETURN},
    {"ControlRight", 0x1D, true, 0xA3},
    {"NumpadDivide", 0x35, true, 0x6F},
    {"AltRight", 0x38, true, 0xA5},
    {"Pause", 0x45, true, VK_PAUSE},
    {"Home", 0x47, true, VK_HOME},
    {"ArrowUp", 0x48, true, VK_UP},
    {"PageUp", 0x49, true, VK_PRIOR},
    {"ArrowLeft", 0x4B, true, VK_LEFT},
    {"ArrowRight", 0x4D, true, VK_RIGHT},
    {"End", 0x4F, true, VK_END},
    {"ArrowDown", 0x50, true, VK_DOWN},
    {"PageDown", 0x51, true, VK_NEXT},
    {"Insert", 0x52, true, VK_INSERT},
    {"Delete", 0x53, true, VK_DELETE},
    {"MetaLeft", 0x5B, true, 0x5B},
    {"MetaRight", 0x5C, true, 0x5C},
    {"ContextMenu", 0x5D, true, 0x5D},};

// Virtual keys with no row of their own, sharing a row's scan code: the left-hand
// modifiers named apart from the generic ones.
struct TAlias {
  BYTE virtualKey;
  BYTE scanCode;
};
// Each alias's scan code is that of its generic modifier's row: 0xA2 shares 0x1D with ControlLeft,
// so the lookup gives the left key's plain code.
constexpr TAlias kAliases[] = {{0xA0, 0x2A}, {0xA2, 0x1D}, {0xA4, 0x38}};

// Evdev codes of the extended keys; the main block's evdev codes are its scan codes.
struct TEvdevKey {
  uint16_t evdev;
  BYTE scanCode;
};
// Only these evdev codes at or above kEvdevMainBlockEnd are known; each gives an extended scan
// code, e.g. 103 gives 0x48, the ArrowUp row.
constexpr TEvdevKey kEvdevExtended[] = {
    {96, 0x1C},  {97, 0x1D},  {98, 0x35},  {100, 0x38}, {102, 0x47}, {103, 0x48},
    {104, 0x49}, {105, 0x4B}, {106, 0x4D}, {107, 0x4F}, {108, 0x50}, {109, 0x51},
    {110, 0x52}, {111, 0x53}, {119, 0x45}, {125, 0x5B}, {126, 0x5C}, {127, 0x5D}};
// Evdev codes below this are taken as main-block scan codes unchanged, so F11 and F12 (0x57, 0x58)
// need no entry.
constexpr uint32_t kEvdevMainBlockEnd = 0x59;

}  // namespace

std::span<const TKeyRow> KeyRows() { return kRows; }

// Linear search over all rows, comparing names exactly, so "keya" finds nothing.
const TKeyRow* KeyOfCode(std::string_view code) {
  for (const TKeyRow& row : kRows)
    if (code == row.code) return &row;
  return nullptr;
}

BYTE VirtualKeyOfScan(BYTE scan, bool extended) {
  // Built once, on the first call: one 128-entry array for plain codes and one for extended codes,
  // 0 where no row sits. Rows are written in table order, so a later row with the same code and
  // flag would win.
  static const auto table = [] {
    std::array<std::array<BYTE, 128>, 2> t{};
    for (const TKeyRow& row : kRows) t[row.extended ? 1 : 0][row.scanCode & 0x7F] = row.virtualKey;
    return t;
  }();
  // Bit 7 is dropped, so 0xC8 reads the same slot as 0x48; NumpadEnter (0x1C, extended) gives
  // VK_RETURN just as Enter (0x1C, plain) does.
  return table[extended ? 1 : 0][scan & 0x7F];
}

bool ScanCodeOfEvdev(uint32_t code, BYTE& scan, bool& extended) {
  // Code 0 is no key; below kEvdevMainBlockEnd the code is the scan code, e.g. evdev 30 gives
  // 0x1E, KeyA.
  if (code == 0) return false;
  if (code < kEvdevMainBlockEnd) {
    scan = static_cast<BYTE>(code);
    extended = false;
    return true;
  }
  for (const TEvdevKey& key : kEvdevExtended) {
    if (key.evdev == code) {
      scan = key.scanCode;
      extended = true;
      return true;
    }
  }
  return false;
}

BYTE VirtualKeyOfCharacter(char32_t c) {
  // Lower case folds to upper by subtracting 32, so 'q' and 'Q' both give 'Q'; letters and digits
  // are their own virtual keys.
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<BYTE>(c);
  // The punctuation values match the virtual keys of the same keys' rows; shifted characters such
  // as '+' give 0.
  switch (c) {
    case ' ': return VK_SPACE;
    case ';': return 0xBA;
    case '=': return 0xBB;
    case ',': return 0xBC;
    case '-': return 0xBD;
    case '.': return 0xBE;
    case '/': return 0xBF;
    case '`': return 0xC0;
    case '[': return 0xDB;
    case '\\': return 0xDC;
    case ']': return 0xDD;
    case '\'': return 0xDE;
    default: return 0;
  }
}

BYTE ScanCodeOfVirtualKey(BYTE vk, bool& extended) {
  extended = false;
  if (vk == 0) return 0;
  // The first matching row wins: VK_RETURN gives Enter's 0x1C, not extended, though NumpadEnter
  // shares it.
  for (const TKeyRow& row : kRows) {
    if (row.virtualKey == vk) {
      extended = row.extended;
      return row.scanCode;
    }
  }
  // Aliases are tried only after every row and are never extended.
  for (const TAlias& alias : kAliases)
    if (alias.virtualKey == vk) return alias.scanCode;
  return 0;
}
