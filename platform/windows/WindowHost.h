#pragma once
// What hosts call to turn native events into the window system's messages, and to
// read what they show. User-interface thread only.
#include <string>

#include <vantir/platform/pixels/PixelView.h>
#include <vantir/platform/windows/WinUser.h>

// A key went down or up in the native window (or one of its children). The keyboard
// state (GetKeyboardState and the scan-code state of platform/windows/Keyboard.h) changes at
// once; WM_KEYDOWN / WM_KEYUP (WM_SYSKEYDOWN / WM_SYSKEYUP with Alt or F10) is posted
// to the focus window, or to window when the focus lies elsewhere. scanCode is the
// set-1 code; extended keys (arrows, Insert, Delete, Home, End, Page Up/Down, right
// Ctrl/Alt, keypad Enter and /) pass extended = true.
void HostKeyEvent(HWND window, BYTE virtualKey, BYTE scanCode, bool extended, bool down);
// Only the key state changes, with no message: a key that went down in one window and
// is still followed after another took the keyboard.
void HostKeyState(BYTE virtualKey, BYTE scanCode, bool extended, bool down);
// The mouse moved over a window, or a button (message WM_LBUTTONDOWN, WM_LBUTTONUP,
// WM_RBUTTONDOWN, WM_RBUTTONUP; WM_MOUSEMOVE for a move) changed there; x, y in its
// client area. The button state (VK_LBUTTON, VK_RBUTTON) changes at once and the
// message is posted to the window.
void HostMouseEvent(HWND window, UINT message, int x, int y);
// All keys up (the program lost the keyboard without seeing the releases).
void HostReleaseAllKeys();

// The user activated window (clicked it, switched to it); nullptr: another program
// took the foreground. Sends WM_ACTIVATE / WM_ACTIVATEAPP as activation moves.
void HostActivate(HWND window);
// The user asked to close the window: WM_CLOSE is sent.
void HostClose(HWND window);
// The window manager minimised (true) or restored (false) the window: the program
// hears it as WM_SYSCOMMAND SC_MINIMIZE / SC_RESTORE, and the window's state follows.
void HostMinimized(HWND window, bool minimized);
// The user moved or resized a top-level window (client area in screen coordinates).
void HostMoved(HWND window, const RECT& client);
// Native contents got lost or exposed: the area is repainted through WM_PAINT.
void HostExposed(HWND window, const RECT& client);

// Menus: the item with this id of the window's menu was chosen (WM_COMMAND is posted),
// or a menu of it is about to open (WM_INITMENU / WM_INITMENUPOPUP are sent).
void HostMenuCommand(HWND window, UINT id);
void HostMenuOpening(HWND window, HMENU menu);
// A menu of the window's bar opened (true: WM_ENTERMENULOOP is sent) or the last one
// closed (false: WM_EXITMENULOOP). Saying the same twice sends nothing.
void HostMenuLoop(HWND window, bool open);

// Standard controls: the user edited an "EDIT" (its text becomes the window text and
// the parent gets WM_COMMAND EN_CHANGE) or clicked a "BUTTON" (WM_COMMAND BN_CLICKED).
void HostControlTextChanged(HWND control, const std::string& text);
void HostButtonClicked(HWND control);
// The colours a standard control asks its parent for (WM_CTLCOLOREDIT /
// WM_CTLCOLORSTATIC / WM_CTLCOLORBTN): text and background.
void GetControlColors(HWND control, COLORREF& text, COLORREF& background);

// The client pixels of a window that is not a standard control (false otherwise). The
// view stays valid until the window is resized or destroyed.
bool GetWindowPixels(HWND window, TPixelView& view);
// Top-level windows from bottom to top of the z-order, and the children of a window.
std::vector<HWND> GetTopLevelWindows();
std::vector<HWND> GetChildWindows(HWND window);
// What a window or a menu item shows: its text in the current language
// (platform/base/TextCatalogue.h); an edit's text as it is, being the user's.
std::string ShownWindowText(HWND window);
std::string ShownMenuString(HMENU menu, UINT position);
// Font of a window (WM_SETFONT), nullptr for the default.
HGDIOBJ GetWindowFont(HWND window);
