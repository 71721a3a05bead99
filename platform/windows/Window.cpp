// The window system: windows, their bounds, visibility, activation, focus and paint.
// Messages and the queue are in WindowMessages.cpp, menus in WindowMenus.cpp, the
// keyboard, cursor, message boxes and the host's side in WindowInput.cpp.
#include <strings.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <unordered_set>
#include <utility>

#include <vantir/platform/windows/Host.h>
#include <vantir/platform/windows/Keyboard.h>
#include <vantir/platform/windows/Screen.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/windows/WindowInternal.h>
#include <vantir/platform/windows/WindowSystem.h>

using namespace platform_internal;
using namespace window_system;

namespace window_system {


// A function-local static, built on first use, so every call in the window system shares one
// TWindowSystem: the live window set, the top-level z-order, the message queue, focus, activation
// and the foreground flag.
TWindowSystem& System() {
  static TWindowSystem system;
  return system;
}

// The comparison ignores case, so "Edit" or "button" also count as standard controls. Such windows
// get no pixel buffer (ResizeBuffer returns early) and are repainted by the host.
bool IsStandardClass(const std::string& name) {
  return strcasecmp(name.c_str(), "EDIT") == 0 || strcasecmp(name.c_str(), "BUTTON") == 0 ||
         strcasecmp(name.c_str(), "STATIC") == 0;
}

// Childhood comes from the WS_CHILD style, not from having a parent: an owned top-level window has
// parent set but is not a child.
bool IsChild(HWND w) { return (w->style & WS_CHILD) != 0; }

// Climbs only through child links, so it stops at the first top-level window and never crosses
// into an owner; nullptr stays nullptr.
HWND TopLevelOf(HWND w) {
  while (w && IsChild(w) && w->parent) w = w->parent;
  return w;
}

// Follows child links only, so a window owned by ancestor is not counted as its descendant.
bool IsAncestorOrSelf(HWND ancestor, HWND w) {
  for (; w; w = IsChild(w) ? w->parent : nullptr)
    if (w == ancestor) return true;
  return false;
}

void Notify(HWND w, TNativeChange change) { Host().NativeWindowChanged(w, change); }

// Keeps WS_EX_TOPMOST windows above the others; w moves to the top of its band.
void PlaceTopLevel(HWND w) {
  // topLevels runs from bottom to top: NextActiveAfter scans it from the end as the topmost
  // window. Removing w first keeps it listed once. Example: [A, B, T] with T topmost; placing a
  // plain C gives [A, B, C, T], and placing a topmost U gives [A, B, C, T, U].
  auto& list = System().topLevels;
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
  if (w->exStyle & WS_EX_TOPMOST) {
    list.push_back(w);
    return;
  }
  auto firstTopmost = std::find_if(list.begin(), list.end(),
                                   [](HWND t) { return (t->exStyle & WS_EX_TOPMOST) != 0; });
  list.insert(firstTopmost, w);
}

void NewPaintStamp(HWND w) {
  // One counter shared by all windows, so stamps strictly increase across the program. The first
  // stamp is 1, which keeps WindowPaintStamp's 0 free to mean a dead window.
  static uint64_t stamps = 0;
  w->paintStamp = ++stamps;
}

// Replaces the buffer outright, so earlier pixels are lost and callers invalidate afterwards. The
// buffer matches the window's size and the current screen format, with memory supplied by the
// host. A new stamp marks the changed contents.
void ResizeBuffer(HWND w) {
  if (w->standard) return;
  w->pixels = std::make_unique<TPixelBuffer>(
      RectWidth(w->rect), RectHeight(w->rect), GetScreenFormat(), TPixelBuffer::TShape{},
      [w](size_t bytes) { return Host().WindowPixelMemory(w, bytes); });
  NewPaintStamp(w);
}

void InvalidateTree(HWND w) {
  // The whole client area becomes invalid and due for erasing, for the window and each descendant.
  w->invalid = RECT{0, 0, RectWidth(w->rect), RectHeight(w->rect)};
  w->erase = true;
  for (HWND c : w->children) InvalidateTree(c);
}

// Stricter than IsWindowVisible: a window also counts as not shown when it, or any ancestor up to
// its top-level window, is minimised.
bool ShownOnScreen(HWND w) {
  for (HWND p = w; p; p = IsChild(p) ? p->parent : nullptr) {
    if (!(p->style & WS_VISIBLE) || p->iconic) return false;
  }
  return true;
}

// Activation moves to next (a top-level window, or nullptr: away from the program).
void MoveActivation(HWND next) {
  // Order of messages: the old window gets WA_INACTIVE, with lParam the new one. When activation
  // leaves the program, each top-level window gets WM_ACTIVATEAPP FALSE, focus is killed, and the
  // listener hears false. Otherwise WM_ACTIVATEAPP TRUE comes first, then the native activation
  // and WA_ACTIVE, with lParam the old window.
  TWindowSystem& s = System();
  if (next) next = TopLevelOf(next);
  const HWND old = s.active;
  const bool appWasActive = s.appActive;
  // Nothing to do when the same window stays active and the program's foreground state already
  // matches. Example: activating the active window while the program has the foreground returns
  // here at once.
  if (next == old && appWasActive == (next != nullptr)) return;
  if (old && IsLiveWindow(old) && old != next) {
    // Cleared before the message is sent, so the losing window's handler already sees no active
    // window.
    s.active = nullptr;
    // The high word of wParam is 1 while the window is minimised.
    SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->iconic ? 1 : 0),
                 reinterpret_cast<LPARAM>(next));
  }
  if (!next) {
    s.active = nullptr;
    if (appWasActive) {
      s.appActive = false;
      // A copy, since WM_ACTIVATEAPP handlers may create or destroy windows and so change
      // topLevels.
      const std::vector<HWND> tops = s.topLevels;
      for (HWND t : tops)
        if (IsLiveWindow(t)) SendMessageA(t, WM_ACTIVATEAPP, FALSE, 0);
    }
    if (s.focus) {
      const HWND f = s.focus;
      s.focus = nullptr;
      if (IsLiveWindow(f)) SendMessageA(f, WM_KILLFOCUS, 0, 0);
    }
    if (appWasActive && !s.appActive && s.foregroundListener) {
      // The listener is copied before the call, so it may replace itself while it runs.
      const auto listener = s.foregroundListener;
      listener(false);
    }
    return;
  }
  s.active = next;
  if (!appWasActive) {
    s.appActive = true;
    const std::vector<HWND> tops = s.topLevels;
    for (HWND t : tops)
      if (IsLiveWindow(t)) SendMessageA(t, WM_ACTIVATEAPP, TRUE, 0);
  }
  // Skipped when a WM_ACTIVATEAPP handler destroyed next or moved activation elsewhere.
  if (IsLiveWindow(next) && s.active == next) {
    Host().ActivateNativeWindow(next);
    SendMessageA(next, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, next->iconic ? 1 : 0),
                 reinterpret_cast<LPARAM>(old));
  }
  if (!appWasActive && s.appActive && s.foregroundListener) {
    const auto listener = s.foregroundListener;
    listener(true);
  }
}

// The window that takes over when the active one goes away: its owner if it can, else
// the topmost other visible, enabled, not minimised window of the program.
HWND NextActiveAfter(HWND leaving) {
  // The owner is tried first. After that, topLevels is scanned from its end, which is the top of
  // the z-order. Windows in the middle of destruction are never chosen.
  TWindowSystem& s = System();
  auto eligible = [&](HWND t) {
    return t != leaving && IsLiveWindow(t) && !t->destroying && (t->style & WS_VISIBLE) &&
           !t->iconic && !(t->style & WS_DISABLED);
  };
  if (leaving && leaving->parent && eligible(leaving->parent)) return leaving->parent;
  for (auto it = s.topLevels.rbegin(); it != s.topLevels.rend(); ++it)
    if (eligible(*it)) return *it;
  return nullptr;
}

void SendWindowPosChanged(HWND w, UINT flags) {
  // Reports the current bounds; hwndInsertAfter stays nullptr. DefWindowProcA turns this into
  // WM_MOVE and WM_SIZE unless the flags exclude them.
  WINDOWPOS pos;
  pos.hwnd = w;
  pos.x = w->rect.left;
  pos.y = w->rect.top;
  pos.cx = RectWidth(w->rect);
  pos.cy = RectHeight(w->rect);
  pos.flags = flags;
  SendMessageA(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

void DestroyTree(HWND w) {
  TWindowSystem& s = System();
  // Set before WM_DESTROY is sent, so a DestroyWindow call from inside the handler returns FALSE
  // instead of recursing.
  w->destroying = true;
  if (s.focus == w) s.focus = nullptr;
  SendMessageA(w, WM_DESTROY, 0, 0);
  // WM_DESTROY goes to parents before children. The list is copied because a handler may destroy
  // children itself, and the liveness check skips those already gone.
  const std::vector<HWND> children = w->children;
  for (HWND c : children)
    if (IsLiveWindow(c)) DestroyTree(c);
}

void FreeTree(HWND w) {
  TWindowSystem& s = System();
  // Frees children before their parent, the opposite order to DestroyTree. Each freed window also
  // loses its native window and its queued messages. A child's HMENU argument was its control id,
  // so only a top-level window's menu is destroyed.
  const std::vector<HWND> children = w->children;
  for (HWND c : children) FreeTree(c);
  Host().DestroyNativeWindow(w);
  s.windows.erase(w);
  if (s.focus == w) s.focus = nullptr;
  if (s.active == w) s.active = nullptr;
  s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                               [w](const MSG& m) { return m.hwnd == w; }),
                s.queue.end());
  if (w->menu && !IsChild(w)) DestroyMenuTree(w->menu);
  delete w;
}

}  // namespace window_system

// ---- internals shared with GDI and the screen ----

namespace platform_internal {

// Liveness means membership in the window set. A freed handle is only compared here, never
// dereferenced, so stale handles are answered with false.
bool IsLiveWindow(HWND hwnd) { return hwnd && System().windows.count(hwnd) != 0; }

// Bottom-to-top z-order, topmost band last.
const std::vector<HWND>& TopLevelWindows() { return System().topLevels; }

RECT ScreenClientRect(HWND w) {
  // Client size placed at the client origin on screen. Example: a 30x40 child at (10,20) in a
  // top-level window at (100,50) gives {110,70,140,110}.
  RECT r{0, 0, RectWidth(w->rect), RectHeight(w->rect)};
  POINT p{0, 0};
  ClientToScreen(w, p);
  OffsetRect(r, p.x, p.y);
  return r;
}

// False for dead windows and for standard controls, which have no buffer. The host hears of the
// access before the view is taken.
bool WindowView(HWND w, TPixelView& view) {
  if (!IsLiveWindow(w) || !w->pixels) return false;
  Host().BeforeWindowPixels(w);
  view = w->pixels->View();
  // 8-bit buffers read through the 256-entry system palette.
  if (view.bitCount == 8) {
    view.colors = SystemColors();
    view.colorCount = 256;
  }
  return true;
}

void WindowPainted(HWND w, const RECT& rect) {
  if (!IsLiveWindow(w)) return;
  // A new stamp first, so anything comparing stamps sees the change before the host presents it.
  NewPaintStamp(w);
  Host().PresentWindow(w, rect);
}

uint64_t WindowPaintStamp(HWND w) { return IsLiveWindow(w) ? w->paintStamp : 0; }

void ScreenChanged() {
  // After a change of screen format, buffers in the old layout are rebuilt (their contents are
  // lost, so the whole tree is invalidated). Every window is then presented in full, standard
  // controls included.
  const TPixelLayout screen = GetScreenFormat();
  for (HWND w : System().windows) {
    if (w->pixels && w->pixels->View().Layout() != screen) {
      ResizeBuffer(w);
      InvalidateTree(w);
    }
    Host().PresentWindow(w, RECT{0, 0, RectWidth(w->rect), RectHeight(w->rect)});
  }
}

void SetForegroundListener(std::function<void(bool)> listener) {
  System().foregroundListener = std::move(listener);
}

}  // namespace platform_internal

// ---- windows ----

HWND CreateWindowExA(DWORD exStyle, const std::string& className, const std::string& caption,
                     DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                     TWndProc proc) {
  TWindowSystem& s = System();
  // An owner or parent must be live; a child must have one.
  if (parent && !IsLiveWindow(parent)) return nullptr;
  if ((style & WS_CHILD) && !parent) return nullptr;
  // Registers the language listener on the first window created.
  FollowLanguage();
  auto* w = new HWND__;
  w->className = className;
  w->caption = caption;
  // WS_VISIBLE is held back until WM_CREATE, WM_SIZE and WM_MOVE have run. The window is then
  // shown through the normal path below.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->parent = parent;
  // Negative sizes become 0, while CREATESTRUCTA below still carries the requested width and
  // height.
  w->rect = Bounds(x, y, std::max(width, 0), std::max(height, 0));
  // Without a procedure the window uses DefWindowProcA.
  w->proc = std::make_shared<TWndProc>(proc ? std::move(proc) : TWndProc(DefWindowProcA));
  w->standard = IsStandardClass(className);
  w->iconic = (style & WS_MINIMIZE) != 0;
  if (IsChild(w)) {
    w->id = static_cast<LONG>(reinterpret_cast<uintptr_t>(menu));
    parent->children.push_back(w);
  } else {
    if (menu && s.menus.count(menu)) w->menu = menu;
    PlaceTopLevel(w);
  }
  s.windows.insert(w);
  ResizeBuffer(w);  // live already: the host may ask about the window
  InvalidateTree(w);
  Host().CreateNativeWindow(w);

  CREATESTRUCTA cs;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = w->caption.c_str();
  cs.lpszClass = w->className.c_str();
  cs.dwExStyle = exStyle;
  // Returning -1 from WM_CREATE destroys the half-made window and fails the creation.
  if (SendMessageA(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(w);
    return nullptr;
  }
  // Any handler may destroy the window, so liveness is checked after each stage.
  if (!IsLiveWindow(w)) return nullptr;
  SendMessageA(w, WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(static_cast<WORD>(RectWidth(w->rect)), static_cast<WORD>(RectHeight(w->rect))));
  SendMessageA(w, WM_MOVE, 0,
               MAKELPARAM(static_cast<WORD>(w->rect.left), static_cast<WORD>(w->rect.top)));
  if (!IsLiveWindow(w)) return nullptr;
  // A visible child is just marked and reported. A top-level window goes through ShowWindow, which
  // also raises and activates it, minimised if WS_MINIMIZE was given.
  if (style & WS_VISIBLE) {
    if (IsChild(w)) {
      w->style |= WS_VISIBLE;
      Notify(w, TNativeChange::Visibility);
    } else {
      ShowWindow(w, (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
    }
  }
  return IsLiveWindow(w) ? w : nullptr;
}

BOOL DestroyWindow(HWND w) {
  TWindowSystem& s = System();
  // The destroying flag stops a second destruction of the same window during its own teardown.
  if (!IsLiveWindow(w) || w->destroying) return FALSE;
  // Hiding first moves activation and focus away through the normal messages.
  if (w->style & WS_VISIBLE) ShowWindow(w, SW_HIDE);
  if (!IsLiveWindow(w) || w->destroying) return TRUE;
  // Owned windows go first.
  for (bool again = true; again;) {
    again = false;
    for (HWND t : s.topLevels) {
      if (t->parent == w && !t->destroying) {
        DestroyWindow(t);
        again = true;
        break;
      }
    }
  }
  if (!IsLiveWindow(w) || w->destroying) return TRUE;
  // Cleared silently: no WM_KILLFOCUS or WM_ACTIVATE goes to windows that are about to die.
  if (s.active && IsAncestorOrSelf(w, s.active)) s.active = nullptr;
  if (s.focus && IsAncestorOrSelf(w, s.focus)) s.focus = nullptr;
  DestroyTree(w);
  if (IsChild(w)) {
    auto& siblings = w->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
  } else {
    s.topLevels.erase(std::remove(s.topLevels.begin(), s.topLevels.end(), w), s.topLevels.end());
    // Owned windows still listed lose their owner, so no parent pointer is left to a freed window.
    for (HWND t : s.topLevels)
      if (t->parent == w) t->parent = nullptr;
  }
  FreeTree(w);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return IsLiveWindow(hwnd) ? TRUE : FALSE; }

TWndProc SetWindowProc(HWND w, TWndProc proc) {
  if (!IsLiveWindow(w)) return {};
  // A copy of the previous function, so it stays callable after the replacement.
  TWndProc previous = *w->proc;
  w->proc = std::make_shared<TWndProc>(proc ? std::move(proc) : TWndProc(DefWindowProcA));
  return previous;
}

TWndProc GetWindowProc(HWND w) { return IsLiveWindow(w) ? *w->proc : TWndProc{}; }

LRESULT DefWindowProcA(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLiveWindow(w)) return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(w);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are masked off, so for example SC_CLOSE | 3 still closes.
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: ShowWindow(w, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(w, SW_RESTORE); break;
        case SC_CLOSE: SendMessageA(w, WM_CLOSE, 0, 0); break;
        case SC_KEYMENU:
          if (GetMenu(w)) Host().EnterMenuBar(w);
          break;
        default: break;
      }
      return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
      // F10 as it goes down, Alt as it comes up with no other key between.
      const bool f10 = message == WM_SYSKEYDOWN && wParam == VK_F10 && !(lParam & (1 << 30));
      // menuKeyAlone is read and cleared in one step, so one release opens the menu bar at most
      // once.
      const bool altAlone = message == WM_SYSKEYUP && (wParam == VK_MENU || wParam == 0xA4 || wParam == 0xA5) &&
                            std::exchange(System().menuKeyAlone, false);
      if (f10 || altAlone) SendMessageA(TopLevelOf(w), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    }
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      w->caption = text ? text : "";
      Notify(w, TNativeChange::Caption);
      return TRUE;
    }
    case WM_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(lParam);
      if (!buffer || wParam == 0) return 0;
      // wParam is the buffer size, terminator included. Example: caption "Hello" with wParam 4
      // copies "Hel" and returns 3.
      const size_t n = std::min<size_t>(w->caption.size(), wParam - 1);
      std::memcpy(buffer, w->caption.data(), n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    // A count of bytes, not characters.
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->caption.size());
    case WM_SETFONT:
      w->font = reinterpret_cast<HGDIOBJ>(wParam);
      Notify(w, TNativeChange::Font);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case EM_SETREADONLY:
      if (wParam) w->style |= ES_READONLY;
      else w->style &= ~ES_READONLY;
      Notify(w, TNativeChange::Style);
      return TRUE;
    case EM_LIMITTEXT:
      // Limits above INT_MAX become INT_MAX, so the value still fits the int field.
      w->textLimit = static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF));
      Notify(w, TNativeChange::Style);
      return 0;
    case EM_GETLIMITTEXT: return w->textLimit;
    case EM_SETSEL: {
      int length = 0;  // in characters, as the host's edits count them
      // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx). Example: "é" is 2 bytes
      // but counts as 1 character.
      for (const char c : w->caption) length += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      // A negative or too large position becomes the end, so EM_SETSEL(0, -1) selects everything.
      auto clamp = [length](LPARAM v) { return v < 0 || v > length ? length : static_cast<int>(v); };
      w->selStart = clamp(static_cast<LPARAM>(wParam));
      w->selEnd = clamp(lParam);
      Notify(w, TNativeChange::Selection);
      return 0;
    }
    // Both positions are cut to 16 bits.
    case EM_GETSEL: return static_cast<LRESULT>(MAKELPARAM(static_cast<WORD>(w->selStart), static_cast<WORD>(w->selEnd)));
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(w, ps);
      EndPaint(w, ps);
      return 0;
    }
    case WM_ACTIVATE:
      // The window is focused only when focus is not already inside it, so reactivation keeps a
      // focused child.
      if (LOWORD(wParam) != WA_INACTIVE && !(System().focus && TopLevelOf(System().focus) == w))
        SetFocus(w);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      // WM_MOVE and WM_SIZE go out only for what actually changed; SWP_NOMOVE or SWP_NOSIZE
      // suppresses each.
      if (pos && !(pos->flags & SWP_NOMOVE))
        SendMessageA(w, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(pos->x), static_cast<WORD>(pos->y)));
      if (pos && !(pos->flags & SWP_NOSIZE))
        SendMessageA(w, WM_SIZE, w->iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(pos->cx), static_cast<WORD>(pos->cy)));
      return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: return 0;
    default: return 0;
  }
}

std::string GetClassNameA(HWND w) { return IsLiveWindow(w) ? w->className : std::string(); }
HWND GetParent(HWND w) { return IsLiveWindow(w) ? w->parent : nullptr; }

LONG GetWindowLongA(HWND w, int index) {
  // Dead windows and unknown indices read as 0.
  if (!IsLiveWindow(w)) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_ID: return w->id;
    default: return 0;
  }
}

LONG SetWindowLongA(HWND w, int index, LONG value) {
  if (!IsLiveWindow(w)) return 0;
  const LONG previous = GetWindowLongA(w, index);
  switch (index) {
    case GWL_STYLE:
      w->style = static_cast<DWORD>(value);
      Notify(w, TNativeChange::Style);
      break;
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(value);
      // The XOR picks out a change of the topmost bit. Only then does the window move between
      // z-order bands.
      if (!IsChild(w) && ((static_cast<DWORD>(previous) ^ w->exStyle) & WS_EX_TOPMOST))
        PlaceTopLevel(w);
      Notify(w, TNativeChange::Style);
      break;
    case GWL_ID: w->id = value; break;
    default: break;
  }
  return previous;
}

BOOL SetWindowTextA(HWND w, const std::string& text) {
  if (!IsLiveWindow(w)) return FALSE;
  // Goes through WM_SETTEXT, so a window procedure can intercept the text; its result decides TRUE
  // or FALSE.
  return SendMessageA(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) ? TRUE : FALSE;
}

std::string GetWindowTextA(HWND w) { return IsLiveWindow(w) ? w->caption : std::string(); }

// Returns whether the window was visible before the call.
BOOL ShowWindow(HWND w, int command) {
  TWindowSystem& s = System();
  if (!IsLiveWindow(w)) return FALSE;
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if (command == SW_HIDE) {
    if (!wasVisible) return FALSE;
    // WM_SHOWWINDOW is sent while the window is still marked visible.
    SendMessageA(w, WM_SHOWWINDOW, FALSE, 0);
    if (!IsLiveWindow(w)) return TRUE;
    w->style &= ~WS_VISIBLE;
    Notify(w, TNativeChange::Visibility);
    SendWindowPosChanged(w, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!IsLiveWindow(w)) return TRUE;
    // Focus inside a hidden child goes to the child's parent. An active top-level window passes
    // activation to the next eligible window.
    if (s.focus && IsAncestorOrSelf(w, s.focus) && IsChild(w)) SetFocus(w->parent);
    if (!IsChild(w) && s.active == w) MoveActivation(NextActiveAfter(w));
    return TRUE;
  }
  // SW_SHOW and SW_SHOWNOACTIVATE leave the minimised state as it is.
  const bool minimize = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED;
  const bool restore = command == SW_RESTORE || command == SW_SHOWNORMAL;
  if (!wasVisible) {
    SendMessageA(w, WM_SHOWWINDOW, TRUE, 0);
    if (!IsLiveWindow(w)) return FALSE;
    w->style |= WS_VISIBLE;
    InvalidateTree(w);
    SendWindowPosChanged(w, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!IsLiveWindow(w)) return FALSE;
  }
  const bool wasIconic = w->iconic;
  if (minimize) w->iconic = true;
  if (restore) w->iconic = false;
  if (wasIconic != w->iconic) {
    // Restoring invalidates the whole tree before WM_SIZE reports SIZE_RESTORED.
    if (!w->iconic) InvalidateTree(w);
    SendMessageA(w, WM_SIZE, w->iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(RectWidth(w->rect)), static_cast<WORD>(RectHeight(w->rect))));
    if (!IsLiveWindow(w)) return wasVisible;
  }
  Notify(w, TNativeChange::Visibility);
  if (!IsChild(w)) {
    if (w->iconic) {
      if (s.active == w) MoveActivation(NextActiveAfter(w));
    } else if (command != SW_SHOWNOACTIVATE && !(w->style & WS_DISABLED)) {
      PlaceTopLevel(w);
      MoveActivation(w);
    }
  }
  return wasVisible ? TRUE : FALSE;
}

// Checks only WS_VISIBLE up the child chain; a minimised window still counts as visible here
// (compare ShownOnScreen).
BOOL IsWindowVisible(HWND w) {
  if (!IsLiveWindow(w)) return FALSE;
  for (HWND p = w; p; p = IsChild(p) ? p->parent : nullptr)
    if (!(p->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

BOOL IsIconic(HWND w) { return IsLiveWindow(w) && w->iconic ? TRUE : FALSE; }

BOOL EnableWindow(HWND w, BOOL enable) {
  if (!IsLiveWindow(w)) return FALSE;
  // Returns the previous disabled state, and the host hears only of a real change.
  const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  if (wasDisabled != (enable ? FALSE : TRUE)) Notify(w, TNativeChange::Style);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND w) {
  return IsLiveWindow(w) && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND w, RECT& rect) {
  if (!IsLiveWindow(w)) return FALSE;
  rect = w->rect;
  return TRUE;
}

BOOL GetClientRect(HWND w, RECT& rect) {
  if (!IsLiveWindow(w)) return FALSE;
  rect = RECT{0, 0, RectWidth(w->rect), RectHeight(w->rect)};
  return TRUE;
}

BOOL ClientToScreen(HWND w, POINT& point) {
  if (!IsLiveWindow(w)) return FALSE;
  // Windows have no frame, so each client origin is the window's own rect origin. Summing origins
  // up the child chain reaches the top-level window's screen position.
  for (HWND p = w; p; p = IsChild(p) ? p->parent : nullptr) {
    point.x += p->rect.left;
    point.y += p->rect.top;
  }
  return TRUE;
}

BOOL ScreenToClient(HWND w, POINT& point) {
  POINT origin{0, 0};
  if (!ClientToScreen(w, origin)) return FALSE;
  point.x -= origin.x;
  point.y -= origin.y;
  return TRUE;
}

BOOL SetWindowPos(HWND w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!IsLiveWindow(w)) return FALSE;
  const RECT old = w->rect;
  // A move keeps the size. A resize keeps the top-left corner and clamps negative sizes to 0.
  if (!(flags & SWP_NOMOVE)) OffsetRect(w->rect, x - w->rect.left, y - w->rect.top);
  if (!(flags & SWP_NOSIZE)) {
    w->rect.right = w->rect.left + std::max(cx, 0);
    w->rect.bottom = w->rect.top + std::max(cy, 0);
  }
  // The reported flags come from what really changed. Example: moving a window to where it already
  // is reports SWP_NOMOVE, and with no size change no WM_WINDOWPOSCHANGED is sent.
  UINT posFlags = flags & (SWP_NOACTIVATE | SWP_NOZORDER);
  if (w->rect.left == old.left && w->rect.top == old.top) posFlags |= SWP_NOMOVE;
  if (RectWidth(w->rect) == RectWidth(old) && RectHeight(w->rect) == RectHeight(old)) {
    posFlags |= SWP_NOSIZE;
  } else {
    // A size change rebuilds the buffer, so the whole window is invalidated.
    ResizeBuffer(w);
    InvalidateTree(w);
  }
  if (!(flags & SWP_NOZORDER)) {
    // A child goes to the top of its siblings. A top-level window honours only HWND_TOPMOST and
    // HWND_NOTOPMOST as insertAfter; otherwise it is just raised within its band.
    if (IsChild(w)) {
      auto& siblings = w->parent->children;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
      siblings.push_back(w);
    } else {
      if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
      PlaceTopLevel(w);
    }
    Notify(w, TNativeChange::Style);
  }
  if (!(posFlags & SWP_NOMOVE) || !(posFlags & SWP_NOSIZE)) Notify(w, TNativeChange::Bounds);
  if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE))
    ShowWindow(w, (flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
  if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) ShowWindow(w, SW_HIDE);
  if (!IsLiveWindow(w)) return TRUE;
  // Sent after any show or hide, and only when something moved or resized.
  if ((posFlags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
    SendWindowPosChanged(w, posFlags);
  return TRUE;
}

// The repaint argument is ignored.
BOOL MoveWindow(HWND w, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(w, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL SetWindowFullScreen(HWND w, BOOL fullScreen) {
  if (!IsLiveWindow(w) || IsChild(w)) return FALSE;
  if (w->fullScreen == (fullScreen != FALSE)) return TRUE;
  constexpr DWORD kFrame = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX |
                           WS_MAXIMIZEBOX;
  if (fullScreen) {
    w->normalStyle = w->style;
    w->normalExStyle = w->exStyle;
    w->normalRect = w->rect;
    // Set before SetWindowPos, so WM_WINDOWPOSCHANGED handlers already see IsWindowFullScreen TRUE
    // (and FALSE on leaving).
    w->fullScreen = true;
    w->style = (w->style & ~kFrame) | WS_POPUP;
    SetWindowPos(w, HWND_TOPMOST, 0, 0, GetScreenWidth(), GetScreenHeight(), SWP_NOACTIVATE);
  } else {
    w->fullScreen = false;
    // Only the frame bits go back to their saved values; other style changes made while full
    // screen are kept.
    w->style = (w->style & ~kFrame) | (w->normalStyle & kFrame);
    const RECT r = w->normalRect;
    SetWindowPos(w, (w->normalExStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST, r.left,
                 r.top, RectWidth(r), RectHeight(r), SWP_NOACTIVATE);
  }
  // The host switches its native window once the window's state is complete.
  if (IsLiveWindow(w)) Notify(w, TNativeChange::FullScreen);
  return TRUE;
}

BOOL IsWindowFullScreen(HWND w) { return IsLiveWindow(w) && w->fullScreen ? TRUE : FALSE; }

HWND SetForegroundWindow(HWND w) {
  if (!IsLiveWindow(w)) return nullptr;
  // nullptr when the program did not have the foreground.
  const HWND previous = GetForegroundWindow();
  MoveActivation(w);
  return previous;
}

HWND GetForegroundWindow() { return System().appActive ? System().active : nullptr; }

HWND SetActiveWindow(HWND w) {
  const HWND previous = System().active;
  if (w && !IsLiveWindow(w)) return nullptr;
  // nullptr takes activation away from the program.
  MoveActivation(w);
  return previous;
}

HWND GetActiveWindow() { return System().active; }

HWND SetFocus(HWND w) {
  TWindowSystem& s = System();
  const HWND previous = s.focus;
  if (w && !IsLiveWindow(w)) return nullptr;
  if (w == previous) return previous;
  // Focus in another top-level window activates that window first. The default WA_ACTIVATE
  // handling may already focus it, which ends the call here.
  if (w && TopLevelOf(w) != s.active) {
    // Focus comes with activation, which may already focus the top-level window.
    MoveActivation(TopLevelOf(w));
    if (s.focus == w) return previous;
  }
  const HWND losing = s.focus;
  s.focus = w;
  // WM_KILLFOCUS goes before WM_SETFOCUS. If its handler moves focus elsewhere, w gets no
  // WM_SETFOCUS.
  if (losing && IsLiveWindow(losing))
    SendMessageA(losing, WM_KILLFOCUS, reinterpret_cast<WPARAM>(w), 0);
  if (w && IsLiveWindow(w) && s.focus == w) {
    Host().FocusNativeWindow(w);
    SendMessageA(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(losing), 0);
  }
  return previous;
}

HWND GetFocus() { return System().focus; }

BOOL InvalidateRect(HWND w, const RECT* rect, BOOL erase) {
  // nullptr invalidates every live window in full.
  if (!w) {
    for (HWND t : System().windows) InvalidateRect(t, nullptr, erase);
    return TRUE;
  }
  if (!IsLiveWindow(w)) return FALSE;
  RECT area{0, 0, RectWidth(w->rect), RectHeight(w->rect)};
  // A rectangle wholly outside the client area changes nothing but still succeeds.
  if (rect && !IntersectRect(area, area, *rect)) return TRUE;
  // The invalid area is one bounding rectangle. Example: {0,0,10,10} plus {20,20,30,30} becomes
  // {0,0,30,30}.
  if (IsRectEmpty(w->invalid)) {
    w->invalid = area;
  } else {
    w->invalid.left = std::min(w->invalid.left, area.left);
    w->invalid.top = std::min(w->invalid.top, area.top);
    w->invalid.right = std::max(w->invalid.right, area.right);
    w->invalid.bottom = std::max(w->invalid.bottom, area.bottom);
  }
  if (erase) w->erase = true;
  // A native control repaints itself, perhaps in new colours.
  if (w->standard) Notify(w, TNativeChange::Style);
  return TRUE;
}

BOOL UpdateWindow(HWND w) {
  if (!IsLiveWindow(w)) return FALSE;
  // WM_PAINT is sent at once, and only when something is invalid and the window is shown on
  // screen.
  if (!IsRectEmpty(w->invalid) && ShownOnScreen(w)) SendMessageA(w, WM_PAINT, 0, 0);
  return TRUE;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return GetScreenWidth();
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN: return GetScreenHeight();
    // These metrics come from the platform's frameless windows, so caption, border and menu sizes
    // are 0.
    default: return 0;  // the platform's windows have no frame, caption or menu bar
  }
}

