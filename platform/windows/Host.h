#pragma once
// The host gives the platform its machine: the clock; the native side of windows
// (a native window per platform window, presenting its pixels, menus, message boxes,
// the cursor); the screen's format; and native events, which it turns into messages
// through the calls of platform/windows/WindowHost.h. The real program installs the desktop
// host; tests and --headless use the headless host, whose clock is virtual.
//
// The platform keeps every window's state (platform/windows/WinUser.h); a host mirrors it and
// reads what it needs through the window calls (GetWindowTextA, GetWindowRect,
// GetMenu, GetWindowPixels, ...). Every call comes on the user-interface thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <vantir/platform/pixels/PixelView.h>
#include <vantir/platform/pixels/Pixels.h>
#include <vantir/platform/windows/WinUser.h>

class TAudioOutput;
namespace dsound {
class TSoundMixer;
}

// What changed on a platform window, for THost::NativeWindowChanged.
enum class TNativeChange {
  Visibility,  // shown, hidden, minimised or restored (IsWindowVisible, IsIconic)
  Caption,     // GetWindowTextA
  Bounds,      // GetWindowRect / GetClientRect
  Style,       // styles, extended styles (WS_EX_TOPMOST), enabled state, z-order
  Menu,        // GetMenu, or an item of its menu tree
  Font,        // WM_GETFONT of a standard control
  Cursor,      // GetWindowCursor
  FullScreen,  // IsWindowFullScreen: show it frameless over the whole screen, or normal
  Selection,   // an edit's selection (EM_GETSEL)
};

class THost {
 public:
  virtual ~THost() = default;

  // Milliseconds since an arbitrary start; wraps at 2^32.
  virtual uint32_t TickCount() = 0;
  // Gives up the processor for about ms milliseconds (0: just yield).
  virtual void Sleep(uint32_t ms) = 0;
  // Gives up the processor until the tick counter has moved on, or briefly.
  virtual void YieldUntilNextTick() = 0;
  // Returns at the start of the screen's next vertical blank. By default the screen
  // refreshes 60 times a second on this host's clock (the first millisecond of each
  // refresh); a host that knows its display's refresh waits for that instead.
  virtual void WaitForVerticalBlank();

  // Turns pending native events into messages. When none is pending, waits up to
  // timeoutMs (0: not at all; 0xFFFFFFFF: without limit) for one. True when any native
  // event was processed. Must not burn the processor while waiting.
  virtual bool ProcessEvents(uint32_t timeoutMs) {
    if (timeoutMs != 0) Sleep(timeoutMs == 0xFFFFFFFFu ? 10 : timeoutMs);
    return false;
  }

  // The native side of a window: made after the platform window exists (its parent's
  // native window exists already), destroyed children first.
  virtual void CreateNativeWindow(HWND) {}
  virtual void DestroyNativeWindow(HWND) {}
  virtual void NativeWindowChanged(HWND, TNativeChange) {}
  // The program activated or focused the window; bring it forward / give it the keys.
  virtual void ActivateNativeWindow(HWND) {}
  virtual void FocusNativeWindow(HWND) {}
  // F10, or Alt pressed and released alone, in a window with a menu bar: the bar takes
  // the keys, its first menu open (arrows move, Enter chooses, Esc leaves).
  virtual void EnterMenuBar(HWND) {}
  // Client pixels inside rect (client coordinates) changed: show them.
  virtual void PresentWindow(HWND, const RECT&) {}
  // Memory for a window's client pixels (a host may show them from where they are,
  // without a copy of its own); nullptr: the heap's.
  virtual std::unique_ptr<TPixelMemory> WindowPixelMemory(HWND, size_t /*bytes*/) { return nullptr; }
  // The window's client pixels are about to be read or changed (GetWindowPixels, its
  // device contexts). A host whose display reads them in place waits here until it
  // has done so with what it was last shown.
  virtual void BeforeWindowPixels(HWND) {}

  // A modal message box; returns IDOK, IDCANCEL, IDYES or IDNO.
  virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                         UINT type);
  // The cursor shows over the program's windows or not (ShowCursor's count).
  virtual void SetCursorVisible(bool) {}

  // The screen's pixels (8 bits index the system palette).
  virtual TPixelLayout ScreenFormat() { return TPixelLayout{}; }
  virtual int ScreenWidth() { return 1280; }
  virtual int ScreenHeight() { return 1024; }
  // 8-bit screens: the system palette changed (platform/windows/Screen.h).
  virtual void ScreenPaletteChanged() {}

  // The sound output, pulling from mixer (platform/dsound/AudioOutput.h); nullptr
  // when the machine has none, and DirectSound then has no driver.
  virtual std::unique_ptr<TAudioOutput> OpenAudioOutput(dsound::TSoundMixer& mixer);
};

// The installed host. Until one is installed, a process-wide headless host serves.
THost& Host();
// Installs a host (not owned); nullptr returns to the default headless host.
void SetHost(THost* host);
// What runs on the installed host before it goes (the application sets it, to free
// itself and its windows while the host still serves); empty: nothing.
void SetHostRetiring(std::function<void()> retiring);
// Called by a host's destructor before it tears anything down: when it is the
// installed host, runs what SetHostRetiring set (once) and uninstalls it.
void RetireHost(THost* host);
