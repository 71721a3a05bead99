#pragma once
// The desktop host: a Qt top-level window per top-level platform window (its menu as
// a native menu bar), "EDIT", "BUTTON" and "STATIC" children as Qt widgets, any other
// window showing its client pixels 1:1 (whole-factor scaled on high-DPI screens); Qt's
// keys, activation, minimising and closing turned into the platform's messages; Qt
// message boxes; the real clock. A window covering the screen (SetWindowFullScreen) is
// shown full screen, frameless, on top and without its menu bar; the program looking
// inactive while such a switch hides and shows the window is judged only once the
// switch has settled (about a second). No Qt header here, so that the program's
// start-up can include it.
//
// Positions are the platform's: a window is placed where the program puts it (kept
// inside the screen's available area), and moving it on the desktop does not change
// the program's coordinates.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <vantir/platform/windows/Host.h>

class TQtHost : public THost {
 public:
  // Makes the Qt application unless one exists. fitWidth and fitHeight, when given,
  // are the client area of the program's main window: the scale factor is chosen so
  // that it fits the screen's available area with its menu bar and title bar (the
  // toolkit's own factor when it fits, else the largest whole factor that does, and
  // below 1 only when even 1 does not fit).
  TQtHost(int& argc, char** argv, int fitWidth = 0, int fitHeight = 0);
  ~TQtHost() override;
  TQtHost(const TQtHost&) = delete;
  TQtHost& operator=(const TQtHost&) = delete;

  uint32_t TickCount() override;
  void Sleep(uint32_t ms) override;
  void YieldUntilNextTick() override;
  bool ProcessEvents(uint32_t timeoutMs) override;

  void CreateNativeWindow(HWND window) override;
  void DestroyNativeWindow(HWND window) override;
  void NativeWindowChanged(HWND window, TNativeChange change) override;
  void ActivateNativeWindow(HWND window) override;
  void FocusNativeWindow(HWND window) override;
  void EnterMenuBar(HWND window) override;
  void PresentWindow(HWND window, const RECT& rect) override;
  std::unique_ptr<TPixelMemory> WindowPixelMemory(HWND window, size_t bytes) override;
  void BeforeWindowPixels(HWND window) override;

  int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                 UINT type) override;
  void SetCursorVisible(bool visible) override;

  // The default audio device through SDL (platform/sdl/SdlAudio.h).
  std::unique_ptr<TAudioOutput> OpenAudioOutput(dsound::TSoundMixer& mixer) override;

  TPixelLayout ScreenFormat() override;
  // Bits per pixel of the primary screen as the X server keeps it (0 when unknown).
  int ScreenDepth() const;
  int ScreenWidth() override;
  int ScreenHeight() override;

  // The icon of the program's windows (title bar, task switcher): the same picture as
  // PNG images of several sizes, from which the desktop takes the size it shows.
  // False, and the icon unchanged, when an image cannot be read.
  bool SetWindowIcon(const std::vector<std::string_view>& pngImages);

  // The QWidget of a window (the top-level Qt window for top-level windows), for tests.
  void* NativeWidget(HWND window) const;
  // The widget showing the window's client area.
  void* ClientWidget(HWND window) const;

  struct TImpl;

 private:
  std::unique_ptr<TImpl> impl_;
};
