/*
 * Maps virtual keys to set-1 scan codes for hosts that know only virtual keys. Letters and digits
 * are computed, then the main block is tried, then the extended keys, then the keypad digits. A
 * key found in none of these gives 0.
 */
#include "platform/windows/Keyboard.h"

#include "platform/windows/WinUser.h"

BYTE ScanCodeOfVirtualKey(BYTE vk, bool& extended) {
  extended = false;
  // Letters in keyboard order, then the digit row.
  static const BYTE letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (vk >= 'A' && vk <= 'Z') return letters[vk - 'A'];
  // '5' gives 0x02 + 4 = 0x06; '0' follows at 0x0B, hence its own case.
  if (vk >= '1' && vk <= '9') return static_cast<BYTE>(0x02 + (vk - '1'));
  if (vk == '0') return 0x0B;
  // F1 to F10 are consecutive, so VK_F1 + 9 gives 0x3B + 9 = 0x44; F11 and F12 are handled apart
  // below.
  if (vk >= VK_F1 && vk <= VK_F1 + 9) return static_cast<BYTE>(0x3B + (vk - VK_F1));
  switch (vk) {
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL: case 0xA2: return 0x1D;
    case VK_SHIFT: case 0xA0: return 0x2A;
    case 0xA1: return 0x36;
    case VK_MENU: case 0xA4: return 0x38;
    case VK_SPACE: return 0x39;
    case 0x14: return 0x3A;  // Caps Lock
    case 0x90: return 0x45;  // Num Lock
    case 0x91: return 0x46;  // Scroll Lock
    case 0x6A: return 0x37;  // keypad *
    case 0x6D: return 0x4A;  // keypad -
    case 0x6B: return 0x4E;  // keypad +
    case 0x6E: return 0x53;  // keypad .
    case 0x7A: return 0x57;  // F11
    case VK_F12: return 0x58;
    case 0xBA: return 0x27;  // ; :
    case 0xBB: return 0x0D;  // = +
    case 0xBC: return 0x33;  // ,
    case 0xBD: return 0x0C;  // -
    case 0xBE: return 0x34;  // .
    case 0xBF: return 0x35;  // /
    case 0xC0: return 0x29;  // `
    case 0xDB: return 0x1A;  // [
    case 0xDC: return 0x2B;  // backslash
    case 0xDD: return 0x1B;  // ]
    case 0xDE: return 0x28;  // '
    default: break;
  }
  // Keys not found above are tried as extended keys; through ScanCodeIndex, VK_UP's 0x48 becomes
  // index 0xC8.
  extended = true;
  switch (vk) {
    case VK_UP: return 0x48;
    case VK_DOWN: return 0x50;
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_PRIOR: return 0x49;
    case VK_NEXT: return 0x51;
    case VK_HOME: return 0x47;
    case VK_END: return 0x4F;
    case VK_INSERT: return 0x52;
    case VK_DELETE: return 0x53;
    case VK_PAUSE: return 0x45;  // apart from Num Lock, as DirectInput has it
    case 0x6F: return 0x35;  // keypad /
    case 0x5B: return 0x5B;  // left Windows
    case 0x5C: return 0x5C;  // right Windows
    case 0x5D: return 0x5D;  // Application
    case 0xA3: return 0x1D;  // right Ctrl
    case 0xA5: return 0x38;  // right Alt
    default: break;
  }
  // Reset, since the extended search set it; the keypad digits and any unknown key are not
  // extended.
  extended = false;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
    // Indexed by the digit, vk - VK_NUMPAD0.
    static const BYTE pad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    return pad[vk - VK_NUMPAD0];
  }
  return 0;
}
