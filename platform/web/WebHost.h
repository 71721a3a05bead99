#pragma once
// The browser's host: the page is the desktop. A top-level platform window is a box
// on the page with its caption, an HTML menu bar built from its menus and its client
// area; a window that shows client pixels is a <canvas>, the standard controls
// ("EDIT", "BUTTON", "STATIC") are HTML elements; message boxes are an HTML <dialog>.
// Keys map through the platform's key table (platform/windows/KeyTable.h); the clock
// is the page's monotonic clock; sound goes to Web Audio; pads come from the Gamepad
// API. No Emscripten header here, so that the program's start-up can include it.
//
// The program's message loop keeps its shape: where the desktop waits for events,
// this host suspends the program (Asyncify) and the page returns to the browser until
// an event or the wait's end resumes it. Native events are queued on the page and
// turned into messages only while the program asks for them (ProcessEvents), never
// in the middle of its work.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <vantir/platform/windows/Host.h>

class TWebHost : public THost {
 public:
  TWebHost();
  ~TWebHost() override;
  TWebHost(const TWebHost&) = delete;
  TWebHost& operator=(const TWebHost&) = delete;

  uint32_t TickCount() override;
  void Sleep(uint32_t ms) override;
  void YieldUntilNextTick() override;
  // The browser's own display frame, not a grid of the clock: a frame waited for here
  // is shown in the frame that follows, one each.
  void WaitForVerticalBlank() override;
  bool ProcessEvents(uint32_t timeoutMs) override;

  void CreateNativeWindow(HWND window) override;
  void DestroyNativeWindow(HWND window) override;
  void NativeWindowChanged(HWND window, TNativeChange change) override;
  void ActivateNativeWindow(HWND window) override;
  void FocusNativeWindow(HWND window) override;
  void PresentWindow(HWND window, const RECT& rect) override;

  int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                 UINT type) override;
  void SetCursorVisible(bool visible) override;

  std::unique_ptr<TAudioOutput> OpenAudioOutput(dsound::TSoundMixer& mixer) override;

  TPixelLayout ScreenFormat() override { return TPixelLayout{}; }
  int ScreenWidth() override;
  int ScreenHeight() override;

  // A touch on window's left or right half holds leftKey or rightKey down, as long as
  // it stays there (a phone has no arrow keys); a tap on it (a finger put down and
  // lifted soon, without moving) calls tapped.
  void SteerByTouch(HWND window, BYTE leftKey, BYTE rightKey, std::function<void()> tapped = {});
  // The page is shown on a touch screen (a tap is a way in, say).
  bool TouchScreen() const;
  // The key vk pressed and let go, as the page's keyboard would, to the window that
  // takes the keys.
  void PressKey(BYTE vk);

  // The program has ended (status as main returns it): the page says so, with the
  // message when there is more to say (what was wrong with its arguments, the help).
  void ProgramEnded(int status, const std::string& message = {});
  // A word for the player, shown above the game until it is closed.
  void Notice(const std::string& text);

  struct TImpl;

 private:
  std::unique_ptr<TImpl> impl_;
};

// The page's files: mounts the browser's storage (IndexedDB) at directory, loads what
// it holds and makes it the current directory. A file synced with fsync (as saves do)
// is written through to the storage before the call returns, and fsync fails (EIO)
// when the storage refuses it. False when the browser gives no storage (the directory
// is then only in memory) or it could not be read.
bool MountBrowserStorage(const char* directory);
// The storage is shared by the page's tabs: a tab that reads, changes and saves a
// file does so holding this lock (a Web Lock), which also loads what the storage
// holds now, saved by the other tabs. False when the storage could not be read.
bool LockBrowserStorage();
void UnlockBrowserStorage();
