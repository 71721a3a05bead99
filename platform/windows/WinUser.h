#pragma once
// The window system: windows with a class, styles, bounds, caption and a replaceable
// window procedure; messages sent, posted, queued and dispatched; menus; keyboard
// state; message boxes. The host turns its native events into these messages.
#include <array>
#include <functional>
#include <string>

#include <vantir/platform/base/WinTypes.h>

struct HWND__;
using HWND = HWND__*;
struct HMENU__;
using HMENU = HMENU__*;
struct HDC__;
using HDC = HDC__*;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;

using TWndProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_SETFONT = 0x0030;  // wParam: HFONT
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTECHANGED = 0x0311;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Mouse messages: wParam the buttons down (MK_), lParam the client position
// (MAKELPARAM(x, y)).
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr BYTE VK_RBUTTON = 0x02;

// WM_SIZE wParam.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;

// Edit control messages and notifications (WM_COMMAND's high word of wParam).
constexpr UINT EM_GETSEL = 0x00B0;        // start in the low word, end in the high word
constexpr UINT EM_SETSEL = 0x00B1;        // characters start to end; end -1: to the end
// The longest text, in bytes of its code page 932 form as the narrow edits count it;
// 0: no limit.
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD BN_CLICKED = 0;

constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(lo) | (static_cast<WPARAM>(hi) << 16); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16)); }

// WM_ACTIVATE wParam.
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

// WM_SYSCOMMAND wParam.
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_KEYMENU = 0xF100;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_TABSTOP = 0x00010000;

// Extended styles.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// Edit control styles (class "EDIT").
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_OEMCONVERT = 0x0400;  // shows what code page 932 keeps: '?' for what it lacks
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
// Button styles (class "BUTTON").
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;

// GetWindowLong / SetWindowLong.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_ID = -12;

// ShowWindow.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// WINDOWPOS flags; WM_WINDOWPOSCHANGED's lParam points at a WINDOWPOS.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
struct WINDOWPOS {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  int x = 0, y = 0, cx = 0, cy = 0;
  UINT flags = 0;
};
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

// PeekMessage.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Virtual keys.
constexpr BYTE VK_LBUTTON = 0x01;
constexpr BYTE VK_BACK = 0x08;
constexpr BYTE VK_TAB = 0x09;
constexpr BYTE VK_RETURN = 0x0D;
constexpr BYTE VK_SHIFT = 0x10;
constexpr BYTE VK_CONTROL = 0x11;
constexpr BYTE VK_MENU = 0x12;
constexpr BYTE VK_PAUSE = 0x13;
constexpr BYTE VK_ESCAPE = 0x1B;
constexpr BYTE VK_SPACE = 0x20;
constexpr BYTE VK_PRIOR = 0x21;
constexpr BYTE VK_NEXT = 0x22;
constexpr BYTE VK_END = 0x23;
constexpr BYTE VK_HOME = 0x24;
constexpr BYTE VK_LEFT = 0x25;
constexpr BYTE VK_UP = 0x26;
constexpr BYTE VK_RIGHT = 0x27;
constexpr BYTE VK_DOWN = 0x28;
constexpr BYTE VK_INSERT = 0x2D;
constexpr BYTE VK_DELETE = 0x2E;
constexpr BYTE VK_NUMPAD0 = 0x60;
constexpr BYTE VK_F1 = 0x70;
constexpr BYTE VK_F2 = 0x71;
constexpr BYTE VK_F3 = 0x72;
constexpr BYTE VK_F4 = 0x73;
constexpr BYTE VK_F5 = 0x74;
constexpr BYTE VK_F10 = 0x79;
constexpr BYTE VK_F11 = 0x7A;
constexpr BYTE VK_F12 = 0x7B;
// '0'-'9' and 'A'-'Z' are their ASCII codes.

// Menus.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;

// MessageBox.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// GetSystemMetrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;

// WM_CREATE's lParam points at one.
struct CREATESTRUCTA {
  void* lpCreateParams = nullptr;
  HMENU hMenu = nullptr;
  HWND hwndParent = nullptr;
  int cy = 0, cx = 0, y = 0, x = 0;
  LONG style = 0;
  const char* lpszName = nullptr;
  const char* lpszClass = nullptr;
  DWORD dwExStyle = 0;
};

// Windows. className "EDIT", "BUTTON" and "STATIC" are the standard controls (the
// desktop host shows them as native widgets); any other class is a plain window whose
// client pixels the program paints (a buffer in the screen's format, see
// platform/windows/Screen.h). The procedure receives WM_CREATE (returning -1 fails the
// creation), then WM_SIZE and WM_MOVE, before this returns; a WS_VISIBLE top-level
// window is then shown and activated as by ShowWindow(SW_SHOW).
//
// The platform's windows have no frame of their own: the window rectangle is the client
// area (a desktop host draws its native frame and menu bar around it). A window without
// WS_CHILD is top-level; its parent, if given, is its owner (it stays above it, and goes
// with it). For WS_CHILD windows menu is the control id.
HWND CreateWindowExA(DWORD exStyle, const std::string& className, const std::string& caption,
                     DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                     TWndProc proc);
// Hides the window (activation moves on), destroys the windows it owns, sends
// WM_DESTROY to the window and then its children (parents first), then frees them,
// their queued messages and the window's menu.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Replaces the window procedure; returns the previous one.
TWndProc SetWindowProc(HWND hwnd, TWndProc proc);
TWndProc GetWindowProc(HWND hwnd);
// The platform's own handling: WM_SYSCOMMAND (low four bits ignored) SC_MINIMIZE
// minimises, SC_RESTORE restores, SC_CLOSE sends WM_CLOSE, SC_KEYMENU gives the menu
// bar the keys (WM_SYSKEYDOWN of F10 and WM_SYSKEYUP of Alt alone send it to the
// top-level window); WM_CLOSE destroys;
// WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH the caption; WM_SETFONT / WM_GETFONT;
// EM_SETREADONLY / EM_LIMITTEXT / EM_GETLIMITTEXT for edits; WM_PAINT validates;
// WM_ACTIVATE focuses the window; WM_WINDOWPOSCHANGED sends WM_MOVE / WM_SIZE.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
std::string GetClassNameA(HWND hwnd);
HWND GetParent(HWND hwnd);
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);  // returns the previous value
BOOL SetWindowTextA(HWND hwnd, const std::string& text);
std::string GetWindowTextA(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
// Outer bounds in screen (top level) or parent client (child) coordinates.
BOOL GetWindowRect(HWND hwnd, RECT& rect);
BOOL GetClientRect(HWND hwnd, RECT& rect);
BOOL ClientToScreen(HWND hwnd, POINT& point);
BOOL ScreenToClient(HWND hwnd, POINT& point);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// A top-level window covering the whole screen (what an exclusive full-screen display
// does to its window): it loses its caption and frame (WS_POPUP), goes above the other
// windows (WS_EX_TOPMOST), takes the screen's bounds, and the host shows it full
// screen without its menu bar (GetMenu still answers). Leaving gives back the styles,
// z-order band and bounds it had. The program hears both as WM_WINDOWPOSCHANGED.
// (The software DirectDraw minimises such a window while another program has the
// foreground, unless DDSCL_NOWINDOWCHANGES, and restores it when the program returns.)
// FALSE for children and dead windows.
BOOL SetWindowFullScreen(HWND hwnd, BOOL fullScreen);
BOOL IsWindowFullScreen(HWND hwnd);
// Activation: while the program has the foreground one of its top-level windows is
// active (GetForegroundWindow is nullptr while another program has it). When activation
// moves, the window losing it gets WM_ACTIVATE (WA_INACTIVE, lParam the new one); if
// the program loses the foreground, every top-level window then gets WM_ACTIVATEAPP
// FALSE; if it gains it, every top-level window gets WM_ACTIVATEAPP TRUE first; then the
// new window gets WM_ACTIVATE (WA_ACTIVE, lParam the old one), whose default handling
// focuses it. Showing a top-level window activates it; hiding, minimising or destroying
// the active one passes activation to its owner or the topmost other visible window,
// else away from the program.
HWND SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// rect nullptr: the whole client area; hwnd nullptr: every window.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
int GetSystemMetrics(int index);

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  RECT rcPaint;
};
HDC BeginPaint(HWND hwnd, PAINTSTRUCT& paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT& paint);

// Messages. SendMessage calls the procedure at once; PostMessage queues (hwnd nullptr:
// a message for the thread, dispatched to no window).
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Lets the host turn pending native events into messages, then takes one from the
// queue: posted and input messages in order, then WM_QUIT, then WM_PAINT for a visible
// window with an invalid area. Never blocks.
BOOL PeekMessageA(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
// Blocks until a message is there; FALSE for WM_QUIT.
BOOL GetMessageA(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Blocks until a message or native event is there or timeoutMs passed (0xFFFFFFFF:
// no limit); TRUE when something arrived.
BOOL WaitMessageTimeout(DWORD timeoutMs);
// Posts WM_CHAR for WM_KEYDOWN of a key that types a character.
BOOL TranslateMessage(const MSG& msg);
LRESULT DispatchMessageA(const MSG& msg);

// Menus: the desktop host shows a window's menu as its menu bar; choosing an item
// sends WM_COMMAND with the item's id to the window.
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL AppendMenuA(HMENU menu, UINT flags, uintptr_t idOrSubmenu, const std::string& text);
BOOL DestroyMenu(HMENU menu);
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags);
BOOL CheckMenuItem(HMENU menu, UINT id, UINT flags);
// flags MF_BYCOMMAND (item: an id, searched through submenus) or MF_BYPOSITION.
BOOL ModifyMenuA(HMENU menu, UINT item, UINT flags, uintptr_t idOrSubmenu, const std::string& text);
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);  // destroys a submenu it held
BOOL IsMenu(HMENU menu);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // 0xFFFFFFFF for a submenu or nothing
HMENU GetSubMenu(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // MF_ flags; 0xFFFFFFFF: no item
std::string GetMenuStringA(HMENU menu, UINT item, UINT flags);

// Keyboard: 256 bytes by virtual-key code, bit 7 while the key is down.
BOOL GetKeyboardState(std::array<BYTE, 256>& state);
int16_t GetKeyState(int virtualKey);
int16_t GetAsyncKeyState(int virtualKey);

// Cursor: a negative count hides it over the program's windows. Returns the new count.
int ShowCursor(BOOL show);

// Cursor shapes. A window shows its own cursor while the pointer is over its client
// area (the arrow until set; nullptr: no cursor there), set with SetWindowCursor.
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_HAND = 32649;
// The shared cursor of a standard shape (instance is ignored); nullptr for unknown ids.
HCURSOR LoadCursorA(void* instance, int id);
// The id a shared cursor stands for (0 for nullptr).
int CursorId(HCURSOR cursor);
HCURSOR SetWindowCursor(HWND hwnd, HCURSOR cursor);  // the previous one
HCURSOR GetWindowCursor(HWND hwnd);

// A modal message box; the answer (IDOK, IDCANCEL, ...).
int MessageBoxA(HWND hwnd, const std::string& text, const std::string& caption, UINT type);
