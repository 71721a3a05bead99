#pragma once
// A headless host installed for one test, and no window left behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantir/platform/windows/WinUser.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/headless/HeadlessHost.h>

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHost(&host);
    cursorCount_ = CursorCount();
  }
  void TearDown() override {
    // The tests' procedures capture their locals, gone by now.
    for (HWND w : GetTopLevelWindows()) Unhook(w);
    for (HWND w : GetTopLevelWindows()) DestroyWindow(w);
    HostReleaseAllKeys();
    MSG m;
    while (PeekMessageA(m, nullptr, 0, 0, PM_REMOVE)) {
    }
    // The cursor's count as the test found it, for the tests after it.
    for (int count = CursorCount(); count != cursorCount_;) count = ShowCursor(count < cursorCount_);
    SetHost(nullptr);
  }
  THeadlessHost host;

 private:
  // ShowCursor tells the count only as it changes it.
  static int CursorCount() {
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
  }
  int cursorCount_ = 0;

  static void Unhook(HWND w) {
    SetWindowProc(w, DefWindowProcA);
    for (HWND c : GetChildWindows(w)) Unhook(c);
  }
};

// Records the messages a window gets, then hands them to the platform's handling.
struct TMessageLog {
  struct Entry {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Entry> entries;

  TWndProc Proc() {
    return [this](HWND h, UINT m, WPARAM w, LPARAM l) {
      entries.push_back(Entry{h, m, w, l});
      return DefWindowProcA(h, m, w, l);
    };
  }
  // The messages among `watched`, in order.
  std::vector<UINT> Only(std::initializer_list<UINT> watched, HWND hwnd = nullptr) const {
    std::vector<UINT> out;
    for (const Entry& e : entries)
      if ((!hwnd || e.hwnd == hwnd) && std::find(watched.begin(), watched.end(), e.message) != watched.end())
        out.push_back(e.message);
    return out;
  }
  void Clear() { entries.clear(); }
};
