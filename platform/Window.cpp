// The window system: windows, messages and the queue, activation and focus, paint,
// menus, the keyboard state, the cursor and message boxes.
#include <strings.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <unordered_set>

#include "platform/Host.h"
#include "platform/Keyboard.h"
#include "platform/Screen.h"
#include "platform/WindowHost.h"
#include "platform/WindowInternal.h"

using namespace platform_internal;

namespace {

// The single process-wide state that every function here reads and writes. A window or menu counts
// as live only while it sits in these registries, and every handle check goes through them.
struct TWindowSystem {
  // Every live window, child or top-level. IsLiveWindow tests membership, so a handle goes stale
  // the moment FreeTree erases it.
  std::unordered_set<HWND> windows;
  // Menus created and not yet destroyed; IsMenu and FindItem reject any handle not listed here.
  std::unordered_set<HMENU> menus;
  // PlaceTopLevel keeps the WS_EX_TOPMOST windows together at the tail of this list.
  std::vector<HWND> topLevels;  // bottom to top
  // Posted messages in FIFO order. WM_PAINT and WM_QUIT are not stored here; TakeMessage makes
  // them up when nothing else matches.
  std::deque<MSG> queue;
  // A pending quit is a flag rather than a queued message, so a second PostQuitMessage only
  // replaces the code.
  bool quitPosted = false;
  int quitCode = 0;
  // The active top-level window. GetForegroundWindow reports it only while appActive is set.
  HWND active = nullptr;
  HWND focus = nullptr;
  // Whether the program as a whole is in the foreground; each flip sends WM_ACTIVATEAPP to the
  // top-level windows and calls foregroundListener.
  bool appActive = false;
  std::function<void(bool)> foregroundListener;
  // Cursor display counter: the cursor shows while it is 0 or more, so it starts out visible.
  int cursorCount = 0;
  // Per virtual key: bit 0x80 means down, bit 1 is the toggle that flips on each press.
  std::array<BYTE, 256> keys{};
  // Indexed by ScanCodeIndex; holds 0x80 while down and 0 otherwise, with no toggle bit.
  std::array<BYTE, 256> scanKeys{};
};

// A function-local static, so the state exists on first use whatever the order of static
// initialisation.
TWindowSystem& System() {
  static TWindowSystem system;
  return system;
}

// Windows of these classes get no pixel buffer (ResizeBuffer skips them); InvalidateRect tells the
// host to repaint them instead.
bool IsStandardClass(const std::string& name) {
  return strcasecmp(name.c_str(), "EDIT") == 0 || strcasecmp(name.c_str(), "BUTTON") == 0 ||
         strcasecmp(name.c_str(), "STATIC") == 0;
}

// WS_CHILD decides what parent means: the container for a child, the owner for a top-level window.
// The walks below stop at the first window that is not a child.
bool IsChild(HWND w) { return (w->style & WS_CHILD) != 0; }

// Climbs through containers only, so it stops at the first non-child and never crosses from an
// owned window to its owner.
HWND TopLevelOf(HWND w) {
  while (w && IsChild(w) && w->parent) w = w->parent;
  return w;
}

// Follows the same chain as TopLevelOf, so an owned window does not count as inside its owner.
bool IsAncestorOrSelf(HWND ancestor, HWND w) {
  for (; w; w = IsChild(w) ? w->parent : nullptr)
    if (w == ancestor) return true;
  return false;
}

void Notify(HWND w, TNativeChange change) { Host().NativeWindowChanged(w, change); }

// Keeps WS_EX_TOPMOST windows above the others; w moves to the top of its band.
void PlaceTopLevel(HWND w) {
  auto& list = System().topLevels;
  // Removing w first lets the same call place a new window or move an existing one.
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
  if (w->exStyle & WS_EX_TOPMOST) {
    list.push_back(w);
    return;
  }
  // A normal window goes just below the first topmost one. Example: [A, B, T] with only T topmost;
  // placing C gives [A, B, C, T].
  auto firstTopmost = std::find_if(list.begin(), list.end(),
                                   [](HWND t) { return (t->exStyle & WS_EX_TOPMOST) != 0; });
  list.insert(firstTopmost, w);
}

// Rebuilds the buffer at the current screen format and the window's size, dropping the old pixels,
// so callers invalidate afterwards. The size may be 0 because creation and SetWindowPos clamp
// negative sizes to 0.
void ResizeBuffer(HWND w) {
  if (w->standard) return;
  const TScreenFormat f = GetScreenFormat();
  w->pixels = std::make_unique<TPixelBuffer>(RectWidth(w->rect), RectHeight(w->rect),
                                             f.bitCount, f.redMask, f.greenMask, f.blueMask);
}

// Marks the whole client area of w and of every descendant for repaint and erase, replacing any
// smaller invalid area.
void InvalidateTree(HWND w) {
  w->invalid = RECT{0, 0, RectWidth(w->rect), RectHeight(w->rect)};
  w->erase = true;
  for (HWND c : w->children) InvalidateTree(c);
}

// True only if w and each container above it carry WS_VISIBLE and none is minimised; owners are
// not checked.
bool ShownOnScreen(HWND w) {
  for (HWND p = w; p; p = IsChild(p) ? p->parent : nullptr) {
    if (!(p->style & WS_VISIBLE) || p->iconic) return false;
  }
  return true;
}

// Activation moves to next (a top-level window, or nullptr: away from the program).
void MoveActivation(HWND next) {
  TWindowSystem& s = System();
  // Activating a child activates its top-level window.
  if (next) next = TopLevelOf(next);
  const HWND old = s.active;
  const bool appWasActive = s.appActive;
  // Nothing to do when the same window is already active and the program's foreground state
  // already fits. For example, MoveActivation(nullptr) while the program is inactive returns here.
  if (next == old && appWasActive == (next != nullptr)) return;
  if (old && IsLiveWindow(old) && old != next) {
    // active is cleared before WM_ACTIVATE, so the losing window's handler sees no active window.
    // lParam names the window gaining activation.
    s.active = nullptr;
    SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->iconic ? 1 : 0),
                 reinterpret_cast<LPARAM>(next));
  }
  if (!next) {
    s.active = nullptr;
    if (appWasActive) {
      s.appActive = false;
      // A copy, because WM_ACTIVATEAPP handlers may create or destroy windows and so change
      // topLevels.
      const std::vector<HWND> tops = s.topLevels;
      for (HWND t : tops)
        if (IsLiveWindow(t)) SendMessageA(t, WM_ACTIVATEAPP, FALSE, 0);
    }
    // Leaving the program also drops focus; WM_KILLFOCUS carries no successor here.
    if (s.focus) {
      const HWND f = s.focus;
      s.focus = nullptr;
      if (IsLiveWindow(f)) SendMessageA(f, WM_KILLFOCUS, 0, 0);
    }
    // The listener runs last, after every message. Rechecking appActive skips it if a handler
    // already brought the program back, and the copy stays alive even if the listener replaces
    // itself.
    if (appWasActive && !s.appActive && s.foregroundListener) {
      const auto listener = s.foregroundListener;
      listener(false);
    }
    return;
  }
  // Set before WM_ACTIVATEAPP, so those handlers already see the new active window.
  s.active = next;
  if (!appWasActive) {
    s.appActive = true;
    const std::vector<HWND> tops = s.topLevels;
    for (HWND t : tops)
      if (IsLiveWindow(t)) SendMessageA(t, WM_ACTIVATEAPP, TRUE, 0);
  }
  // A WM_ACTIVATEAPP handler may have destroyed next or moved activation elsewhere; the host call
  // and WM_ACTIVATE happen only if next is still the active one. DefWindowProcA answers
  // WM_ACTIVATE by setting focus.
  if (IsLiveWindow(next) && s.active == next) {
    Host().ActivateNativeWindow(next);
    SendMessageA(next, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, next->iconic ? 1 : 0),
                 reinterpret_cast<LPARAM>(old));
  }
  // Same recheck as on the way out: the listener hears true only if the program is still in the
  // foreground after the messages.
  if (!appWasActive && s.appActive && s.foregroundListener) {
    const auto listener = s.foregroundListener;
    listener(true);
  }
}

// The window that takes over when the active one goes away: its owner if it can, else
// the topmost other visible, enabled, not minimised window of the program.
HWND NextActiveAfter(HWND leaving) {
  TWindowSystem& s = System();
  // The leaving window itself, windows being destroyed, and hidden, minimised or disabled windows
  // cannot take over.
  auto eligible = [&](HWND t) {
    return t != leaving && IsLiveWindow(t) && !t->destroying && (t->style & WS_VISIBLE) &&
           !t->iconic && !(t->style & WS_DISABLED);
  };
  // For a top-level window, parent is its owner.
  if (leaving && leaving->parent && eligible(leaving->parent)) return leaving->parent;
  // Scans from top to bottom, so the highest eligible window wins, the topmost band first.
  for (auto it = s.topLevels.rbegin(); it != s.topLevels.rend(); ++it)
    if (eligible(*it)) return *it;
  return nullptr;
}

// Reports the window's current position and size as they are; flags tell the receiver which parts
// did not change. DefWindowProcA turns this into WM_MOVE and WM_SIZE.
void SendWindowPosChanged(HWND w, UINT flags) {
  WINDOWPOS pos;
  pos.hwnd = w;
  pos.x = w->rect.left;
  pos.y = w->rect.top;
  pos.cx = RectWidth(w->rect);
  pos.cy = RectHeight(w->rect);
  pos.flags = flags;
  SendMessageA(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

// Erasing from the registry first means a menu reached twice is freed only once, and an unknown
// handle is left alone.
void DestroyMenuTree(HMENU m) {
  if (!System().menus.erase(m)) return;
  for (auto& item : m->items)
    if (item.submenu) DestroyMenuTree(item.submenu);
  delete m;
}

// Depth-first search through submenus; used to refuse submenu links that would form a cycle.
bool MenuContains(HMENU root, HMENU m) {
  if (!root) return false;
  if (root == m) return true;
  for (auto& item : root->items)
    if (item.submenu && MenuContains(item.submenu, m)) return true;
  return false;
}

// Tells the host about every top-level window whose menu bar holds m at any depth.
void MenuChanged(HMENU m) {
  for (HWND w : System().windows)
    if (!IsChild(w) && MenuContains(w->menu, m)) Notify(w, TNativeChange::Menu);
}

// The item (and its menu) by id through submenus, or by position.
HMENU__::Item* FindItem(HMENU menu, UINT item, UINT flags, HMENU* owner = nullptr) {
  // Only registered menus are searched.
  if (!menu || !System().menus.count(menu)) return nullptr;
  // By position, only this menu's own items are considered, not those of its submenus.
  if (flags & MF_BYPOSITION) {
    if (item >= menu->items.size()) return nullptr;
    if (owner) *owner = menu;
    return &menu->items[item];
  }
  // By id, popups and separators are skipped, and each item is checked before its submenu, so the
  // first match in depth-first order wins. owner receives the menu that holds the item.
  for (auto& i : menu->items) {
    if (!(i.flags & MF_POPUP) && !(i.flags & MF_SEPARATOR) && i.id == item) {
      if (owner) *owner = menu;
      return &i;
    }
    if (i.submenu)
      if (auto* found = FindItem(i.submenu, item, flags, owner)) return found;
  }
  return nullptr;
}

// First phase of destruction: marks the window, clears focus, then sends WM_DESTROY parent first
// and children after. Everything stays registered, so handlers can still query the windows.
void DestroyTree(HWND w) {
  TWindowSystem& s = System();
  w->destroying = true;
  if (s.focus == w) s.focus = nullptr;
  SendMessageA(w, WM_DESTROY, 0, 0);
  // A copy, because WM_DESTROY handlers may destroy children themselves.
  const std::vector<HWND> children = w->children;
  for (HWND c : children)
    if (IsLiveWindow(c)) DestroyTree(c);
}

// Second phase: frees children before parents, then drops the host window, the registry entry and
// any queued messages for w, so no posted message is later dispatched to freed memory.
void FreeTree(HWND w) {
  TWindowSystem& s = System();
  const std::vector<HWND> children = w->children;
  for (HWND c : children) FreeTree(c);
  Host().DestroyNativeWindow(w);
  s.windows.erase(w);
  if (s.focus == w) s.focus = nullptr;
  if (s.active == w) s.active = nullptr;
  s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                               [w](const MSG& m) { return m.hwnd == w; }),
                s.queue.end());
  // A top-level window's menu bar is destroyed with it; for a child the menu slot is not a menu.
  if (w->menu && !IsChild(w)) DestroyMenuTree(w->menu);
  delete w;
}

// Packs the keystroke lParam: repeat count 1 in the low word, scan code in bits 16–23, extended
// key in bit 24, previous state in bit 30, release in bit 31. For example, scan 0x1E on a first
// press gives 0x001E0001, and on release 0xC01E0001.
LPARAM KeyLParam(BYTE scan, bool extended, bool wasDown, bool down) {
  DWORD v = 1u | (static_cast<DWORD>(scan) << 16);
  if (extended) v |= 1u << 24;
  if (wasDown) v |= 1u << 30;
  if (!down) v |= 1u << 31;
  // Going through int32_t sign-extends, so a release gives a negative LPARAM when LPARAM is wider
  // than 32 bits.
  return static_cast<LPARAM>(static_cast<int32_t>(v));
}

}  // namespace

// ---- internals shared with GDI and the screen ----

namespace platform_internal {

// Every public entry point checks handles here, so a freed or foreign handle fails safely instead
// of being dereferenced.
bool IsLiveWindow(HWND hwnd) { return hwnd && System().windows.count(hwnd) != 0; }

// Client and window sizes are equal (windows have no frame); ClientToScreen supplies the client
// origin in screen coordinates.
RECT ScreenClientRect(HWND w) {
  RECT r{0, 0, RectWidth(w->rect), RectHeight(w->rect)};
  POINT p{0, 0};
  ClientToScreen(w, p);
  OffsetRect(r, p.x, p.y);
  return r;
}

// Fails for dead windows and for standard controls, which have no buffer. An 8-bit buffer gets the
// system palette attached.
bool WindowView(HWND w, TPixelView& view) {
  if (!IsLiveWindow(w) || !w->pixels) return false;
  view = w->pixels->View();
  if (view.bitCount == 8) {
    view.colors = SystemColors();
    view.colorCount = 256;
  }
  return true;
}

void WindowPainted(HWND w, const RECT& rect) {
  if (IsLiveWindow(w)) Host().PresentWindow(w, rect);
}

// Called after the screen format changes. Buffers whose depth or masks no longer fit are rebuilt
// and fully invalidated; every window is presented again in any case.
void ScreenChanged() {
  const TScreenFormat f = GetScreenFormat();
  for (HWND w : System().windows) {
    const TPixelView& v = w->pixels ? w->pixels->View() : TPixelView{};
    if (w->pixels && (v.bitCount != f.bitCount || v.redMask != f.redMask ||
                      v.greenMask != f.greenMask || v.blueMask != f.blueMask)) {
      ResizeBuffer(w);
      InvalidateTree(w);
    }
    Host().PresentWindow(w, RECT{0, 0, RectWidth(w->rect), RectHeight(w->rect)});
  }
}

// The listener hears true when the program gains the foreground and false when it loses it, after
// the activation messages.
void SetForegroundListener(std::function<void(bool)> listener) {
  System().foregroundListener = std::move(listener);
}

}  // namespace platform_internal

// ---- windows ----

HWND CreateWindowExA(DWORD exStyle, const std::string& className, const std::string& caption,
                     DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                     TWndProc proc) {
  TWindowSystem& s = System();
  // A dead parent fails, and so does a child style with no parent.
  if (parent && !IsLiveWindow(parent)) return nullptr;
  if ((style & WS_CHILD) && !parent) return nullptr;
  auto* w = new HWND__;
  w->className = className;
  w->caption = caption;
  // WS_VISIBLE is held back and applied at the end, after WM_CREATE, WM_SIZE and WM_MOVE have
  // succeeded.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->parent = parent;
  // Negative sizes clamp to 0.
  w->rect = Bounds(x, y, std::max(width, 0), std::max(height, 0));
  // The procedure sits in a shared_ptr so SendMessageA can keep it alive while it replaces itself;
  // a null procedure means DefWindowProcA.
  w->proc = std::make_shared<TWndProc>(proc ? std::move(proc) : TWndProc(DefWindowProcA));
  w->standard = IsStandardClass(className);
  w->iconic = (style & WS_MINIMIZE) != 0;
  if (IsChild(w)) {
    // For a child the menu argument carries the control id, not a menu.
    w->id = static_cast<LONG>(reinterpret_cast<uintptr_t>(menu));
    parent->children.push_back(w);
  } else {
    // A top-level window takes the menu only if it is registered; an unknown handle is still
    // passed on in CREATESTRUCTA.
    if (menu && s.menus.count(menu)) w->menu = menu;
    PlaceTopLevel(w);
  }
  // The buffer and invalid area exist before the window is registered and announced to the host.
  ResizeBuffer(w);
  InvalidateTree(w);
  s.windows.insert(w);
  Host().CreateNativeWindow(w);

  // cs carries the arguments as given, including the unclamped size and WS_VISIBLE.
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
  // Returning -1 from WM_CREATE cancels creation; the handler may also destroy the window itself,
  // which the next check catches.
  if (SendMessageA(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(w);
    return nullptr;
  }
  if (!IsLiveWindow(w)) return nullptr;
  // One WM_SIZE and one WM_MOVE follow creation with the clamped size; either handler may destroy
  // the window.
  SendMessageA(w, WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(static_cast<WORD>(RectWidth(w->rect)), static_cast<WORD>(RectHeight(w->rect))));
  SendMessageA(w, WM_MOVE, 0,
               MAKELPARAM(static_cast<WORD>(w->rect.left), static_cast<WORD>(w->rect.top)));
  if (!IsLiveWindow(w)) return nullptr;
  // A visible child just gets the flag and a host update, with no WM_SHOWWINDOW. A top-level
  // window goes through ShowWindow, which may also activate it.
  if (style & WS_VISIBLE) {
    if (IsChild(w)) {
      w->style |= WS_VISIBLE;
      Notify(w, TNativeChange::Visibility);
    } else {
      ShowWindow(w, (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
    }
  }
  // ShowWindow's handlers may have destroyed the window.
  return IsLiveWindow(w) ? w : nullptr;
}

BOOL DestroyWindow(HWND w) {
  TWindowSystem& s = System();
  // The destroying flag makes calls made again from inside WM_DESTROY handlers return FALSE
  // instead of starting over.
  if (!IsLiveWindow(w) || w->destroying) return FALSE;
  // Hiding first sends WM_SHOWWINDOW and passes activation and focus on while the window is still
  // whole.
  if (w->style & WS_VISIBLE) ShowWindow(w, SW_HIDE);
  // Handlers run during the hide may already have destroyed it; that still counts as success.
  if (!IsLiveWindow(w) || w->destroying) return TRUE;
  // Owned windows go first.
  for (bool again = true; again;) {
    again = false;
    // The scan starts over after each destroy, because the nested call edits topLevels.
    for (HWND t : s.topLevels) {
      if (t->parent == w && !t->destroying) {
        DestroyWindow(t);
        again = true;
        break;
      }
    }
  }
  if (!IsLiveWindow(w) || w->destroying) return TRUE;
  // Cleared without WM_ACTIVATE or WM_KILLFOCUS, so no such message reaches a window being
  // destroyed.
  if (s.active && IsAncestorOrSelf(w, s.active)) s.active = nullptr;
  if (s.focus && IsAncestorOrSelf(w, s.focus)) s.focus = nullptr;
  DestroyTree(w);
  // w leaves its parent's children or the z-order list. Owned windows still present lose their
  // owner pointer before FreeTree deletes w.
  if (IsChild(w)) {
    auto& siblings = w->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
  } else {
    s.topLevels.erase(std::remove(s.topLevels.begin(), s.topLevels.end(), w), s.topLevels.end());
    for (HWND t : s.topLevels)
      if (t->parent == w) t->parent = nullptr;
  }
  // Freeing only after DestroyTree means every WM_DESTROY is delivered before any window's memory
  // goes.
  FreeTree(w);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return IsLiveWindow(hwnd) ? TRUE : FALSE; }

TWndProc SetWindowProc(HWND w, TWndProc proc) {
  if (!IsLiveWindow(w)) return {};
  // The caller gets a copy of the old procedure; a call already running keeps its own through
  // SendMessageA's shared_ptr.
  TWndProc previous = *w->proc;
  w->proc = std::make_shared<TWndProc>(proc ? std::move(proc) : TWndProc(DefWindowProcA));
  return previous;
}

TWndProc GetWindowProc(HWND w) { return IsLiveWindow(w) ? *w->proc : TWndProc{}; }

LRESULT DefWindowProcA(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLiveWindow(w)) return 0;
  switch (message) {
    // By default, closing destroys the window.
    case WM_CLOSE:
      DestroyWindow(w);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are masked off. SC_CLOSE goes through WM_CLOSE, so the
      // window's procedure can refuse.
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: ShowWindow(w, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(w, SW_RESTORE); break;
        case SC_CLOSE: SendMessageA(w, WM_CLOSE, 0, 0); break;
        default: break;
      }
      return 0;
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      // A null text clears the caption; the host is told to update it.
      w->caption = text ? text : "";
      Notify(w, TNativeChange::Caption);
      return TRUE;
    }
    case WM_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(lParam);
      // wParam is the buffer size including the terminator, so at most wParam - 1 characters are
      // copied. Example: caption "Hello" with wParam 4 gives "Hel" and returns 3.
      if (!buffer || wParam == 0) return 0;
      const size_t n = std::min<size_t>(w->caption.size(), wParam - 1);
      std::memcpy(buffer, w->caption.data(), n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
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
      // The limit is capped at the largest int.
      w->textLimit = static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF));
      Notify(w, TNativeChange::Style);
      return 0;
    case EM_GETLIMITTEXT: return w->textLimit;
    // Default painting only validates: BeginPaint takes and clears the invalid area.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(w, ps);
      EndPaint(w, ps);
      return 0;
    }
    case WM_ACTIVATE:
      // An activated window takes focus unless focus already lies inside it, so a window that is
      // activated again keeps its focused child.
      if (LOWORD(wParam) != WA_INACTIVE && !(System().focus && TopLevelOf(System().focus) == w))
        SetFocus(w);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      // WM_MOVE and WM_SIZE are sent only for the parts the flags do not mark as unchanged;
      // coordinates are cut to 16 bits.
      if (pos && !(pos->flags & SWP_NOMOVE))
        SendMessageA(w, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(pos->x), static_cast<WORD>(pos->y)));
      if (pos && !(pos->flags & SWP_NOSIZE))
        SendMessageA(w, WM_SIZE, w->iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(pos->cx), static_cast<WORD>(pos->cy)));
      return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    // No brush, so GetControlColors keeps its default colours.
    case WM_CTLCOLORBTN: return 0;
    default: return 0;
  }
}

std::string GetClassNameA(HWND w) { return IsLiveWindow(w) ? w->className : std::string(); }
HWND GetParent(HWND w) { return IsLiveWindow(w) ? w->parent : nullptr; }

LONG GetWindowLongA(HWND w, int index) {
  if (!IsLiveWindow(w)) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_ID: return w->id;
    // Unknown indexes read as 0.
    default: return 0;
  }
}

LONG SetWindowLongA(HWND w, int index, LONG value) {
  if (!IsLiveWindow(w)) return 0;
  // The old value is read first so the caller gets it back.
  const LONG previous = GetWindowLongA(w, index);
  switch (index) {
    case GWL_STYLE:
      w->style = static_cast<DWORD>(value);
      Notify(w, TNativeChange::Style);
      break;
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(value);
      // Flipping the topmost bit moves the window into its new band, at the top of that band.
      if (!IsChild(w) && ((static_cast<DWORD>(previous) ^ w->exStyle) & WS_EX_TOPMOST))
        PlaceTopLevel(w);
      Notify(w, TNativeChange::Style);
      break;
    // A new id is stored without telling the host.
    case GWL_ID: w->id = value; break;
    default: break;
  }
  return previous;
}

BOOL SetWindowTextA(HWND w, const std::string& text) {
  if (!IsLiveWindow(w)) return FALSE;
  // Goes through WM_SETTEXT, so the procedure can intercept it; the text pointer is valid only for
  // the call.
  return SendMessageA(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) ? TRUE : FALSE;
}

std::string GetWindowTextA(HWND w) { return IsLiveWindow(w) ? w->caption : std::string(); }

BOOL ShowWindow(HWND w, int command) {
  TWindowSystem& s = System();
  if (!IsLiveWindow(w)) return FALSE;
  // The return value is whether the window was visible before the call.
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if (command == SW_HIDE) {
    if (!wasVisible) return FALSE;
    // Hiding order: WM_SHOWWINDOW, then the flag, the host update and WM_WINDOWPOSCHANGED. Each
    // handler may destroy the window, hence the checks.
    SendMessageA(w, WM_SHOWWINDOW, FALSE, 0);
    if (!IsLiveWindow(w)) return TRUE;
    w->style &= ~WS_VISIBLE;
    Notify(w, TNativeChange::Visibility);
    SendWindowPosChanged(w, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!IsLiveWindow(w)) return TRUE;
    // Focus inside a hidden child moves up to its parent. For a hidden top-level window, focus
    // follows the activation handed to the next window.
    if (s.focus && IsAncestorOrSelf(w, s.focus) && IsChild(w)) SetFocus(w->parent);
    if (!IsChild(w) && s.active == w) MoveActivation(NextActiveAfter(w));
    return TRUE;
  }
  // SW_SHOWNORMAL also restores; commands such as SW_SHOW leave the minimised state as it is.
  const bool minimize = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED;
  const bool restore = command == SW_RESTORE || command == SW_SHOWNORMAL;
  // Showing a hidden window invalidates its whole tree, since nothing was drawn while it was
  // hidden.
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
  // WM_SIZE goes out only when the minimised state really changes; for example, SW_MINIMIZE on a
  // window already minimised sends none. Restoring repaints.
  if (wasIconic != w->iconic) {
    if (!w->iconic) InvalidateTree(w);
    SendMessageA(w, WM_SIZE, w->iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(RectWidth(w->rect)), static_cast<WORD>(RectHeight(w->rect))));
    if (!IsLiveWindow(w)) return wasVisible;
  }
  // Every show command that gets this far updates the host, even if nothing changed.
  Notify(w, TNativeChange::Visibility);
  if (!IsChild(w)) {
    // A minimised active top-level window passes activation on. A shown one is raised and
    // activated unless the command is SW_SHOWNOACTIVATE or the window is disabled.
    if (w->iconic) {
      if (s.active == w) MoveActivation(NextActiveAfter(w));
    } else if (command != SW_SHOWNOACTIVATE && !(w->style & WS_DISABLED)) {
      PlaceTopLevel(w);
      MoveActivation(w);
    }
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND w) {
  if (!IsLiveWindow(w)) return FALSE;
  // Unlike ShownOnScreen, minimised windows still count as visible.
  for (HWND p = w; p; p = IsChild(p) ? p->parent : nullptr)
    if (!(p->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

BOOL IsIconic(HWND w) { return IsLiveWindow(w) && w->iconic ? TRUE : FALSE; }

BOOL EnableWindow(HWND w, BOOL enable) {
  if (!IsLiveWindow(w)) return FALSE;
  // Returns the previous disabled state. Example: disabling an enabled window notifies the host
  // and returns FALSE; disabling it again neither notifies nor changes anything.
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
  // For a child, the rect is relative to its parent's client area.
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
  // Adds each container's left and top up to the top-level window, whose rect is in screen
  // coordinates. Example: top-level at (100,50) and child at (10,20) turn client (5,5) into
  // (115,75).
  for (HWND p = w; p; p = IsChild(p) ? p->parent : nullptr) {
    point.x += p->rect.left;
    point.y += p->rect.top;
  }
  return TRUE;
}

BOOL ScreenToClient(HWND w, POINT& point) {
  POINT origin{0, 0};
  // Subtracts the client origin found the same way.
  if (!ClientToScreen(w, origin)) return FALSE;
  point.x -= origin.x;
  point.y -= origin.y;
  return TRUE;
}

BOOL SetWindowPos(HWND w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!IsLiveWindow(w)) return FALSE;
  const RECT old = w->rect;
  // A move keeps the size.
  if (!(flags & SWP_NOMOVE)) OffsetRect(w->rect, x - w->rect.left, y - w->rect.top);
  if (!(flags & SWP_NOSIZE)) {
    // The new size counts from the new left and top; negative sizes clamp to 0.
    w->rect.right = w->rect.left + std::max(cx, 0);
    w->rect.bottom = w->rect.top + std::max(cy, 0);
  }
  // Only NOACTIVATE and NOZORDER come from the caller. NOMOVE and NOSIZE are worked out from what
  // actually changed, so moving to the same spot is reported as no move.
  UINT posFlags = flags & (SWP_NOACTIVATE | SWP_NOZORDER);
  if (w->rect.left == old.left && w->rect.top == old.top) posFlags |= SWP_NOMOVE;
  if (RectWidth(w->rect) == RectWidth(old) && RectHeight(w->rect) == RectHeight(old)) {
    posFlags |= SWP_NOSIZE;
  } else {
    // A new size rebuilds the buffer and repaints the whole tree.
    ResizeBuffer(w);
    InvalidateTree(w);
  }
  if (!(flags & SWP_NOZORDER)) {
    // A child goes to the end of its siblings whatever insertAfter says. A top-level window
    // changes band only for HWND_TOPMOST or HWND_NOTOPMOST, then goes to the top of its band.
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
  // Show and hide go through ShowWindow, so its messages and activation rules apply.
  if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE))
    ShowWindow(w, (flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
  if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) ShowWindow(w, SW_HIDE);
  if (!IsLiveWindow(w)) return TRUE;
  // WM_WINDOWPOSCHANGED is sent only when the window moved or resized; showing and hiding send
  // their own.
  if ((posFlags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
    SendWindowPosChanged(w, posFlags);
  return TRUE;
}

BOOL MoveWindow(HWND w, int x, int y, int width, int height, BOOL) {
  // The repaint argument is ignored; a resize always invalidates.
  return SetWindowPos(w, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL SetWindowFullScreen(HWND w, BOOL fullScreen) {
  if (!IsLiveWindow(w) || IsChild(w)) return FALSE;
  // Nothing to do when the state already matches.
  if (w->fullScreen == (fullScreen != FALSE)) return TRUE;
  constexpr DWORD kFrame = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX |
                           WS_MAXIMIZEBOX;
  if (fullScreen) {
    // Style, extended style and rect are saved on the way in so that leaving can restore them.
    w->normalStyle = w->style;
    w->normalExStyle = w->exStyle;
    w->normalRect = w->rect;
    w->fullScreen = true;
    // The frame bits are replaced by WS_POPUP, and the window becomes topmost and covers the
    // screen from its origin.
    w->style = (w->style & ~kFrame) | WS_POPUP;
    SetWindowPos(w, HWND_TOPMOST, 0, 0, GetScreenWidth(), GetScreenHeight(), SWP_NOACTIVATE);
  } else {
    w->fullScreen = false;
    // Only the frame bits come back; other style changes made while full screen stay.
    w->style = (w->style & ~kFrame) | (w->normalStyle & kFrame);
    const RECT r = w->normalRect;
    // The topmost band is restored from the saved extended style, along with the saved rect.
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
  // The previous foreground window is null when the program is not in the foreground.
  const HWND previous = GetForegroundWindow();
  MoveActivation(w);
  return previous;
}

// The active window counts as foreground only while the program itself is in the foreground.
HWND GetForegroundWindow() { return System().appActive ? System().active : nullptr; }

HWND SetActiveWindow(HWND w) {
  const HWND previous = System().active;
  // A null window is allowed and deactivates the program.
  if (w && !IsLiveWindow(w)) return nullptr;
  MoveActivation(w);
  return previous;
}

HWND GetActiveWindow() { return System().active; }

HWND SetFocus(HWND w) {
  TWindowSystem& s = System();
  const HWND previous = s.focus;
  if (w && !IsLiveWindow(w)) return nullptr;
  // Setting focus to the current focus window sends nothing.
  if (w == previous) return previous;
  if (w && TopLevelOf(w) != s.active) {
    // Focus comes with activation, which may already focus the top-level window.
    MoveActivation(TopLevelOf(w));
    // If activation's default handling already focused w, stopping here avoids a second
    // WM_SETFOCUS.
    if (s.focus == w) return previous;
  }
  // Read after activation, which may have moved focus already.
  const HWND losing = s.focus;
  // Focus is set before WM_KILLFOCUS, so that handler already sees the new focus.
  s.focus = w;
  if (losing && IsLiveWindow(losing))
    SendMessageA(losing, WM_KILLFOCUS, reinterpret_cast<WPARAM>(w), 0);
  // A WM_KILLFOCUS handler may move focus elsewhere; w then gets no WM_SETFOCUS.
  if (w && IsLiveWindow(w) && s.focus == w) {
    Host().FocusNativeWindow(w);
    SendMessageA(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(losing), 0);
  }
  return previous;
}

HWND GetFocus() { return System().focus; }

BOOL InvalidateRect(HWND w, const RECT* rect, BOOL erase) {
  if (!w) {
    // A null window invalidates every live window, children included, in full.
    for (HWND t : System().windows) InvalidateRect(t, nullptr, erase);
    return TRUE;
  }
  if (!IsLiveWindow(w)) return FALSE;
  RECT area{0, 0, RectWidth(w->rect), RectHeight(w->rect)};
  // The rectangle is clipped to the client area; no overlap still succeeds, with nothing marked.
  if (rect && !IntersectRect(area, area, *rect)) return TRUE;
  if (IsRectEmpty(w->invalid)) {
    w->invalid = area;
  } else {
    // Areas merge into their bounding box. Example: invalid (0,0,10,10) plus (20,20,30,30) becomes
    // (0,0,30,30).
    w->invalid.left = std::min(w->invalid.left, area.left);
    w->invalid.top = std::min(w->invalid.top, area.top);
    w->invalid.right = std::max(w->invalid.right, area.right);
    w->invalid.bottom = std::max(w->invalid.bottom, area.bottom);
  }
  // The erase request stays until BeginPaint takes it.
  if (erase) w->erase = true;
  // A native control repaints itself, perhaps in new colours.
  if (w->standard) Notify(w, TNativeChange::Style);
  return TRUE;
}

BOOL UpdateWindow(HWND w) {
  if (!IsLiveWindow(w)) return FALSE;
  // Paints w at once, without its children; a hidden or minimised window keeps its invalid area
  // for later.
  if (!IsRectEmpty(w->invalid) && ShownOnScreen(w)) SendMessageA(w, WM_PAINT, 0, 0);
  return TRUE;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return GetScreenWidth();
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN: return GetScreenHeight();
    default: return 0;  // the platform's windows have no frame, caption or menu bar
  }
}

HDC BeginPaint(HWND w, PAINTSTRUCT& paint) {
  paint = PAINTSTRUCT{};
  if (!IsLiveWindow(w)) return nullptr;
  // The invalid area and erase flag are taken and cleared before painting; rcPaint is the area
  // that was invalid.
  const RECT area = w->invalid;
  const bool erase = w->erase;
  w->invalid = RECT{};
  w->erase = false;
  paint.hdc = GetDC(w);
  paint.rcPaint = area;
  // Drawing is limited to the area to repaint.
  if (paint.hdc) IntersectClipRect(paint.hdc, area.left, area.top, area.right, area.bottom);
  paint.fErase = erase ? TRUE : FALSE;
  // A nonzero WM_ERASEBKGND result means the background was erased, so fErase becomes FALSE; zero
  // leaves TRUE for the painter to handle.
  if (erase && paint.hdc)
    paint.fErase = SendMessageA(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint.hdc), 0) ? FALSE : TRUE;
  return paint.hdc;
}

BOOL EndPaint(HWND w, const PAINTSTRUCT& paint) {
  if (paint.hdc) ReleaseDC(w, paint.hdc);
  return TRUE;
}

// ---- messages ----

LRESULT SendMessageA(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  // A direct, synchronous call to the procedure; nothing goes through the queue, and dead handles
  // return 0.
  if (!IsLiveWindow(w)) return 0;
  // The procedure may replace itself or destroy the window while it runs.
  const std::shared_ptr<TWndProc> proc = w->proc;
  return (*proc)(w, message, wParam, lParam);
}

BOOL PostMessageA(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window is allowed and queues a message for no window; a dead handle is refused.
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
  // Not queued: TakeMessage hands out WM_QUIT only once no posted message matches.
  System().quitPosted = true;
  System().quitCode = exitCode;
}

namespace {

bool Matches(const MSG& m, HWND w, UINT lo, UINT hi) {
  // With a window filter, only messages for w or a window it contains pass; messages for no window
  // pass only without a filter. A 0–0 range means all messages; otherwise the bounds are
  // inclusive.
  if (w && m.hwnd != w && !(m.hwnd && IsAncestorOrSelf(w, m.hwnd))) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

// Depth-first, parent before children; hidden or minimised subtrees are skipped whole.
HWND FindPaint(HWND w) {
  if (!ShownOnScreen(w)) return nullptr;
  if (!IsRectEmpty(w->invalid)) return w;
  for (HWND c : w->children)
    if (HWND found = FindPaint(c)) return found;
  return nullptr;
}

// Order of preference: queued messages in order, then WM_QUIT (only when no window filter is set),
// then a made-up WM_PAINT. A WM_PAINT is never removed here; painting clears the invalid area that
// produced it.
bool TakeMessage(MSG& msg, HWND w, UINT lo, UINT hi, bool remove) {
  TWindowSystem& s = System();
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (!Matches(*it, w, lo, hi)) continue;
    msg = *it;
    if (remove) s.queue.erase(it);
    return true;
  }
  if (s.quitPosted && (lo == 0 && hi == 0 ? true : (WM_QUIT >= lo && WM_QUIT <= hi)) && !w) {
    msg = MSG{};
    msg.message = WM_QUIT;
    msg.wParam = static_cast<WPARAM>(s.quitCode);
    msg.time = Host().TickCount();
    if (remove) s.quitPosted = false;
    return true;
  }
  if (lo == 0 && hi == 0 ? true : (WM_PAINT >= lo && WM_PAINT <= hi)) {
    // A copy taken from bottom to top, so lower windows are offered for painting first.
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

// Looks without removing; pending paints and a pending quit count as waiting too.
bool AnythingWaiting() {
  MSG m;
  return TakeMessage(m, nullptr, 0, 0, false);
}

}  // namespace

BOOL PeekMessageA(MSG& msg, HWND w, UINT filterMin, UINT filterMax, UINT remove) {
  // Host events are pumped without waiting before the queue is looked at.
  Host().ProcessEvents(0);
  return TakeMessage(msg, w, filterMin, filterMax, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG& msg, HWND w, UINT filterMin, UINT filterMax) {
  for (;;) {
    // Returns FALSE only for WM_QUIT, which is removed like any other message; otherwise blocks
    // until something arrives.
    if (PeekMessageA(msg, w, filterMin, filterMax, PM_REMOVE)) return msg.message != WM_QUIT;
    WaitMessageTimeout(0xFFFFFFFFu);
  }
}

// 0xFFFFFFFF waits forever, and 0 makes a single pass. TRUE means a message is waiting or the host
// reported an event, even one that produced no message.
BOOL WaitMessageTimeout(DWORD timeoutMs) {
  if (AnythingWaiting()) return TRUE;
  if (Host().ProcessEvents(0) && AnythingWaiting()) return TRUE;
  const DWORD start = Host().TickCount();
  for (;;) {
    DWORD remaining = 0xFFFFFFFFu;
    if (timeoutMs != 0xFFFFFFFFu) {
      // Unsigned subtraction survives the tick counter wrapping: start 0xFFFFFF00 and now 0x40
      // give 320 ms spent.
      const DWORD spent = Host().TickCount() - start;
      if (spent >= timeoutMs) return FALSE;
      remaining = timeoutMs - spent;
    }
    const bool got = Host().ProcessEvents(remaining);
    if (AnythingWaiting()) return TRUE;
    if (got) return TRUE;
    if (timeoutMs == 0) return FALSE;
  }
}

BOOL TranslateMessage(const MSG& msg) {
  // Only WM_KEYDOWN is translated, not WM_SYSKEYDOWN, and the current key state is used, not the
  // state when the key went down.
  if (msg.message != WM_KEYDOWN) return FALSE;
  const BYTE vk = static_cast<BYTE>(msg.wParam);
  const bool shift = (System().keys[VK_SHIFT] & 0x80) != 0;
  const bool control = (System().keys[VK_CONTROL] & 0x80) != 0;
  int ch = -1;
  // Letters give Control codes 1–26 when Control is down, upper case with Shift, lower case
  // otherwise; for example, 'A' gives 1, 'A' or 'a'. Digits count only without Shift. Numpad
  // digits and the listed keys map to their characters.
  if (vk >= 'A' && vk <= 'Z') ch = control ? vk - 'A' + 1 : (shift ? vk : vk + 32);
  else if (vk >= '0' && vk <= '9' && !shift) ch = vk;
  else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) ch = '0' + (vk - VK_NUMPAD0);
  else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB || vk == VK_ESCAPE) ch = vk;
  if (ch < 0) return FALSE;
  // WM_CHAR is posted, so it arrives after messages already queued.
  PostMessageA(msg.hwnd, WM_CHAR, static_cast<WPARAM>(ch), msg.lParam);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG& msg) {
  // Messages for no window are not dispatched.
  if (!msg.hwnd || !IsLiveWindow(msg.hwnd)) return 0;
  const LRESULT result = SendMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  // A procedure that left the area invalid would get WM_PAINT forever.
  if (msg.message == WM_PAINT && IsLiveWindow(msg.hwnd)) {
    msg.hwnd->invalid = RECT{};
    msg.hwnd->erase = false;
  }
  return result;
}

// ---- menus ----

HMENU CreateMenu() {
  auto* m = new HMENU__;
  // Registering the menu is what makes its handle valid for every menu call.
  System().menus.insert(m);
  return m;
}

HMENU CreatePopupMenu() {
  HMENU m = CreateMenu();
  m->popup = true;
  return m;
}

BOOL AppendMenuA(HMENU menu, UINT flags, uintptr_t idOrSubmenu, const std::string& text) {
  if (!IsMenu(menu)) return FALSE;
  HMENU__::Item item;
  item.flags = flags;
  item.text = text;
  if (flags & MF_POPUP) {
    item.submenu = reinterpret_cast<HMENU>(idOrSubmenu);
    // The submenu must be registered and must not already contain this menu, which stops cycles,
    // including a menu placed inside itself.
    if (!IsMenu(item.submenu) || MenuContains(item.submenu, menu)) return FALSE;
  } else {
    item.id = static_cast<UINT>(idOrSubmenu);
  }
  menu->items.push_back(std::move(item));
  MenuChanged(menu);
  return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, uintptr_t idOrSubmenu,
                 const std::string& text) {
  HMENU owner = nullptr;
  HMENU__::Item* item = FindItem(menu, position, flags, &owner);
  if (!item) return FALSE;
  // MF_BYPOSITION serves only for the lookup and is not stored.
  const UINT itemFlags = flags & ~MF_BYPOSITION;
  if (itemFlags & MF_POPUP) {
    HMENU sub = reinterpret_cast<HMENU>(idOrSubmenu);
    // The cycle check runs against the menu that holds the item, not the menu searched from.
    if (!IsMenu(sub) || MenuContains(sub, owner)) return FALSE;
    // A replaced submenu is destroyed with all its submenus, unless it is the same one.
    if (item->submenu && item->submenu != sub) DestroyMenuTree(item->submenu);
    item->submenu = sub;
    item->id = 0;
  } else {
    // Turning a popup into a plain item destroys its submenu tree.
    if (item->submenu) DestroyMenuTree(item->submenu);
    item->submenu = nullptr;
    item->id = static_cast<UINT>(idOrSubmenu);
  }
  item->flags = itemFlags;
  item->text = text;
  MenuChanged(owner);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  HMENU owner = nullptr;
  HMENU__::Item* item = FindItem(menu, position, flags, &owner);
  if (!item) return FALSE;
  if (item->submenu) DestroyMenuTree(item->submenu);
  // The item's index comes from its distance to the start of the owner's item array.
  owner->items.erase(owner->items.begin() + (item - owner->items.data()));
  MenuChanged(owner);
  return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
  if (!IsMenu(menu)) return FALSE;
  // Windows that use the menu as their bar lose it first, and the host is told.
  for (HWND w : System().windows)
    if (!IsChild(w) && w->menu == menu) {
      w->menu = nullptr;
      Notify(w, TNativeChange::Menu);
    }
  // A submenu destroyed on its own leaves its parent's item.
  for (HMENU m : System().menus)
    for (size_t i = 0; i < m->items.size(); ++i)
      if (m->items[i].submenu == menu) {
        m->items.erase(m->items.begin() + static_cast<ptrdiff_t>(i));
        MenuChanged(m);
        break;
      }
  // Only now are this menu and its submenus freed and unregistered.
  DestroyMenuTree(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return menu && System().menus.count(menu) ? TRUE : FALSE; }

BOOL SetMenu(HWND w, HMENU menu) {
  if (!IsLiveWindow(w) || IsChild(w)) return FALSE;
  // A null menu removes the bar.
  if (menu && !IsMenu(menu)) return FALSE;
  w->menu = menu;
  Notify(w, TNativeChange::Menu);
  return TRUE;
}

HMENU GetMenu(HWND w) { return IsLiveWindow(w) && !IsChild(w) ? w->menu : nullptr; }

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags) {
  HMENU owner = nullptr;
  HMENU__::Item* item = FindItem(menu, id, flags, &owner);
  // -1 means the item was not found; otherwise the old grayed and disabled bits are returned, and
  // only those bits are taken from flags.
  if (!item) return -1;
  const UINT previous = item->flags & (MF_GRAYED | MF_DISABLED);
  item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  MenuChanged(owner);
  return static_cast<BOOL>(previous);
}

BOOL CheckMenuItem(HMENU menu, UINT id, UINT flags) {
  HMENU owner = nullptr;
  HMENU__::Item* item = FindItem(menu, id, flags, &owner);
  // Same pattern as EnableMenuItem, for the check mark only.
  if (!item) return -1;
  const UINT previous = item->flags & MF_CHECKED;
  item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  MenuChanged(owner);
  return static_cast<BOOL>(previous);
}

int GetMenuItemCount(HMENU menu) {
  return IsMenu(menu) ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  if (!IsMenu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size())
    return 0xFFFFFFFFu;
  const auto& item = menu->items[static_cast<size_t>(position)];
  return item.submenu ? 0xFFFFFFFFu : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  if (!IsMenu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size())
    return nullptr;
  return menu->items[static_cast<size_t>(position)].submenu;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  const HMENU__::Item* found = FindItem(menu, item, flags);
  if (!found) return 0xFFFFFFFFu;
  // The stored flags, less MF_BYPOSITION.
  return found->flags & ~MF_BYPOSITION;
}

std::string GetMenuStringA(HMENU menu, UINT item, UINT flags) {
  const HMENU__::Item* found = FindItem(menu, item, flags);
  return found ? found->text : std::string();
}

// ---- keyboard, cursor, message boxes ----

BOOL GetKeyboardState(std::array<BYTE, 256>& state) {
  state = System().keys;
  return TRUE;
}

int16_t GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  const BYTE k = System().keys[static_cast<size_t>(virtualKey)];
  // High bit while down, low bit for the toggle. Example: a key byte 0x81 gives 0x8001, a negative
  // int16_t.
  return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

int16_t GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  // Reports only whether the key is down, ignoring the toggle.
  return (System().keys[static_cast<size_t>(virtualKey)] & 0x80) ? static_cast<int16_t>(0x8000)
                                                                  : 0;
}

void GetScanCodeState(std::array<BYTE, 256>& state) { state = System().scanKeys; }

int ShowCursor(BOOL show) {
  TWindowSystem& s = System();
  const bool wasVisible = s.cursorCount >= 0;
  s.cursorCount += show ? 1 : -1;
  // The host hears only when the counter crosses between -1 and 0. Example: from 0, hiding gives
  // -1 and hides the cursor; showing again gives 0 and shows it.
  if (wasVisible != (s.cursorCount >= 0)) Host().SetCursorVisible(s.cursorCount >= 0);
  return s.cursorCount;
}

HCURSOR LoadCursorA(void*, int id) {
  switch (id) {
    case IDC_ARROW:
    case IDC_IBEAM:
    case IDC_WAIT:
    case IDC_CROSS:
    // The handle is the cursor id itself, cast to a pointer; CursorId turns it back.
    case IDC_HAND: return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(id));
    default: return nullptr;
  }
}

int CursorId(HCURSOR cursor) { return static_cast<int>(reinterpret_cast<uintptr_t>(cursor)); }

HCURSOR SetWindowCursor(HWND w, HCURSOR cursor) {
  if (!IsLiveWindow(w)) return nullptr;
  const HCURSOR previous = w->cursor;
  w->cursor = cursor;
  // The host is told only on a change.
  if (previous != cursor) Notify(w, TNativeChange::Cursor);
  return previous;
}

HCURSOR GetWindowCursor(HWND w) { return IsLiveWindow(w) ? w->cursor : nullptr; }

int MessageBoxA(HWND hwnd, const std::string& text, const std::string& caption, UINT type) {
  // A dead handle becomes no owner window.
  return Host().MessageBox(IsLiveWindow(hwnd) ? hwnd : nullptr, text, caption, type);
}

// ---- the host's side ----

void HostKeyEvent(HWND window, BYTE vk, BYTE scan, bool extended, bool down) {
  TWindowSystem& s = System();
  // Read before the update, to fill the previous-state bit of lParam.
  const bool wasDown = (s.keys[vk] & 0x80) != 0;
  auto set = [&](BYTE key, bool isDown) {
    BYTE& k = s.keys[key];
    if (isDown && !(k & 0x80)) k ^= 1;  // the toggle flips on each press
    k = static_cast<BYTE>(isDown ? (k | 0x80) : (k & ~0x80));
  };
  set(vk, down);
  // The generic modifiers follow their left and right keys.
  if (vk == 0xA0 || vk == 0xA1) set(VK_SHIFT, down || (s.keys[vk ^ 1] & 0x80));
  // Each modifier stays down while either of its pair is down; vk ^ 1 names the partner key, so
  // 0xA2 pairs with 0xA3.
  if (vk == 0xA2 || vk == 0xA3) set(VK_CONTROL, down || (s.keys[vk ^ 1] & 0x80));
  if (vk == 0xA4 || vk == 0xA5) set(VK_MENU, down || (s.keys[vk ^ 1] & 0x80));
  // An index of 0 means the scan code has no slot and is not recorded.
  const BYTE index = ScanCodeIndex(scan, extended);
  if (index) s.scanKeys[index] = down ? 0x80 : 0;

  // The focused window gets the key unless the event came from a different top-level window; then
  // the event's window gets it, or, failing that, the active window.
  HWND target = s.focus && IsLiveWindow(s.focus) ? s.focus : nullptr;
  if (!target || (window && IsLiveWindow(window) && TopLevelOf(target) != TopLevelOf(window)))
    target = IsLiveWindow(window) ? window : s.active;
  if (!target) return;
  // Alt keys, 0x79, and any key pressed while Alt is held without Control produce WM_SYSKEY
  // messages.
  const bool sys = vk == VK_MENU || vk == 0xA4 || vk == 0xA5 || vk == 0x79 ||
                   ((s.keys[VK_MENU] & 0x80) && !(s.keys[VK_CONTROL] & 0x80));
  const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // A release always marks the previous state as down; a press uses the real previous state, so
  // repeats set bit 30.
  PostMessageA(target, message, vk, KeyLParam(scan, extended, down ? wasDown : true, down));
}

void HostMouseEvent(HWND window, UINT message, int x, int y) {
  TWindowSystem& s = System();
  // Dead or disabled windows drop the event before the button state changes; unknown messages
  // return before touching it too.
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
    default: return;
  }
  WPARAM buttons = 0;
  if (s.keys[VK_LBUTTON] & 0x80) buttons |= MK_LBUTTON;
  if (s.keys[VK_RBUTTON] & 0x80) buttons |= MK_RBUTTON;
  if (s.keys[VK_SHIFT] & 0x80) buttons |= MK_SHIFT;
  if (s.keys[VK_CONTROL] & 0x80) buttons |= MK_CONTROL;
  // Moves without a button in between collapse into the latest, as on the desktop.
  if (message == WM_MOUSEMOVE && !s.queue.empty() && s.queue.back().hwnd == window &&
      s.queue.back().message == WM_MOUSEMOVE)
    s.queue.pop_back();
  // Coordinates go through int16_t, so negative positions survive MAKELPARAM.
  PostMessageA(window, message, buttons,
               MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(x)), static_cast<WORD>(static_cast<int16_t>(y))));
}

void HostReleaseAllKeys() {
  // Clears toggles as well as down bits.
  System().keys.fill(0);
  System().scanKeys.fill(0);
}

void HostActivate(HWND window) {
  // A null window deactivates the program; dead or disabled windows are ignored.
  if (window && !IsLiveWindow(window)) return;
  if (window && (window->style & WS_DISABLED)) return;
  MoveActivation(window);
}

void HostClose(HWND window) {
  // Treated like a close request: the procedure decides, and the default destroys the window.
  if (IsLiveWindow(window)) SendMessageA(window, WM_CLOSE, 0, 0);
}

void HostMinimized(HWND w, bool minimized) {
  if (!IsLiveWindow(w) || w->iconic == minimized) return;
  // Sent as WM_SYSCOMMAND, so the program sees and can handle the change.
  SendMessageA(w, WM_SYSCOMMAND, minimized ? SC_MINIMIZE : SC_RESTORE, 0);
  // The native window is what it is, whatever the program did with the command.
  if (IsLiveWindow(w) && w->iconic != minimized) {
    w->iconic = minimized;
    if (!minimized) InvalidateTree(w);
    if (minimized && System().active == w) MoveActivation(NextActiveAfter(w));
  }
}

void HostMoved(HWND w, const RECT& client) {
  // Only top-level windows follow the host's rect, and an unchanged rect does nothing.
  if (!IsLiveWindow(w) || IsChild(w) || client == w->rect) return;
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (RectWidth(client) == RectWidth(w->rect) && RectHeight(client) == RectHeight(w->rect))
    flags |= SWP_NOSIZE;
  // Goes through SetWindowPos, which sends WM_WINDOWPOSCHANGED without changing z-order or
  // activation.
  SetWindowPos(w, nullptr, client.left, client.top, RectWidth(client), RectHeight(client), flags);
}

// Only marks the exposed area without erasing it; the paint comes later from the message loop.
void HostExposed(HWND w, const RECT& client) { InvalidateRect(w, &client, FALSE); }

void HostMenuCommand(HWND w, UINT id) {
  if (!IsLiveWindow(w)) return;
  // Only enabled items found in the window's own menu tree produce a command.
  const HMENU__::Item* item = FindItem(w->menu, id, MF_BYCOMMAND);
  if (!item || (item->flags & (MF_GRAYED | MF_DISABLED))) return;
  // Posted with a high word of 0 in wParam.
  PostMessageA(w, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
}

void HostMenuOpening(HWND w, HMENU menu) {
  if (!IsLiveWindow(w) || !IsMenu(menu)) return;
  if (menu == w->menu) {
    // The menu bar gets WM_INITMENU.
    SendMessageA(w, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    return;
  }
  int index = 0;
  // The index is that of an item holding the popup; if several menus hold it, the last one found
  // wins, and 0 is used when none does.
  for (HMENU m : System().menus)
    for (size_t i = 0; i < m->items.size(); ++i)
      if (m->items[i].submenu == menu) index = static_cast<int>(i);
  SendMessageA(w, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), index);
}

void HostControlTextChanged(HWND control, const std::string& text) {
  if (!IsLiveWindow(control) || control->caption == text) return;
  // The caption is updated without WM_SETTEXT or a host update, since the control already shows
  // the text.
  control->caption = text;
  // Only a child's parent hears EN_CHANGE, with the control id in the low word.
  if (control->parent && IsChild(control))
    SendMessageA(control->parent, WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(control->id), EN_CHANGE),
                 reinterpret_cast<LPARAM>(control));
}

void HostButtonClicked(HWND control) {
  if (!IsLiveWindow(control) || (control->style & WS_DISABLED)) return;
  // The parent hears BN_CLICKED only from an enabled child.
  if (control->parent && IsChild(control))
    SendMessageA(control->parent, WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(control->id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
}

void GetControlColors(HWND control, COLORREF& text, COLORREF& background) {
  const bool edit = strcasecmp(GetClassNameA(control).c_str(), "EDIT") == 0;
  const bool readOnly = edit && (control->style & ES_READONLY);
  // Defaults come from the system colours: window colours for an editable edit control, button
  // colours for everything else.
  text = GetSysColor(edit && !readOnly ? COLOR_WINDOWTEXT : COLOR_BTNTEXT);
  background = GetSysColor(edit && !readOnly ? COLOR_WINDOW : COLOR_BTNFACE);
  if (!IsLiveWindow(control) || !control->parent || !IsChild(control)) return;
  // A read-only edit asks as a static control does.
  const UINT message = edit ? (readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT)
                            : (strcasecmp(control->className.c_str(), "BUTTON") == 0
                                   ? WM_CTLCOLORBTN
                                   : WM_CTLCOLORSTATIC);
  HDC dc = CreateCompatibleDC(nullptr);
  SetTextColor(dc, text);
  SetBkColor(dc, background);
  // The parent may change the text colour on the DC and may return a brush for the background.
  const LRESULT brush = SendMessageA(control->parent, message, reinterpret_cast<WPARAM>(dc),
                                     reinterpret_cast<LPARAM>(control));
  text = GetTextColor(dc);
  LOGBRUSH lb;
  // Only a solid brush replaces the background colour; anything else keeps the default.
  if (brush && GetObjectA(reinterpret_cast<HGDIOBJ>(brush), sizeof(lb), &lb) == sizeof(lb) &&
      lb.lbStyle == BS_SOLID)
    background = lb.lbColor;
  DeleteDC(dc);
}

bool GetWindowPixels(HWND w, TPixelView& view) { return WindowView(w, view); }

// A copy, ordered bottom to top.
std::vector<HWND> GetTopLevelWindows() { return System().topLevels; }

std::vector<HWND> GetChildWindows(HWND w) {
  return IsLiveWindow(w) ? w->children : std::vector<HWND>{};
}

HGDIOBJ GetWindowFont(HWND w) { return IsLiveWindow(w) ? w->font : nullptr; }
