// The window system's messages: send, post, the queue, waiting and dispatch.
#include <algorithm>

#include <vantir/platform/windows/Host.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/windows/WindowInternal.h>
#include <vantir/platform/windows/WindowSystem.h>

using namespace platform_internal;
using namespace window_system;

// ---- messages ----

LRESULT SendMessageA(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null or destroyed window gets 0 and no procedure runs.
  if (!IsLiveWindow(w)) return 0;
  // The procedure may replace itself or destroy the window while it runs.
  const std::shared_ptr<TWndProc> proc = w->proc;
  return (*proc)(w, message, wParam, lParam);
}

BOOL PostMessageA(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window is allowed: the message belongs to no window and only reaches unfiltered or
  // null-filtered takes.
  if (w && !IsLiveWindow(w)) return FALSE;
  MSG m;
  m.hwnd = w;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = Host().TickCount();
  System().queue.push_back(m);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  // Quit is a flag, not a queue entry: a second call only replaces the code, and it is delivered
  // after every queued message.
  System().quitPosted = true;
  System().quitCode = exitCode;
}

namespace {

bool Matches(const MSG& m, HWND w, UINT lo, UINT hi) {
  // A window filter also accepts messages for its descendants. A message with no window passes
  // only when there is no window filter, and a 0..0 range accepts every message.
  if (w && m.hwnd != w && !(m.hwnd && IsAncestorOrSelf(w, m.hwnd))) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

// Parents are checked before their children, and hidden subtrees are skipped whole.
HWND FindPaint(HWND w) {
  if (!ShownOnScreen(w)) return nullptr;
  if (!IsRectEmpty(w->invalid)) return w;
  for (HWND c : w->children)
    if (HWND found = FindPaint(c)) return found;
  return nullptr;
}

// Queued messages come first, then WM_QUIT, then a made-up WM_PAINT. WM_PAINT is never removed
// here; it keeps coming until the invalid area is cleared.
bool TakeMessage(MSG& msg, HWND w, UINT lo, UINT hi, bool remove) {
  TWindowSystem& s = System();
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (!Matches(*it, w, lo, hi)) continue;
    msg = *it;
    if (remove) s.queue.erase(it);
    return true;
  }
  // WM_QUIT is given only when there is no window filter.
  if (s.quitPosted && (lo == 0 && hi == 0 ? true : (WM_QUIT >= lo && WM_QUIT <= hi)) && !w) {
    msg = MSG{};
    msg.message = WM_QUIT;
    msg.wParam = static_cast<WPARAM>(s.quitCode);
    msg.time = Host().TickCount();
    if (remove) s.quitPosted = false;
    return true;
  }
  if (lo == 0 && hi == 0 ? true : (WM_PAINT >= lo && WM_PAINT <= hi)) {
    // topLevels runs bottom to top, so the lowest window that needs painting is served first.
    const std::vector<HWND> tops = s.topLevels;
    for (HWND t : tops) {
      HWND found = FindPaint(t);
      if (found && (!w || IsAncestorOrSelf(w, found))) {
        msg = MSG{};
        msg.hwnd = found;
        msg.message = WM_PAINT;
        msg.time = Host().TickCount();
        return true;
      }
    }
  }
  return false;
}

bool AnythingWaiting() {
  MSG m;
  return TakeMessage(m, nullptr, 0, 0, false);
}

}  // namespace

BOOL PeekMessageA(MSG& msg, HWND w, UINT filterMin, UINT filterMax, UINT remove) {
  // Host events are pumped without waiting, so that fresh input can be taken.
  Host().ProcessEvents(0);
  return TakeMessage(msg, w, filterMin, filterMax, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG& msg, HWND w, UINT filterMin, UINT filterMax) {
  for (;;) {
    // FALSE only for WM_QUIT. Otherwise this waits with no limit until a message matches.
    if (PeekMessageA(msg, w, filterMin, filterMax, PM_REMOVE)) return msg.message != WM_QUIT;
    WaitMessageTimeout(0xFFFFFFFFu);
  }
}

BOOL WaitMessageTimeout(DWORD timeoutMs) {
  // The queue is checked before the host, then once more after a pump that does not wait.
  if (AnythingWaiting()) return TRUE;
  if (Host().ProcessEvents(0) && AnythingWaiting()) return TRUE;
  const DWORD start = Host().TickCount();
  for (;;) {
    DWORD remaining = 0xFFFFFFFFu;
    if (timeoutMs != 0xFFFFFFFFu) {
      // Unsigned subtraction keeps this right across a tick-count wrap.
      const DWORD spent = Host().TickCount() - start;
      if (spent >= timeoutMs) return FALSE;
      remaining = timeoutMs - spent;
    }
    const bool got = Host().ProcessEvents(remaining);
    if (AnythingWaiting()) return TRUE;
    // Host events that queued nothing still end the wait, so the caller looks again.
    if (got) return TRUE;
    // A zero timeout makes exactly one waiting pass.
    if (timeoutMs == 0) return FALSE;
  }
}

BOOL TranslateMessage(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return FALSE;
  const BYTE vk = static_cast<BYTE>(msg.wParam);
  // Bit 0x80 of a key's state means it is held down.
  const bool shift = (System().keys[VK_SHIFT] & 0x80) != 0;
  const bool control = (System().keys[VK_CONTROL] & 0x80) != 0;
  int ch = -1;
  // Control gives 1 to 26, so Ctrl+C gives 3. Shift keeps the capital letter, and otherwise adding
  // 32 turns 'A' into 'a'. Shifted digits give no character.
  if (vk >= 'A' && vk <= 'Z') ch = control ? vk - 'A' + 1 : (shift ? vk : vk + 32);
  else if (vk >= '0' && vk <= '9' && !shift) ch = vk;
  else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) ch = '0' + (vk - VK_NUMPAD0);
  else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB || vk == VK_ESCAPE) ch = vk;
  if (ch < 0) return FALSE;
  // WM_CHAR is queued behind messages already waiting, not sent at once.
  PostMessageA(msg.hwnd, WM_CHAR, static_cast<WPARAM>(ch), msg.lParam);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG& msg) {
  // Messages with no window, such as WM_QUIT, are never dispatched.
  if (!msg.hwnd || !IsLiveWindow(msg.hwnd)) return 0;
  const LRESULT result = SendMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  // A procedure that left the area invalid would get WM_PAINT forever.
  if (msg.message == WM_PAINT && IsLiveWindow(msg.hwnd)) {
    msg.hwnd->invalid = RECT{};
    msg.hwnd->erase = false;
  }
  return result;
}
