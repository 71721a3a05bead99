#pragma once
// The host for tests: a virtual clock that only moves when told to, native events a
// test scripts (keys, activation, closing, menus, minimising), answers for message
// boxes, and a screen whose size and format the test chooses. Window pixels are read
// with GetWindowPixels (platform/windows/WindowHost.h) or composed with GetScreenPixels.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <vantir/platform/windows/Host.h>
#include <vantir/platform/headless/HeadlessJoysticks.h>

class THeadlessAudio;

class THeadlessHost : public THost {
 public:
  THeadlessHost() = default;
  ~THeadlessHost() override { RetireHost(this); }
  THeadlessHost(const THeadlessHost&) = delete;
  THeadlessHost& operator=(const THeadlessHost&) = delete;
  uint32_t TickCount() override { return now_; }
  // Sleeping on a virtual clock moves it on, so waiting loops finish.
  void Sleep(uint32_t ms) override { now_ += ms; }
  void YieldUntilNextTick() override { now_ += 1; }

  void SetTime(uint32_t tick) { now_ = tick; }
  void Advance(uint32_t ms) { now_ += ms; }  // wraps modulo 2^32

  // Scripted native events: queued, and turned into messages by the next event
  // processing (PeekMessageA, WaitMessageTimeout, GetMessageA).
  void Post(std::function<void()> event) { events_.push_back(std::move(event)); }
  // A key by virtual key (the scan code taken from the usual keyboard when 0).
  void KeyDown(HWND window, BYTE virtualKey, BYTE scanCode = 0);
  void KeyUp(HWND window, BYTE virtualKey, BYTE scanCode = 0);
  void PressKey(HWND window, BYTE virtualKey, BYTE scanCode = 0);  // down, then up
  // A left click at (x, y) of the window's client area.
  void Click(HWND window, int x, int y);
  // The mouse as DirectInput reads it: movement by dx, dy (and the wheel), and
  // button 0 left, 1 right, 2 middle, 3 the fourth. No window message comes of these.
  void MoveMouse(int dx, int dy, int wheel = 0);
  void MouseButton(int button, bool down);
  void Activate(HWND window);  // nullptr: another program takes the foreground
  void Close(HWND window);
  void Minimize(HWND window, bool minimized = true);
  void ChooseMenuItem(HWND window, UINT id);
  void OpenMenu(HWND window, HMENU menu);
  // A menu of the window's bar opens (true) or the last one closes (false).
  void MenuLoop(HWND window, bool open);
  // The user typed into an "EDIT" (its whole new text) or clicked a "BUTTON".
  void EditText(HWND control, std::string text);
  void ClickButton(HWND control);
  // Runs when the program waits with no event pending (a modal loop waiting for the
  // user, say); it may post events. Without one, an unlimited wait is a test fault.
  std::function<void()> OnWait;

  bool ProcessEvents(uint32_t timeoutMs) override;

  // Scripted joysticks, attached while this host exists.
  THeadlessJoysticks Joysticks;

  // Message boxes: answers are taken in order; without one the first button answers.
  // Nobody reads a headless screen, so an error box's text goes to stderr as well. An
  // error box that repeats the one before it (its text, or that text with more below)
  // with no frame presented and no input between them, answered by nobody, means a
  // program that fails over and over with no way out: the process ends with status 1,
  // naming the error. So it does after kMaxErrorsWithoutProgress error boxes of any
  // texts (errors that take turns, or count) with no progress between them. The first
  // kMaxRecordedBoxes boxes are recorded.
  static constexpr size_t kMaxErrorsWithoutProgress = 50;
  static constexpr size_t kMaxRecordedBoxes = 1000;
  struct TMessageBoxRecord {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
  };
  void AnswerMessageBox(int answer) { answers_.push_back(answer); }
  int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                 UINT type) override;
  const std::vector<TMessageBoxRecord>& MessageBoxes() const { return boxes_; }

  void SetCursorVisible(bool visible) override { cursorVisible_ = visible; }
  bool CursorVisible() const { return cursorVisible_; }

  // The screen; choose it before making windows (their buffers take its format).
  void SetScreen(int width, int height, TPixelLayout format);
  TPixelLayout ScreenFormat() override { return format_; }
  int ScreenWidth() override { return width_; }
  int ScreenHeight() override { return height_; }

  // How often each window's pixels were presented.
  int PresentCount(HWND window) const;
  void PresentWindow(HWND window, const RECT&) override {
    ++presents_[window];
    ++progress_;
  }
  void DestroyNativeWindow(HWND window) override;

  // Sound: an output of the given format, or none at all (DirectSound then has no
  // driver). Choose before DirectSound opens it.
  void SetAudio(bool available, int rate = 48000, int channels = 2);
  std::unique_ptr<TAudioOutput> OpenAudioOutput(dsound::TSoundMixer& mixer) override;
  // The next frames of the mix (frames * channels samples); empty while no output is
  // open.
  std::vector<int16_t> RenderAudio(int frames);
  bool AudioOpen() const { return audio_ != nullptr; }

 private:
  bool audioAvailable_ = true;
  int audioRate_ = 48000;
  int audioChannels_ = 2;
  THeadlessAudio* audio_ = nullptr;
  uint32_t now_ = 0;
  std::deque<std::function<void()>> events_;
  std::deque<int> answers_;
  std::vector<TMessageBoxRecord> boxes_;
  uint64_t progress_ = 0;  // frames presented and input taken, for the error boxes
  size_t errorsShown_ = 0;  // since the last progress
  uint64_t progressAtError_ = 0;
  std::string lastError_;
  bool cursorVisible_ = true;
  TPixelLayout format_;
  int width_ = 1280;
  int height_ = 1024;
  std::map<HWND, int> presents_;
};
