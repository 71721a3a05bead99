/*
 * Drives the headless window system through the Win32-style API and checks message order, state
 * and the host's view of window creation, showing, activation, procedure chaining, the message
 * queue, painting, keyboard and mouse input, menus, system commands, message boxes, z-order,
 * controls, focus and ownership. Windows created with a TMessageLog's procedure record every
 * message they receive. Steps and IsStep reduce that record to (window, message, wParam) triples,
 * which tests then compare in order. Host calls such as Activate, KeyDown, Click or ChooseMenuItem
 * take effect only when the program next peeks or gets a message, so tests peek after them before
 * checking.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <vantir/platform/gdi/WinGdi.h>
#include <vantir/platform/windows/Keyboard.h>
#include "tests/platform/HeadlessFixture.h"

namespace {

using WindowSystem = HeadlessTest;

// One logged message reduced to what the order checks need. The defaulted == compares all three
// fields, and << prints the message and wParam in hex, so gtest failure output can be read.
struct Step {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  friend bool operator==(const Step&, const Step&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Step& s) {
    return os << s.hwnd << ":" << std::hex << s.message << "(" << s.wParam << ")";
  }
};

// Keeps, in log order, only entries whose message is in `watched`. For WM_ACTIVATE only the low
// word of wParam is kept, so the result compares equal to WA_ACTIVE or WA_INACTIVE whatever the
// high word holds.
std::vector<Step> Steps(const TMessageLog& log, std::initializer_list<UINT> watched) {
  std::vector<Step> out;
  for (const auto& e : log.entries)
    if (std::find(watched.begin(), watched.end(), e.message) != watched.end())
      out.push_back(Step{e.hwnd, e.message, e.message == WM_ACTIVATE ? LOWORD(e.wParam) : e.wParam});
  return out;
}

// Builds an expected Step, so the lists in the checks read as (window, message, wParam).
Step IsStep(HWND hwnd, UINT message, WPARAM wParam) { return Step{hwnd, message, wParam}; }

TEST_F(WindowSystem, CreationShowActivationAndDestructionComeInOrder) {
  TMessageLog log;
  HWND a = CreateWindowExA(0, "Form", "A", WS_OVERLAPPED | WS_VISIBLE, 10, 20, 100, 50, nullptr,
                           nullptr, log.Proc());
  ASSERT_TRUE(IsWindow(a));
  // The first visible top-level window of the program is created, sized, moved, shown, then makes
  // the program active, becomes active itself and takes the focus, in that order.
  EXPECT_EQ(log.Only({WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGED,
                      WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS}),
            (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGED,
                               WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(GetForegroundWindow(), a);
  EXPECT_EQ(GetFocus(), a);

  // A second window of the program: activation moves without WM_ACTIVATEAPP.
  log.Clear();
  // A second window of the same program: a is deactivated before b is activated.
  HWND b = CreateWindowExA(0, "Form", "B", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, log.Proc());
  EXPECT_EQ(Steps(log, {WM_ACTIVATE, WM_ACTIVATEAPP}), (std::vector<Step>{IsStep(a, WM_ACTIVATE, WA_INACTIVE),
                                     IsStep(b, WM_ACTIVATE, WA_ACTIVE)}));

  // Another program takes the foreground, then the user comes back to A.
  log.Clear();
  // Activating nothing stands for another program taking the foreground; the second call is the
  // user coming back to a.
  host.Activate(nullptr);
  host.Activate(a);
  MSG m;
  // The peek lets the host's events run. b is deactivated first, then every top-level window hears
  // WM_ACTIVATEAPP FALSE and then TRUE, in creation order, and only then is a activated.
  PeekMessageA(m, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(Steps(log, {WM_ACTIVATE, WM_ACTIVATEAPP}), (std::vector<Step>{IsStep(b, WM_ACTIVATE, WA_INACTIVE),
                                     IsStep(a, WM_ACTIVATEAPP, FALSE),
                                     IsStep(b, WM_ACTIVATEAPP, FALSE),
                                     IsStep(a, WM_ACTIVATEAPP, TRUE),
                                     IsStep(b, WM_ACTIVATEAPP, TRUE),
                                     IsStep(a, WM_ACTIVATE, WA_ACTIVE)}));
  EXPECT_EQ(GetForegroundWindow(), a);

  // Destruction: the parent hears WM_DESTROY before its child.
  HWND child = CreateWindowExA(0, "Pane", "", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, a, nullptr, log.Proc());
  log.Clear();
  EXPECT_TRUE(DestroyWindow(a));
  std::vector<HWND> destroyed;
  for (auto& e : log.entries)
    if (e.message == WM_DESTROY) destroyed.push_back(e.hwnd);
  EXPECT_EQ(destroyed, (std::vector<HWND>{a, child}));
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(GetActiveWindow(), b) << "activation falls to the remaining window";
}

TEST_F(WindowSystem, ShowAndHideReportTheShowFlags) {
  std::vector<UINT> flags;
  // Records the flags of every WM_WINDOWPOSCHANGED; lp points at the WINDOWPOS. The size check
  // below shows that creating this hidden window adds no such message.
  HWND w = CreateWindowExA(0, "Form", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                           [&](HWND h, UINT m, WPARAM wp, LPARAM lp) {
                             if (m == WM_WINDOWPOSCHANGED)
                               flags.push_back(reinterpret_cast<const WINDOWPOS*>(lp)->flags);
                             return DefWindowProcA(h, m, wp, lp);
                           });
  EXPECT_FALSE(IsWindowVisible(w));
  ShowWindow(w, SW_SHOW);
  ShowWindow(w, SW_HIDE);
  // Exactly one entry for showing and one for hiding.
  ASSERT_EQ(flags.size(), 2u);
  EXPECT_TRUE(flags[0] & SWP_SHOWWINDOW);
  EXPECT_TRUE(flags[1] & SWP_HIDEWINDOW);
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_EQ(GetForegroundWindow(), nullptr) << "hiding the only window leaves the program inactive";
}

TEST_F(WindowSystem, ReplacedProceduresChainAndRestore) {
  std::vector<std::string> calls;
  HWND w = CreateWindowExA(0, "Form", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                           [&](HWND h, UINT m, WPARAM wp, LPARAM lp) {
                             if (m == WM_USER) calls.push_back("own");
                             return DefWindowProcA(h, m, wp, lp);
                           });
  TWndProc own = GetWindowProc(w);
  // SetWindowProc returns the procedure it replaced, so `first` is `own`. The new hook passes
  // every message on to the saved one.
  TWndProc first = SetWindowProc(w, [&, prev = own](HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_USER) calls.push_back("first");
    return prev(h, m, wp, lp);
  });
  TWndProc firstHook = GetWindowProc(w);
  // Here `second` is the first hook. WM_USER + 1 is answered with 7 without calling down the
  // chain.
  TWndProc second = SetWindowProc(w, [&, prev = firstHook](HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_USER) calls.push_back("second");
    return m == WM_USER + 1 ? 7 : prev(h, m, wp, lp);
  });
  // The hook installed last runs first, then each one calls the one before it.
  SendMessageA(w, WM_USER, 0, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "first", "own"}));
  EXPECT_EQ(SendMessageA(w, WM_USER + 1, 0, 0), 7);

  // Restoring in reverse order: putting `second` back reinstalls the first hook, then putting
  // `first` back reinstalls the window's own procedure.
  SetWindowProc(w, second);
  SetWindowProc(w, first);
  calls.clear();
  SendMessageA(w, WM_USER, 0, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"own"}));
}

TEST_F(WindowSystem, ProcedureMayDestroyItsWindowWhileRunning) {
  HWND w = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                           [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                             if (m == WM_USER) {
                               // The procedure is swapped for DefWindowProcA before DestroyWindow,
                               // so any messages sent during destruction reach the default
                               // handling, not this code again.
                               SetWindowProc(h, DefWindowProcA);
                               DestroyWindow(h);
                               return 1;
                             }
                             return DefWindowProcA(h, m, wp, lp);
                           });
  // The return value still reaches the caller, although the window is gone by then.
  EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 1);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0) << "a dead window takes no messages";
  // Posting to a destroyed window fails.
  EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
}

TEST_F(WindowSystem, CreationFailsWhenCreateSaysSo) {
  bool destroyed = false;
  HWND w = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                           [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                             // Returning -1 from WM_CREATE makes CreateWindowExA return null.
                             // WM_DESTROY is still sent, and no top-level window is left behind.
                             if (m == WM_CREATE) return -1;
                             if (m == WM_DESTROY) destroyed = true;
                             return DefWindowProcA(h, m, wp, lp);
                           });
  EXPECT_EQ(w, nullptr);
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(GetTopLevelWindows().empty());
  EXPECT_EQ(CreateWindowExA(0, "Pane", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr), nullptr)
      << "a child needs a parent";
}

TEST_F(WindowSystem, QueueGivesPostedThenQuitThenPaint) {
  HWND w = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr);
  MSG m;
  // Showing made the window invalid: paint comes when nothing else is there.
  ASSERT_TRUE(PeekMessageA(m, nullptr, 0, 0, PM_NOREMOVE));
  // Right after creation the pending paint is the only message.
  EXPECT_EQ(m.message, WM_PAINT);

  PostMessageA(w, WM_USER + 1, 1, 2);
  PostMessageA(w, WM_USER + 2, 3, 4);
  // Two posted messages, then the quit request with exit code 5.
  PostQuitMessage(5);
  // A filter range that covers only WM_USER + 2 takes that message even though WM_USER + 1 was
  // posted earlier; the earlier message stays queued.
  ASSERT_TRUE(PeekMessageA(m, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u) << "the filter skips earlier messages";
  // PM_NOREMOVE returns the message but leaves it queued, so the next PM_REMOVE peek gets the same
  // message.
  ASSERT_TRUE(PeekMessageA(m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);
  ASSERT_TRUE(PeekMessageA(m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);
  EXPECT_EQ(m.lParam, 2);
  EXPECT_FALSE(GetMessageA(m, nullptr, 0, 0)) << "WM_QUIT ends GetMessage";
  // The quit message carries the exit code given to PostQuitMessage.
  EXPECT_EQ(m.wParam, 5u);

  // Paint comes only after posted messages and the quit message.
  ASSERT_TRUE(PeekMessageA(m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
  // The window has no procedure of its own, so WM_PAINT goes to default handling.
  DispatchMessageA(m);
  EXPECT_FALSE(PeekMessageA(m, nullptr, 0, 0, PM_REMOVE)) << "painting validated the window";

  // Waiting with nothing there lets the (virtual) time pass.
  const DWORD before = host.TickCount();
  // With nothing queued the wait returns false, and the virtual tick count advances by exactly the
  // timeout: 30.
  EXPECT_FALSE(WaitMessageTimeout(30));
  EXPECT_EQ(host.TickCount() - before, 30u);
  // The host runs this callback while the program waits. The callback posts a message, so the wait
  // reports true.
  host.Post([w] { PostMessageA(w, WM_USER, 0, 0); });
  EXPECT_TRUE(WaitMessageTimeout(30));
}

TEST_F(WindowSystem, PaintCoversTheInvalidArea) {
  RECT painted{};
  int erased = 0;
  HWND w = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr,
                           [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                             if (m == WM_ERASEBKGND) ++erased;
                             if (m != WM_PAINT) return DefWindowProcA(h, m, wp, lp);
                             PAINTSTRUCT ps;
                             HDC dc = BeginPaint(h, ps);
                             painted = ps.rcPaint;
                             // Fills the whole client area; the paint clip decides what actually
                             // changes.
                             FillRect(dc, RECT{0, 0, 40, 30}, GetStockObject(BLACK_BRUSH));
                             EndPaint(h, ps);
                             return 0;
                           });
  // UpdateWindow delivers the pending paint at once. Showing made the whole 40 by 30 client
  // invalid, and the background was erased exactly once.
  UpdateWindow(w);
  EXPECT_EQ(painted, (RECT{0, 0, 40, 30}));
  EXPECT_EQ(erased, 1);
  MSG m;
  EXPECT_FALSE(PeekMessageA(m, nullptr, 0, 0, PM_REMOVE));

  // Only the invalid part may be drawn on: the clip limits the fill.
  const RECT part{5, 6, 10, 12};
  // Invalidates a 5 by 6 part without asking for an erase.
  InvalidateRect(w, &part, FALSE);
  HDC probe = GetDC(w);
  // A plain DC turns the whole client white, so any black found later comes from the paint.
  FillRect(probe, RECT{0, 0, 40, 30}, GetStockObject(WHITE_BRUSH));
  ReleaseDC(w, probe);
  UpdateWindow(w);
  EXPECT_EQ(painted, part);
  HDC check = GetDC(w);
  // (7, 8) lies inside {5, 6, 10, 12}, so the clipped black fill reached it; (0, 0) lies outside.
  EXPECT_EQ(GetPixel(check, 7, 8), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(check, 0, 0), RGB(255, 255, 255)) << "outside rcPaint stays";
  ReleaseDC(w, check);
  // The host was given the window's pixels at least once.
  EXPECT_GT(host.PresentCount(w), 0);
}

TEST_F(WindowSystem, KeysUpdateStateAndReachTheFocus) {
  TMessageLog log;
  HWND form = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, log.Proc());
  HWND pane = CreateWindowExA(0, "Pane", "", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, form, nullptr, log.Proc());
  SetFocus(pane);
  // Both keys are sent to the form, but the messages go to the focused pane.
  host.KeyDown(form, VK_LEFT);
  host.KeyDown(form, 'Z');

  // Zeroed, so only bits the call sets can pass the checks.
  std::array<BYTE, 256> keys{};
  GetKeyboardState(keys);
  EXPECT_EQ(keys[VK_LEFT], 0) << "state changes when the host's events are processed";

  MSG m;
  // This one peek processes both queued key events. It returns the first of them, the Left key
  // down.
  ASSERT_TRUE(PeekMessageA(m, nullptr, 0, 0, PM_REMOVE));
  GetKeyboardState(keys);
  EXPECT_TRUE(keys[VK_LEFT] & 0x80);
  EXPECT_TRUE(keys['Z'] & 0x80);
  EXPECT_FALSE(keys[VK_RIGHT] & 0x80);
  std::array<BYTE, 256> scans{};
  GetScanCodeState(scans);
  EXPECT_TRUE(scans[0xCB] & 0x80) << "extended Left at 0x4B + 0x80";
  EXPECT_TRUE(scans[0x2C] & 0x80) << "Z";
  EXPECT_EQ(m.hwnd, pane);
  EXPECT_EQ(m.message, WM_KEYDOWN);
  EXPECT_EQ(m.wParam, VK_LEFT);
  // Bits 16 to 23 of lParam hold the scan code, 0x4B for Left. The extended flag is bit 24,
  // checked next.
  EXPECT_EQ((static_cast<DWORD>(m.lParam) >> 16) & 0xFF, 0x4Bu);
  EXPECT_TRUE(static_cast<DWORD>(m.lParam) & (1u << 24)) << "extended key";
  // A negative key state means the key is down: the high bit is set.
  EXPECT_TRUE(GetKeyState(VK_LEFT) < 0);

  // Translating a non-character key queues nothing, so the next message is the Z key down.
  // Translating that one queues WM_CHAR with lowercase 'z', since no Shift is down.
  TranslateMessage(m);
  ASSERT_TRUE(PeekMessageA(m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, static_cast<WPARAM>('Z'));
  TranslateMessage(m);
  ASSERT_TRUE(PeekMessageA(m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_CHAR);
  EXPECT_EQ(m.wParam, static_cast<WPARAM>('z'));

  host.KeyUp(form, VK_LEFT);
  // The release arrives as WM_KEYUP and clears both the virtual-key bit and the scan-code bit.
  ASSERT_TRUE(PeekMessageA(m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_KEYUP);
  GetKeyboardState(keys);
  EXPECT_FALSE(keys[VK_LEFT] & 0x80);
  GetScanCodeState(scans);
  EXPECT_FALSE(scans[0xCB] & 0x80);
}

TEST_F(WindowSystem, MinimiseFromTheSystemCommand) {
  TMessageLog log;
  HWND w = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, log.Proc());
  log.Clear();
  // Minimising keeps the window visible but iconic. The only window loses activation, and the
  // program is told it is no longer active.
  SendMessageA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(w));
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(GetForegroundWindow(), nullptr) << "the only window went to the taskbar";
  EXPECT_EQ(Steps(log, {WM_ACTIVATE, WM_ACTIVATEAPP}), (std::vector<Step>{IsStep(w, WM_ACTIVATE, WA_INACTIVE),
                                     IsStep(w, WM_ACTIVATEAPP, FALSE)}));
  // Restoring makes the window foreground again.
  SendMessageA(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(w));
  EXPECT_EQ(GetForegroundWindow(), w);

  // The window manager minimising it natively reaches the program as the command.
  log.Clear();
  // A minimise made by the host arrives after the peek as a single WM_SYSCOMMAND, which then
  // minimises the window.
  host.Minimize(w);
  MSG m;
  PeekMessageA(m, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(log.Only({WM_SYSCOMMAND}), (std::vector<UINT>{WM_SYSCOMMAND}));
  EXPECT_TRUE(IsIconic(w));
}

TEST_F(WindowSystem, MenusSendCommandsForEnabledItems) {
  TMessageLog log;
  HWND w = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, log.Proc());
  HMENU bar = CreateMenu();
  HMENU game = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(game, MF_STRING, 101, "開始\tF1"));
  ASSERT_TRUE(AppendMenuA(game, MF_SEPARATOR, 0, ""));
  ASSERT_TRUE(AppendMenuA(game, MF_STRING | MF_GRAYED, 102, "一時停止\tF2"));
  ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<uintptr_t>(game), "ゲーム"));
  // game is already inside bar, so adding bar as a popup of game would make a cycle; the append
  // fails.
  EXPECT_FALSE(AppendMenuA(game, MF_POPUP, reinterpret_cast<uintptr_t>(bar), "loop"));
  ASSERT_TRUE(SetMenu(w, bar));
  EXPECT_EQ(GetMenu(w), bar);
  EXPECT_EQ(GetSubMenu(bar, 0), game);
  EXPECT_EQ(GetMenuStringA(bar, 0, MF_BYPOSITION), "ゲーム");
  EXPECT_EQ(GetMenuItemID(game, 0), 101u);
  // A search by command also looks inside submenus, so bar finds item 102, which lives in game.
  EXPECT_EQ(GetMenuState(bar, 102, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED) << "found through the submenu";

  host.ChooseMenuItem(w, 101);
  // Item 102 is grayed, so choosing it sends no WM_COMMAND.
  host.ChooseMenuItem(w, 102);
  MSG m;
  while (PeekMessageA(m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(m);
  std::vector<WPARAM> commands;
  for (auto& e : log.entries)
    if (e.message == WM_COMMAND) commands.push_back(e.wParam);
  EXPECT_EQ(commands, (std::vector<WPARAM>{101})) << "a grayed item cannot be chosen";

  // Enabled through bar by command; as with GetMenuState, the search reaches the submenu.
  EnableMenuItem(bar, 102, MF_ENABLED);
  host.ChooseMenuItem(w, 102);
  while (PeekMessageA(m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(m);
  EXPECT_EQ(log.entries.back().message, WM_COMMAND);
  EXPECT_EQ(log.entries.back().wParam, 102u);

  // Destroying the window destroys its menu bar and the popup inside it.
  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(bar)) << "a window's menu goes with it";
  EXPECT_FALSE(IsMenu(game));
}

// F10, or Alt pressed and released with no other key between, gives a window's menu
// bar the keys; in a window without a menu bar they do nothing.
TEST_F(WindowSystem, F10AndAltAloneEnterTheMenuBar) {
  // A host that only records which windows were asked to enter their menu bar. It replaces the
  // fixture's host until the end of the test.
  struct TMenuBarHost : THeadlessHost {
    std::vector<HWND> entered;
    void EnterMenuBar(HWND w) override { entered.push_back(w); }
  } menuHost;
  SetHost(&menuHost);
  HWND form = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr);
  HWND pane = CreateWindowExA(0, "Pane", "", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, form, nullptr, nullptr);
  HWND plain = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr);
  HMENU bar = CreateMenu();
  ASSERT_TRUE(AppendMenuA(bar, MF_STRING, 101, "ゲーム"));
  ASSERT_TRUE(SetMenu(form, bar));
  // After each stroke the queue is drained and dispatched, so every key is fully processed before
  // the next one.
  auto keys = [&](HWND w, std::initializer_list<std::pair<BYTE, bool>> strokes) {
    for (const auto& [vk, down] : strokes) {
      if (down) menuHost.KeyDown(w, vk);
      else menuHost.KeyUp(w, vk);
      MSG m;
      while (PeekMessageA(m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(m);
    }
  };
  // The focus is on the child pane, yet the menu bar that is entered belongs to the top-level
  // form.
  SetFocus(pane);
  // `entered` is how many times the form's bar is expected to be entered. Only another key pressed
  // while Alt is down cancels the entry: in the last case X is released while Alt is down and the
  // bar is still entered.
  struct Case {
    const char* what;
    std::vector<std::pair<BYTE, bool>> strokes;
    size_t entered;
  } cases[] = {
      {"F10", {{VK_F10, true}, {VK_F10, false}}, 1},
      {"Alt alone", {{VK_MENU, true}, {VK_MENU, false}}, 1},
      {"left Alt alone", {{0xA4, true}, {0xA4, false}}, 1},
      {"Alt with a key", {{VK_MENU, true}, {'X', true}, {'X', false}, {VK_MENU, false}}, 0},
      {"a key, then Alt", {{'X', true}, {VK_MENU, true}, {'X', false}, {VK_MENU, false}}, 1},
  };
  for (const auto& c : cases) {
    menuHost.entered.clear();
    for (const auto& [vk, down] : c.strokes) keys(form, {{vk, down}});
    // Builds 0 or 1 copies of `form`, matching the expected count.
    EXPECT_EQ(menuHost.entered, std::vector<HWND>(c.entered, form)) << c.what;
  }
  menuHost.entered.clear();
  SetFocus(plain);
  // The same strokes on a window without a menu bar enter nothing.
  keys(plain, {{VK_F10, true}, {VK_F10, false}, {VK_MENU, true}, {VK_MENU, false}});
  EXPECT_TRUE(menuHost.entered.empty()) << "no menu bar";
  DestroyWindow(form);
  DestroyWindow(plain);
  // Clears the key state left by these strokes, then the fixture's host is put back.
  HostReleaseAllKeys();
  SetHost(&host);
}

TEST_F(WindowSystem, MessageBoxesCursorAndMetrics) {
  // Sets the answer the host gives. The MB_OK box after it still returns IDOK.
  host.AnswerMessageBox(IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "続けますか", "Vantir", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "エラー", "Vantir", MB_OK | MB_ICONERROR), IDOK);
  ASSERT_EQ(host.MessageBoxes().size(), 2u);
  EXPECT_EQ(host.MessageBoxes()[1].text, "エラー");

  // ShowCursor keeps a counter that starts at 0, and the cursor shows only while the counter is at
  // least 0: hide gives -1, hide -2, show -1 (still hidden), show 0 (shown).
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_FALSE(host.CursorVisible());
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_FALSE(host.CursorVisible());
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_TRUE(host.CursorVisible());

  // The screen size set on the host is what the system metrics report.
  host.SetScreen(800, 600, TPixelLayout{});
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
}

TEST_F(WindowSystem, TopmostWindowsStayAbove) {
  HWND normal = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr);
  HWND topmost = CreateWindowExA(WS_EX_TOPMOST, "Form", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr);
  HWND later = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr);
  // Listed bottom to top: topmost windows come after all normal ones, even though `topmost` was
  // created before `later`.
  EXPECT_EQ(GetTopLevelWindows(), (std::vector<HWND>{normal, later, topmost}));
  // Making `later` topmost sets WS_EX_TOPMOST in its extended style and moves it to the end of the
  // list.
  SetWindowPos(later, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(GetWindowLongA(later, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetTopLevelWindows().back(), later);
}

TEST_F(WindowSystem, ControlsReportEditsAndClicksToTheirParent) {
  TMessageLog log;
  HWND form = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, log.Proc());
  // The HMENU argument of a child is its control ID, which its parent receives in the low word of
  // WM_COMMAND's wParam.
  HWND edit = CreateWindowExA(0, "EDIT", "匿名", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, form,
                              reinterpret_cast<HMENU>(7), nullptr);
  HWND button = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE, 0, 30, 80, 20, form,
                                reinterpret_cast<HMENU>(8), nullptr);
  TPixelView view;
  EXPECT_FALSE(GetWindowPixels(edit, view)) << "standard controls have no pixels of their own";
  // The host stands in for the user typing and clicking; the peek below lets those events run.
  host.EditText(edit, "たろう");
  host.ClickButton(button);
  MSG m;
  PeekMessageA(m, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(GetWindowTextA(edit), "たろう");
  std::vector<std::pair<WORD, WORD>> commands;
  for (auto& e : log.entries)
    if (e.message == WM_COMMAND) commands.emplace_back(LOWORD(e.wParam), HIWORD(e.wParam));
  // Control ID in the low word and notification code in the high word, in the order the events
  // happened.
  EXPECT_EQ(commands, (std::vector<std::pair<WORD, WORD>>{{7, EN_CHANGE}, {8, BN_CLICKED}}));
  // EM_SETREADONLY sets ES_READONLY in the edit's style.
  SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
  EXPECT_TRUE(GetWindowLongA(edit, GWL_STYLE) & ES_READONLY);
  char buffer[4];
  // With a 4-byte buffer, 3 bytes are copied and the last byte is left for the terminator. The
  // return value counts only the copied bytes.
  EXPECT_EQ(SendMessageA(edit, WM_GETTEXT, sizeof(buffer), reinterpret_cast<LPARAM>(buffer)), 3);
  EXPECT_STREQ(buffer, "\xE3\x81\x9F") << "cut to the buffer";
}

}  // namespace

namespace {

TEST_F(WindowSystem, FocusingAChildOfAnInactiveWindowActivatesIt) {
  TMessageLog log;
  HWND a = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, log.Proc());
  HWND b = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, log.Proc());
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, a, nullptr, log.Proc());
  // b was created last, so it holds the focus.
  ASSERT_EQ(GetFocus(), b);
  log.Clear();
  // SetFocus returns the window that had the focus before.
  EXPECT_EQ(SetFocus(edit), b);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), edit);
  // Each window loses the focus once and gains it once.
  std::vector<std::pair<HWND, UINT>> focus;
  for (auto& e : log.entries)
    if (e.message == WM_SETFOCUS || e.message == WM_KILLFOCUS) focus.emplace_back(e.hwnd, e.message);
  // b loses the focus, a gets it when it is activated, and a then hands it to its edit.
  EXPECT_EQ(focus, (std::vector<std::pair<HWND, UINT>>{
                       {b, WM_KILLFOCUS}, {a, WM_SETFOCUS}, {a, WM_KILLFOCUS}, {edit, WM_SETFOCUS}}));
}

}  // namespace

namespace {

TEST_F(WindowSystem, MouseClicksReachTheWindowUnderThem) {
  TMessageLog log;
  HWND w = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, log.Proc());
  log.Clear();
  // A click at (12, 34) gives a move, a button down and a button up.
  host.Click(w, 12, 34);
  MSG m;
  while (PeekMessageA(m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(m);
  std::vector<UINT> mouse = log.Only({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP});
  EXPECT_EQ(mouse, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  const auto down = std::find_if(log.entries.begin(), log.entries.end(),
                                 [](auto& e) { return e.message == WM_LBUTTONDOWN; });
  // The button flag is in wParam; x and y are in the low and high words of lParam.
  EXPECT_EQ(down->wParam, MK_LBUTTON);
  EXPECT_EQ(LOWORD(down->lParam), 12);
  EXPECT_EQ(HIWORD(down->lParam), 34);
  // After the button-up, the left button no longer reads as down.
  EXPECT_FALSE(GetKeyState(VK_LBUTTON) < 0);
}

}  // namespace

namespace {

TEST_F(WindowSystem, OwnedWindowsGoFirstAndActivationReturnsToTheOwner) {
  TMessageLog log;
  HWND owner = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, log.Proc());
  // Passing `owner` without WS_CHILD makes `dialog` a top-level window owned by `owner`, not its
  // child.
  HWND dialog = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 10, 10, owner, nullptr, log.Proc());
  HWND other = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, log.Proc());
  SetActiveWindow(dialog);
  DestroyWindow(dialog);
  EXPECT_EQ(GetActiveWindow(), owner) << "not the topmost other window";

  dialog = CreateWindowExA(0, "Form", "", WS_VISIBLE, 0, 0, 10, 10, owner, nullptr, log.Proc());
  log.Clear();
  // Owned windows are destroyed before their owner, the reverse of the parent-before-child order
  // for WM_DESTROY.
  DestroyWindow(owner);
  std::vector<HWND> destroyed;
  for (auto& e : log.entries)
    if (e.message == WM_DESTROY) destroyed.push_back(e.hwnd);
  EXPECT_EQ(destroyed, (std::vector<HWND>{dialog, owner}));
  // With the owner gone, activation falls to the remaining window.
  EXPECT_EQ(GetActiveWindow(), other);
}

}  // namespace
