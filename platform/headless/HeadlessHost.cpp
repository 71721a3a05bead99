/*
 * Turns a test's scripted input into closures that the next ProcessEvents runs, answers and
 * records message boxes, and counts presented frames. Each scripted method only queues through
 * Post; the Host* call inside runs when the program processes events. progress_ counts presents,
 * processed batches and scripted answers, and MessageBox uses it to end the process when
 * unanswered error boxes keep coming with none of these between them.
 */
#include <vantir/platform/headless/HeadlessHost.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <vantir/platform/windows/Keyboard.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/windows/WindowInternal.h>
#include <vantir/platform/dinput/Mouse.h>

void THeadlessHost::KeyDown(HWND window, BYTE vk, BYTE scan) {
  Post([window, vk, scan] {
    bool extended = false;
    // A zero scan code is looked up from the virtual key at processing time, which also reports
    // whether the key is extended; a given scan code is sent as not extended.
    const BYTE code = scan ? scan : ScanCodeOfVirtualKey(vk, extended);
    HostKeyEvent(window, vk, code, extended, true);
  });
}

void THeadlessHost::KeyUp(HWND window, BYTE vk, BYTE scan) {
  Post([window, vk, scan] {
    bool extended = false;
    const BYTE code = scan ? scan : ScanCodeOfVirtualKey(vk, extended);
    HostKeyEvent(window, vk, code, extended, false);
  });
}

void THeadlessHost::PressKey(HWND window, BYTE vk, BYTE scan) {
  // Both closures are queued, so one ProcessEvents delivers the down and then the up, in that
  // order.
  KeyDown(window, vk, scan);
  KeyUp(window, vk, scan);
}

void THeadlessHost::Click(HWND window, int x, int y) {
  Post([window, x, y] {
    // The move comes first, so the window sees the pointer at (x, y) before the button goes down.
    HostMouseEvent(window, WM_MOUSEMOVE, x, y);
    HostMouseEvent(window, WM_LBUTTONDOWN, x, y);
    HostMouseEvent(window, WM_LBUTTONUP, x, y);
  });
}

void THeadlessHost::MoveMouse(int dx, int dy, int wheel) {
  Post([dx, dy, wheel] { HostMouseMotion(dx, dy, wheel); });
}

void THeadlessHost::MouseButton(int button, bool down) {
  Post([button, down] { HostMouseButton(button, down); });
}

void THeadlessHost::Activate(HWND window) {
  Post([window] { HostActivate(window); });
}

void THeadlessHost::Close(HWND window) {
  Post([window] { HostClose(window); });
}

void THeadlessHost::Minimize(HWND window, bool minimized) {
  Post([window, minimized] { HostMinimized(window, minimized); });
}

void THeadlessHost::ChooseMenuItem(HWND window, UINT id) {
  Post([window, id] { HostMenuCommand(window, id); });
}

void THeadlessHost::OpenMenu(HWND window, HMENU menu) {
  Post([window, menu] { HostMenuOpening(window, menu); });
}

void THeadlessHost::EditText(HWND control, std::string text) {
  Post([control, text = std::move(text)] { HostControlTextChanged(control, text); });
}

void THeadlessHost::ClickButton(HWND control) {
  Post([control] { HostButtonClicked(control); });
}

void THeadlessHost::MenuLoop(HWND window, bool open) {
  Post([window, open] { HostMenuLoop(window, open); });
}

bool THeadlessHost::ProcessEvents(uint32_t timeoutMs) {
  // OnWait gets one chance to post events before an empty queue is judged; a zero timeout is a
  // poll and never calls it.
  if (events_.empty() && timeoutMs != 0 && OnWait) OnWait();
  if (events_.empty()) {
    // With nothing queued, the largest timeout throws; a finite timeout moves the virtual clock by
    // the whole amount, so timed waits end.
    if (timeoutMs == 0xFFFFFFFFu)
      throw std::logic_error("headless host: the program waits for an event nobody scripted");
    now_ += timeoutMs;
    return false;
  }
  // Only what was pending when processing began, as a desktop host would.
  std::deque<std::function<void()>> pending;
  // Swapping out the queue means events posted by the running closures wait for the next call.
  pending.swap(events_);
  ++progress_;
  for (auto& event : pending) event();
  return true;
}

int THeadlessHost::MessageBox(HWND owner, const std::string& text, const std::string& caption,
                              UINT type) {
  // Boxes beyond kMaxRecordedBoxes go unrecorded but are still answered.
  if (boxes_.size() < kMaxRecordedBoxes) boxes_.push_back(TMessageBoxRecord{owner, text, caption, type});
  if ((type & 0xF0) == MB_ICONERROR) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
  }
  if (!answers_.empty()) {
    ++progress_;  // a scripted answer is the user's input
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  if ((type & 0xF0) == MB_ICONERROR) {
    // stuck means an earlier unanswered error box came and no progress since. Two identical error
    // texts with no present between them end the process on the second; differing texts end it on
    // the 51st.
    const bool stuck = errorsShown_ > 0 && progress_ == progressAtError_;
    errorsShown_ = stuck ? errorsShown_ + 1 : 1;
    // same also holds when the new text is the previous text followed by a newline and more.
    const bool same = text == lastError_ || text.rfind(lastError_ + "\n", 0) == 0;
    if (stuck && (same || errorsShown_ > kMaxErrorsWithoutProgress)) {
      std::fflush(stdout);
      if (same)
        std::fprintf(stderr, "%s: the same error again with no frame or input in between; ending: %s\n",
                     caption.c_str(), lastError_.c_str());
      else
        std::fprintf(stderr, "%s: more than %zu errors with no frame or input in between; ending: %s\n",
                     caption.c_str(), kMaxErrorsWithoutProgress, text.c_str());
      std::fflush(stderr);
      // Nothing the program would do next could end the repetition.
      std::_Exit(1);
    }
    // Taken after each unanswered error box, so the next one compares against this text and this
    // progress count.
    progressAtError_ = progress_;
    lastError_ = text;
  }
  return THost::MessageBox(owner, text, caption, type);
}

void THeadlessHost::SetScreen(int width, int height, TPixelLayout format) {
  width_ = width;
  height_ = height;
  format_ = format;
  // Called after all three fields are set, so whatever it reads sees the new screen.
  platform_internal::ScreenChanged();
}

int THeadlessHost::PresentCount(HWND window) const {
  auto it = presents_.find(window);
  // A window never presented, or already destroyed, counts 0.
  return it == presents_.end() ? 0 : it->second;
}

// Should a later window get the same handle value, its count starts from zero.
void THeadlessHost::DestroyNativeWindow(HWND window) { presents_.erase(window); }
