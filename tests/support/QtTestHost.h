#pragma once
// The desktop host for the test programs that run on a real display (Xvfb in ./test):
// one host for the whole program, installed as the platform's host. Without a display
// no host is made and the tests skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include <vantir/platform/windows/Host.h>
#include <vantir/platform/base/SystemClock.h>
#include <vantir/platform/windows/WinUser.h>
#include <vantir/platform/qt/QtHost.h>

// The program's desktop host, or nullptr when there is no display.
inline TQtHost*& QtTestHost() {
  static TQtHost* host = nullptr;
  return host;
}

class TQtTestEnvironment : public ::testing::Environment {
 public:
  // afterSetUp runs once the host is installed; beforeTearDown while it still stands.
  explicit TQtTestEnvironment(std::function<void()> afterSetUp = {},
                              std::function<void()> beforeTearDown = {})
      : afterSetUp_(std::move(afterSetUp)), beforeTearDown_(std::move(beforeTearDown)) {}

  void SetUp() override {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
    host_ = std::make_unique<TQtHost>(argc_, argv_);
    QtTestHost() = host_.get();
    SetHost(host_.get());
    if (afterSetUp_) afterSetUp_();
  }
  void TearDown() override {
    if (host_ && beforeTearDown_) beforeTearDown_();
    SetHost(nullptr);
    QtTestHost() = nullptr;
    host_.reset();
  }

 private:
  std::function<void()> afterSetUp_;
  std::function<void()> beforeTearDown_;
  int argc_ = 1;
  char name_[32] = "vantir_qt_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<TQtHost> host_;
};

// Takes every queued message and dispatches it.
inline void DispatchQueuedMessages() {
  MSG m;
  while (PeekMessageA(m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(m);
    DispatchMessageA(m);
  }
}

// Handles the program's messages and Qt's events until done() or two seconds pass.
template <typename F, typename H = void (*)()>
bool PumpUntil(F done, H handleMessages = DispatchQueuedMessages) {
  const uint32_t start = SystemTickCount();
  while (SystemTickCount() - start < 2000) {
    handleMessages();
    if (done()) return true;
    WaitMessageTimeout(10);
  }
  return done();
}
