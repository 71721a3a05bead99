// The window system's keyboard state, cursor and message boxes, and the calls the
// host makes to feed it.
#include <strings.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <unordered_set>

#include <vantir/platform/base/TextCatalogue.h>
#include <vantir/platform/windows/Host.h>
#include <vantir/platform/windows/Keyboard.h>
#include <vantir/platform/windows/Screen.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/windows/WindowInternal.h>
#include <vantir/platform/windows/WindowSystem.h>

using namespace platform_internal;
using namespace window_system;

namespace window_system {

// Packs the lParam of a key message: a repeat count of 1 in the low word, the scan code in bits
// 16-23, bit 24 for extended, bit 30 for the previous state and bit 31 on release. For example,
// scan 0x1E on a first press gives 0x001E0001; on its release, with bit 30 also set, it gives
// 0xC01E0001.
LPARAM KeyLParam(BYTE scan, bool extended, bool wasDown, bool down) {
  DWORD v = 1u | (static_cast<DWORD>(scan) << 16);
  if (extended) v |= 1u << 24;
  if (wasDown) v |= 1u << 30;
  if (!down) v |= 1u << 31;
  // Going through int32_t sign-extends bit 31 into a wider LPARAM, so every release yields a
  // negative value.
  return static_cast<LPARAM>(static_cast<int32_t>(v));
}

}  // namespace window_system

// ---- keyboard, cursor, message boxes ----

BOOL GetKeyboardState(std::array<BYTE, 256>& state) {
  // Copies the whole table: in each byte, bit 0x80 means held and bit 1 is the toggle.
  state = System().keys;
  return TRUE;
}

int16_t GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  const BYTE k = System().keys[static_cast<size_t>(virtualKey)];
  // The held bit becomes 0x8000, so the result is negative as int16_t, and the toggle bit stays in
  // bit 0. For example, a byte of 0x81 returns 0x8001.
  return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

int16_t GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  // Reports only whether the key is held now; the toggle bit is never returned.
  return (System().keys[static_cast<size_t>(virtualKey)] & 0x80) ? static_cast<int16_t>(0x8000)
                                                                  : 0;
}

void GetScanCodeState(std::array<BYTE, 256>& state) { state = System().scanKeys; }

// The cursor is shown while the count is at least 0, and the host hears only when that sign
// changes. For example, counts 0 → -1 hide it, -1 → -2 does nothing, and -2 → -1 still leaves it
// hidden.
int ShowCursor(BOOL show) {
  TWindowSystem& s = System();
  const bool wasVisible = s.cursorCount >= 0;
  s.cursorCount += show ? 1 : -1;
  if (wasVisible != (s.cursorCount >= 0)) Host().SetCursorVisible(s.cursorCount >= 0);
  return s.cursorCount;
}

HCURSOR LoadCursorA(void*, int id) {
  switch (id) {
    case IDC_ARROW:
    case IDC_IBEAM:
    case IDC_WAIT:
    case IDC_CROSS:
    // The handle is the id itself cast to a pointer, which CursorId reverses; an id outside this
    // list yields nullptr.
    case IDC_HAND: return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(id));
    default: return nullptr;
  }
}

int CursorId(HCURSOR cursor) { return static_cast<int>(reinterpret_cast<uintptr_t>(cursor)); }

HCURSOR SetWindowCursor(HWND w, HCURSOR cursor) {
  if (!IsLiveWindow(w)) return nullptr;
  const HCURSOR previous = w->cursor;
  w->cursor = cursor;
  // The host is notified only when the cursor actually differs.
  if (previous != cursor) Notify(w, TNativeChange::Cursor);
  return previous;
}

HCURSOR GetWindowCursor(HWND w) { return IsLiveWindow(w) ? w->cursor : nullptr; }

// A handle that is not a live window is passed on as nullptr, so the box gets no owner.
int MessageBoxA(HWND hwnd, const std::string& text, const std::string& caption, UINT type) {
  // The box shows its texts in the current language; composed ones come translated.
  return Host().MessageBox(IsLiveWindow(hwnd) ? hwnd : nullptr, Translate(text), Translate(caption), type);
}

// ---- the host's side ----

void HostKeyState(BYTE vk, BYTE scan, bool extended, bool down) {
  TWindowSystem& s = System();
  // The toggle flips only on a change from up to down, so repeated downs of a held key leave it
  // alone.
  auto set = [&](BYTE key, bool isDown) {
    BYTE& k = s.keys[key];
    if (isDown && !(k & 0x80)) k ^= 1;  // the toggle flips on each press
    k = static_cast<BYTE>(isDown ? (k | 0x80) : (k & ~0x80));
  };
  set(vk, down);
  // The generic modifiers follow their left and right keys.
  if (vk == 0xA0 || vk == 0xA1) set(VK_SHIFT, down || (s.keys[vk ^ 1] & 0x80));
  // vk ^ 1 pairs each left code with its right one, so the generic key stays down while either
  // side is held. For example, releasing 0xA2 while 0xA3 is down keeps VK_CONTROL down.
  if (vk == 0xA2 || vk == 0xA3) set(VK_CONTROL, down || (s.keys[vk ^ 1] & 0x80));
  if (vk == 0xA4 || vk == 0xA5) set(VK_MENU, down || (s.keys[vk ^ 1] & 0x80));
  const BYTE index = ScanCodeIndex(scan, extended);
  // An index of 0 means the scan code has no slot, and it is skipped.
  if (index) s.scanKeys[index] = down ? 0x80 : 0;
}

void HostKeyEvent(HWND window, BYTE vk, BYTE scan, bool extended, bool down) {
  TWindowSystem& s = System();
  // This is read before HostKeyState changes the table, because it supplies the previous-state
  // bit.
  const bool wasDown = (s.keys[vk] & 0x80) != 0;
  HostKeyState(vk, scan, extended, down);
  // The focus is used unless it is dead or lies under another top-level window than the one
  // reporting the key; then the reporting window is used, or the active window if that one is
  // dead.
  HWND target = s.focus && IsLiveWindow(s.focus) ? s.focus : nullptr;
  if (!target || (window && IsLiveWindow(window) && TopLevelOf(target) != TopLevelOf(window)))
    target = IsLiveWindow(window) ? window : s.active;
  if (!target) return;
  const bool altKey = vk == VK_MENU || vk == 0xA4 || vk == 0xA5;
  // A fresh press records whether it was Alt, so any later non-Alt press clears menuKeyAlone.
  if (down && !wasDown) s.menuKeyAlone = altKey;
  // The SYS variants go to the Alt keys, to vk 0x79, and to any key while Alt is held without
  // Control.
  const bool sys = altKey || vk == 0x79 ||
                   ((s.keys[VK_MENU] & 0x80) && !(s.keys[VK_CONTROL] & 0x80));
  const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // On a press the previous-state bit tells a repeat apart; on a release it is always set.
  PostMessageA(target, message, vk, KeyLParam(scan, extended, down ? wasDown : true, down));
}

void HostMouseEvent(HWND window, UINT message, int x, int y) {
  TWindowSystem& s = System();
  // A disabled or dead window gets no message, and the button state is left unchanged.
  if (!IsLiveWindow(window) || (window->style & WS_DISABLED)) return;
  auto set = [&](BYTE key, bool down) {
    BYTE& k = s.keys[key];
    if (down && !(k & 0x80)) k ^= 1;
    k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
  };
  switch (message) {
    case WM_LBUTTONDOWN: set(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: set(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: set(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: set(VK_RBUTTON, false); break;
    case WM_MOUSEMOVE: break;
    // Other messages are dropped without touching state.
    default: return;
  }
  // The MK flags are built after the update, so a button-down message already includes its own
  // button.
  WPARAM buttons = 0;
  if (s.keys[VK_LBUTTON] & 0x80) buttons |= MK_LBUTTON;
  if (s.keys[VK_RBUTTON] & 0x80) buttons |= MK_RBUTTON;
  if (s.keys[VK_SHIFT] & 0x80) buttons |= MK_SHIFT;
  if (s.keys[VK_CONTROL] & 0x80) buttons |= MK_CONTROL;
  // Moves without a button in between collapse into the latest, as on the desktop.
  if (message == WM_MOUSEMOVE && !s.queue.empty() && s.queue.back().hwnd == window &&
      s.queue.back().message == WM_MOUSEMOVE)
    s.queue.pop_back();
  // Each coordinate is cut to a signed 16-bit word, so negative client coordinates keep their sign
  // in the packed value.
  PostMessageA(window, message, buttons,
               MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(x)), static_cast<WORD>(static_cast<int16_t>(y))));
}

void HostReleaseAllKeys() {
  // Zeroing whole bytes clears the toggle bits as well.
  System().keys.fill(0);
  System().scanKeys.fill(0);
}

void HostActivate(HWND window) {
  // nullptr goes on to MoveActivation and means the program lost the foreground.
  if (window && !IsLiveWindow(window)) return;
  if (window && (window->style & WS_DISABLED)) return;
  MoveActivation(window);
}

void HostClose(HWND window) {
  if (IsLiveWindow(window)) SendMessageA(window, WM_CLOSE, 0, 0);
}

void HostMinimized(HWND w, bool minimized) {
  if (!IsLiveWindow(w) || w->iconic == minimized) return;
  // The handler may ignore the command or destroy the window, so liveness and state are checked
  // again after it.
  SendMessageA(w, WM_SYSCOMMAND, minimized ? SC_MINIMIZE : SC_RESTORE, 0);
  // The native window is what it is, whatever the program did with the command.
  if (IsLiveWindow(w) && w->iconic != minimized) {
    w->iconic = minimized;
    // Restoring invalidates the whole tree, so every window repaints.
    if (!minimized) InvalidateTree(w);
    // A minimised active window hands activation to the next candidate.
    if (minimized && System().active == w) MoveActivation(NextActiveAfter(w));
  }
}

void HostMoved(HWND w, const RECT& client) {
  // Child windows and unchanged rectangles are ignored.
  if (!IsLiveWindow(w) || IsChild(w) || client == w->rect) return;
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  // If only the position changed, SWP_NOSIZE avoids a resize.
  if (RectWidth(client) == RectWidth(w->rect) && RectHeight(client) == RectHeight(w->rect))
    flags |= SWP_NOSIZE;
  SetWindowPos(w, nullptr, client.left, client.top, RectWidth(client), RectHeight(client), flags);
}

// FALSE: the exposed area is repainted without erasing the background.
void HostExposed(HWND w, const RECT& client) { InvalidateRect(w, &client, FALSE); }

void HostMenuCommand(HWND w, UINT id) {
  if (!IsLiveWindow(w)) return;
  const HMENU__::Item* item = FindItem(w->menu, id, MF_BYCOMMAND);
  // Ids not in the window's menu, and greyed or disabled items, post nothing.
  if (!item || (item->flags & (MF_GRAYED | MF_DISABLED))) return;
  PostMessageA(w, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
}

void HostMenuOpening(HWND w, HMENU menu) {
  if (!IsLiveWindow(w) || !IsMenu(menu)) return;
  if (menu == w->menu) {
    SendMessageA(w, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    return;
  }
  // For a popup, the index is its position in whichever registered menu lists it; the last match
  // found wins, and it is 0 if none lists it.
  int index = 0;
  for (HMENU m : System().menus)
    for (size_t i = 0; i < m->items.size(); ++i)
      if (m->items[i].submenu == menu) index = static_cast<int>(i);
  SendMessageA(w, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), index);
}

void HostMenuLoop(HWND w, bool open) {
  // Repeating the current state sends nothing.
  if (!IsLiveWindow(w) || w->menuLoop == open) return;
  w->menuLoop = open;
  SendMessageA(w, open ? WM_ENTERMENULOOP : WM_EXITMENULOOP, FALSE, 0);
}

void HostControlTextChanged(HWND control, const std::string& text) {
  // Identical text does nothing; otherwise the caption is stored even when no parent is told.
  if (!IsLiveWindow(control) || control->caption == text) return;
  control->caption = text;
  if (control->parent && IsChild(control))
    SendMessageA(control->parent, WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(control->id), EN_CHANGE),
                 reinterpret_cast<LPARAM>(control));
}

void HostButtonClicked(HWND control) {
  // Disabled buttons send nothing, and only a child control notifies its parent.
  if (!IsLiveWindow(control) || (control->style & WS_DISABLED)) return;
  if (control->parent && IsChild(control))
    SendMessageA(control->parent, WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(control->id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
}

bool GetWindowPixels(HWND w, TPixelView& view) { return WindowView(w, view); }

// Returns a copy, so the caller's list does not follow later changes.
std::vector<HWND> GetTopLevelWindows() { return System().topLevels; }

std::vector<HWND> GetChildWindows(HWND w) {
  // A dead window yields an empty list.
  return IsLiveWindow(w) ? w->children : std::vector<HWND>{};
}

HGDIOBJ GetWindowFont(HWND w) { return IsLiveWindow(w) ? w->font : nullptr; }
