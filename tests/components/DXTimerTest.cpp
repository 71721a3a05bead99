#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <vantir/components/DXTimer.h>
#include <vantir/framework/Forms.h>
#include <vantir/framework/StoredForms.h>
#include <vantir/platform/windows/Host.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/platform/headless/HeadlessHost.h>

namespace {

// Loaded before the timer that follows it in a stored form: sees whether the
// timer already started while its properties were being read.
class TLoadProbe : public TComponent {
  VANTIR_CLASS(TLoadProbe)
 public:
  using TComponent::TComponent;
  void Loaded() override {
    TComponent::Loaded();
    idleSlotFilledWhenLoaded = static_cast<bool>(Application->OnIdle);
  }
  bool idleSlotFilledWhenLoaded = true;
};

}  // namespace

VANTIR_DEFINE_CLASS(TLoadProbe, TComponent, [](auto&) {})

namespace {

// Frames are driven by calling the application's idle slot directly, so that the
// virtual clock alone decides what is due.
class DXTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHost(&host_);
    host_.SetTime(1000);
    SetApplicationActive(true);
    timer_ = new TDXTimer(nullptr);
    timer_->OnTimer = [this](TObject* sender, int32_t lag) {
      EXPECT_EQ(sender, timer_);
      lags_.push_back(lag);
    };
  }
  void TearDown() override {
    delete timer_;
    Application->OnIdle = nullptr;
    Application->ProcessMessages();
    SetHost(nullptr);
  }

  void SetApplicationActive(bool active) {
    SendMessageA(Application->Handle(), WM_ACTIVATEAPP, active ? 1 : 0, 0);
    Application->ProcessMessages();  // delivers the notice the hooks see
  }
  // One idle call after ms milliseconds; true when it asked to be called again.
  bool IdleAfter(uint32_t ms) {
    host_.Advance(ms);
    if (!Application->OnIdle) return false;
    bool done = true;
    TIdleEvent slot = Application->OnIdle;
    slot(Application, done);
    return !done;
  }
  void Start(int32_t interval) {
    timer_->SetInterval(interval);
    timer_->SetEnabled(false);
    timer_->SetEnabled(true);
  }

  THeadlessHost host_;
  TDXTimer* timer_ = nullptr;
  std::vector<int32_t> lags_;
};

TEST_F(DXTimerTest, DirectlyConstructedTimerWaitsForTheEndOfLoading) {
  EXPECT_TRUE(timer_->Enabled());
  EXPECT_EQ(timer_->Interval(), 1000);
  EXPECT_FALSE(Application->OnIdle) << "construction does not start the timer";
  timer_->SetEnabled(true);
  EXPECT_FALSE(Application->OnIdle) << "setting the current value does nothing";
  timer_->Loaded();
  EXPECT_TRUE(Application->OnIdle);
}

// While its stored properties are read, Enabled is only recorded; the timer's own
// end of loading starts it.
TEST_F(DXTimerTest, StoredEnabledActsAtTheEndOfLoading) {
  TComponent root(nullptr);
  ReadComponentText(&root,
                    "object Root: TComponent\n"
                    "  object Probe: TLoadProbe\n"
                    "  end\n"
                    "  object Timer: TDXTimer\n"
                    "    Enabled = True\n"
                    "    ActiveOnly = False\n"
                    "    Interval = 16\n"
                    "  end\n"
                    "end\n");
  auto* stored = dynamic_cast<TDXTimer*>(root.FindComponent("Timer"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->Interval(), 16);
  EXPECT_FALSE(static_cast<TLoadProbe*>(root.FindComponent("Probe"))->idleSlotFilledWhenLoaded);
  EXPECT_TRUE(Application->OnIdle);
}

TEST_F(DXTimerTest, IntervalZeroMakesAFrameAtEveryIdleCall) {
  Start(0);
  EXPECT_TRUE(lags_.empty()) << "enabling raises no frame";
  EXPECT_TRUE(IdleAfter(0));
  EXPECT_TRUE(IdleAfter(7));
  EXPECT_EQ(lags_, (std::vector<int32_t>{1, 7})) << "lag is the elapsed time, at least 1";
}

TEST_F(DXTimerTest, LateFramesAreNotMadeUp) {
  Start(16);
  EXPECT_TRUE(IdleAfter(15)) << "not yet due, but the loop keeps polling";
  EXPECT_TRUE(lags_.empty());
  IdleAfter(25);  // 40 ms after enabling
  EXPECT_EQ(lags_, (std::vector<int32_t>{2}));
  IdleAfter(15);
  EXPECT_EQ(lags_.size(), 1u) << "the next frame is due 16 ms after this one";
  IdleAfter(1);
  EXPECT_EQ(lags_, (std::vector<int32_t>{2, 1}));
}

// Between frames the loop sleeps until a tick before the next one is due, and the
// frame still comes on time.
TEST_F(DXTimerTest, TheRunningLoopSleepsBetweenFramesWithoutDelayingThem) {
  std::vector<uint32_t> frameTimes;
  timer_->OnTimer = [&](TObject*, int32_t) { frameTimes.push_back(host_.TickCount()); };
  Start(16);
  const uint32_t start = host_.TickCount();
  int idleCalls = 0;
  while (frameTimes.size() < 3 && idleCalls < 100) {
    Application->HandleMessage();
    ++idleCalls;
  }
  EXPECT_EQ(frameTimes, (std::vector<uint32_t>{start + 16, start + 32, start + 48}));
  EXPECT_LE(idleCalls, 2 * 3 + 1) << "two wake-ups a frame, not one a millisecond";
}

TEST_F(DXTimerTest, NegativeIntervalBecomesZero) {
  timer_->SetInterval(-5);
  EXPECT_EQ(timer_->Interval(), 0);
  Start(-5);
  IdleAfter(3);
  EXPECT_EQ(lags_, (std::vector<int32_t>{3})) << "the lag divisor is 1";
}

TEST_F(DXTimerTest, TickWrapAroundKeepsIntervalsAndLag) {
  host_.SetTime(0xFFFFFFF8u);
  Start(16);
  IdleAfter(10);
  EXPECT_TRUE(lags_.empty());
  IdleAfter(22);  // 32 ms after enabling, across the wrap
  EXPECT_EQ(lags_, (std::vector<int32_t>{2}));
}

TEST_F(DXTimerTest, LagStaysPositiveAfterAPauseOf2To31MillisecondsOrMore) {
  Start(0);
  IdleAfter(0x80000000u);
  IdleAfter(0xFFFFFFFFu);
  EXPECT_EQ(lags_, (std::vector<int32_t>{INT32_MAX, INT32_MAX}));
  Start(16);
  IdleAfter(0x80000000u);
  EXPECT_EQ(lags_.back(), 0x80000000 / 16);
}

TEST_F(DXTimerTest, TheRateWindowClosesAfterAPauseOf2To31MillisecondsOrMore) {
  for (const uint32_t pause : {0x80000000u, 0xFFFFF000u}) {
    Start(16);
    for (int i = 0; i < 10; ++i) IdleAfter(17);
    IdleAfter(pause);  // a frame after a long stall of the tick's reader
    EXPECT_EQ(timer_->FramesPerSecond(), 0) << "11 frames over " << pause << " ms";
    for (int i = 0; i < 60; ++i) IdleAfter(17);  // 1020 ms: the next window closes
    EXPECT_EQ(timer_->FramesPerSecond(), 59) << "after " << pause << " ms";
  }
}

TEST_F(DXTimerTest, FramesPerSecondOverWindowsOfASecond) {
  Start(16);
  for (int i = 0; i < 58; ++i) IdleAfter(17);  // 986 ms
  EXPECT_EQ(timer_->FramesPerSecond(), 0) << "no window has closed yet";
  IdleAfter(17);  // the 59th frame, 1003 ms into the window
  EXPECT_EQ(timer_->FramesPerSecond(), 59);

  // Halves go to the even neighbour: 5 frames in 2000 ms and 7 in 2000 ms.
  struct Case {
    int frames;
    int32_t expected;
  } cases[] = {{5, 2}, {7, 4}};
  for (const auto& c : cases) {
    Start(0);
    for (int i = 0; i < c.frames - 1; ++i) IdleAfter(1);
    IdleAfter(2000 - (c.frames - 1));
    EXPECT_EQ(timer_->FramesPerSecond(), c.expected) << c.frames;
  }
}

TEST_F(DXTimerTest, TheFirstRateAfterAPauseCountsOnlyFramesSinceIt) {
  // Half a window of frames, a pause (stopped, or held while another program is in
  // front), then 59 frames over 1003 ms: 59 per second, not 59 plus those before.
  timer_->SetActiveOnly(true);
  const std::function<void()> pauses[] = {
      [this] { timer_->SetEnabled(false); host_.Advance(3000); timer_->SetEnabled(true); },
      [this] { SetApplicationActive(false); host_.Advance(3000); SetApplicationActive(true); },
  };
  for (size_t i = 0; i < std::size(pauses); ++i) {
    Start(16);
    for (int f = 0; f < 30; ++f) IdleAfter(17);
    pauses[i]();
    for (int f = 0; f < 59; ++f) IdleAfter(17);
    EXPECT_EQ(timer_->FramesPerSecond(), 59) << "pause " << i;
  }
}

TEST_F(DXTimerTest, ActiveOnlyHoldsFramesWhileInactive) {
  timer_->SetActiveOnly(true);
  Start(16);
  IdleAfter(16);
  ASSERT_EQ(lags_.size(), 1u);
  SetApplicationActive(false);
  EXPECT_FALSE(Application->OnIdle) << "held: no idle step";
  host_.Advance(5000);
  SetApplicationActive(true);
  IdleAfter(40);
  EXPECT_EQ(lags_, (std::vector<int32_t>{1, 2})) << "lag counts from the activation";
}

TEST_F(DXTimerTest, ActiveOnlyOffKeepsFramesAndStillReportsActivation) {
  std::vector<std::string> notices;
  timer_->OnActivate = [&](TObject*) { notices.push_back("activate"); };
  timer_->OnDeactivate = [&](TObject*) { notices.push_back("deactivate"); };
  timer_->SetActiveOnly(false);
  Start(16);
  SetApplicationActive(false);
  IdleAfter(16);
  SetApplicationActive(true);
  EXPECT_EQ(lags_.size(), 1u);
  EXPECT_EQ(notices, (std::vector<std::string>{"deactivate", "activate"}));

  timer_->SetActiveOnly(true);
  IdleAfter(16);
  EXPECT_EQ(lags_.size(), 2u) << "setting it while active does not interrupt";

  timer_->SetEnabled(false);
  SetApplicationActive(false);
  EXPECT_EQ(notices.back(), "deactivate") << "raised also while stopped";
}

// A timer the program stopped (a paused game) stays stopped when the program loses
// the foreground and gets it back: only the program starts it again.
TEST_F(DXTimerTest, ActivationLeavesAStoppedTimerStopped) {
  for (const bool activeOnly : {true, false}) {
    timer_->SetActiveOnly(activeOnly);
    Start(16);
    timer_->SetEnabled(false);
    SetApplicationActive(false);
    SetApplicationActive(true);
    EXPECT_FALSE(Application->OnIdle) << activeOnly;
    lags_.clear();
    IdleAfter(40);
    EXPECT_TRUE(lags_.empty()) << activeOnly;
    EXPECT_FALSE(timer_->Enabled());
  }
}

TEST_F(DXTimerTest, SettingActiveOnlyWhileInactiveHoldsTheTimer) {
  timer_->SetActiveOnly(false);
  Start(16);
  SetApplicationActive(false);
  EXPECT_TRUE(Application->OnIdle);
  timer_->SetActiveOnly(true);
  EXPECT_FALSE(Application->OnIdle);
  timer_->SetActiveOnly(false);
  EXPECT_FALSE(Application->OnIdle) << "clearing it never re-attaches by itself";
}

TEST_F(DXTimerTest, AnExceptionFromOnTimerLeavesTheTimerConsistent) {
  Start(16);
  timer_->OnTimer = [](TObject*, int32_t) { throw std::runtime_error("frame failed"); };
  EXPECT_THROW(IdleAfter(16), std::runtime_error);
  timer_->OnTimer = [this](TObject*, int32_t lag) { lags_.push_back(lag); };
  IdleAfter(15);
  EXPECT_TRUE(lags_.empty()) << "the failed frame still counted as the last one";
  IdleAfter(1);
  EXPECT_EQ(lags_, (std::vector<int32_t>{1}));
}

TEST_F(DXTimerTest, DestructionDetachesAndUnhooks) {
  Start(16);
  delete timer_;
  timer_ = nullptr;
  EXPECT_FALSE(Application->OnIdle);
  SetApplicationActive(false);  // must not reach the freed timer
  SetApplicationActive(true);
}

}  // namespace
