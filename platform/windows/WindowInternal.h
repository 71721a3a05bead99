#pragma once
// Inside the platform only: the objects behind HWND and HMENU, shared by the window
// system, the screen, GDI (window contexts) and the hosts.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vantir/platform/pixels/Pixels.h>
#include <vantir/platform/windows/WinUser.h>

struct HWND__ {
  std::string className;
  std::string caption;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG id = 0;
  HWND parent = nullptr;       // parent of a child, owner of a top-level window
  std::vector<HWND> children;  // bottom to top
  RECT rect;                   // child: in the parent's client; top-level: on the screen
  std::shared_ptr<TWndProc> proc;
  HMENU menu = nullptr;
  bool iconic = false;
  bool menuLoop = false;       // a menu of its bar is open (WM_ENTERMENULOOP was sent)
  bool destroying = false;
  bool standard = false;       // EDIT, BUTTON, STATIC
  RECT invalid;                // bounding box of the area to repaint
  bool erase = false;
  std::unique_ptr<TPixelBuffer> pixels;
  // Changes whenever the pixels change (WindowPainted) or are made anew, and is never
  // the same for two windows: what someone knows of the pixels holds while it stays.
  uint64_t paintStamp = 0;
  HGDIOBJ font = nullptr;
  int textLimit = 0;
  int selStart = 0, selEnd = 0;  // an edit's selection as the program last set it
  HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
  // Covering the screen (SetWindowFullScreen), with what it had before.
  bool fullScreen = false;
  DWORD normalStyle = 0;
  DWORD normalExStyle = 0;
  RECT normalRect;
};

struct HMENU__ {
  struct Item {
    UINT flags = 0;
    UINT id = 0;
    HMENU submenu = nullptr;
    std::string text;
  };
  bool popup = false;
  std::vector<Item> items;
};

namespace platform_internal {

// Shows every window's caption and menu again whenever the language changes; called
// as windows are made.
void FollowLanguage();

bool IsLiveWindow(HWND hwnd);
// The top-level windows, bottom to top, as the window system holds them.
const std::vector<HWND>& TopLevelWindows();
// Client rectangle of the window on the screen.
RECT ScreenClientRect(HWND hwnd);
// The window's buffer view (colour table of 8-bit screens included).
bool WindowView(HWND hwnd, TPixelView& view);
// The pixels of the window changed in rect (client coordinates).
void WindowPainted(HWND hwnd, const RECT& rect);
// The window's paint stamp (HWND__::paintStamp); 0 for no window.
uint64_t WindowPaintStamp(HWND hwnd);
// The screen's system palette as RGBQUAD, for 8-bit views.
const RGBQUAD* SystemColors();
// Window buffers follow a new screen format / palette.
void ScreenChanged();
// Told when the program gains (true) or loses (false) the foreground, once every
// window has heard WM_ACTIVATEAPP (what exclusive full-screen mode answers to).
void SetForegroundListener(std::function<void(bool)> listener);

}  // namespace platform_internal
