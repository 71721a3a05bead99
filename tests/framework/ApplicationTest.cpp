#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <vantir/framework/Consts.h>
#include <vantir/framework/Forms.h>
#include <vantir/platform/windows/Host.h>
#include <vantir/platform/headless/HeadlessHost.h>

namespace {

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHost(&host_);
    Application->ProcessMessages();
  }
  void TearDown() override {
    Application->OnIdle = nullptr;
    Application->OnException = nullptr;
    Application->ProcessMessages();
    SetHost(nullptr);
  }
  THeadlessHost host_;
};

// While the handler keeps Done false it is called at every empty queue, and the
// loop yields only until the next tick in between.
TEST_F(ApplicationTest, IdleHandlerIsCalledAgainWhileDoneStaysFalse) {
  int calls = 0;
  Application->OnIdle = [&](TObject* sender, bool& done) {
    EXPECT_EQ(sender, Application);
    EXPECT_TRUE(done);  // the loop sets it before every call
    ++calls;
    done = false;
  };
  const uint32_t start = host_.TickCount();
  for (int i = 0; i < 5; ++i) Application->HandleMessage();
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(host_.TickCount() - start, 5u);
}

TEST_F(ApplicationTest, QueuedMessagesComeBeforeIdleProcessing) {
  int calls = 0;
  std::vector<UINT> order;
  Application->OnIdle = [&](TObject*, bool& done) {
    ++calls;
    done = false;
  };
  Application->HookMainWindow(this, [&](TMessage& m) {
    if (m.Msg == WM_USER + 7) order.push_back(m.Msg);
    return false;
  });
  PostMessageA(Application->Handle(), WM_USER + 7, 0, 0);
  Application->HandleMessage();
  EXPECT_EQ(order.size(), 1u);
  EXPECT_EQ(calls, 0);
  Application->HandleMessage();
  EXPECT_EQ(calls, 1);
  Application->UnhookMainWindow(this);
}

// A handler that says when it next has work lets the loop wait until a tick before
// then; a message ends the wait at once, and the hint lasts one call only. A handler
// whose call itself ran into a later tick (busy) is called again without a wait once
// its work is due; within one tick it still yields.
TEST_F(ApplicationTest, IdleUntilWaitsForMessagesUntilShortlyBeforeTheWork) {
  int32_t wakeIn = -1;
  uint32_t busy = 0;
  Application->OnIdle = [&](TObject*, bool& done) {
    done = false;
    if (wakeIn >= 0) Application->IdleUntil(host_.TickCount() + static_cast<uint32_t>(wakeIn));
    host_.Advance(busy);
  };
  struct TCase {
    int32_t wakeIn;  // -1: no hint
    uint32_t busy;
    bool messageArrives;
    uint32_t expectedTicks;
  } cases[] = {{10, 0, false, 9},  {2, 0, false, 1},   {1, 0, false, 1},  {-1, 0, false, 1},
               {10, 0, true, 0},   {16, 17, false, 17}, {16, 16, false, 16}, {16, 10, false, 15},
               {0, 0, false, 1},   {-1, 3, false, 4}};
  for (const auto& c : cases) {
    wakeIn = c.wakeIn;
    busy = c.busy;
    if (c.messageArrives)
      host_.Post([] { PostMessageA(Application->Handle(), WM_USER + 3, 0, 0); });
    const uint32_t start = host_.TickCount();
    Application->HandleMessage();
    EXPECT_EQ(host_.TickCount() - start, c.expectedTicks)
        << c.wakeIn << " " << c.busy << " " << c.messageArrives;
    Application->ProcessMessages();
  }
}

// The handler may clear or replace the one slot while it runs.
TEST_F(ApplicationTest, IdleHandlerMayReplaceItself) {
  int first = 0, second = 0;
  Application->OnIdle = [&](TObject*, bool& done) {
    ++first;
    done = false;
    Application->OnIdle = [&](TObject*, bool& d) {
      ++second;
      d = false;
    };
  };
  Application->HandleMessage();
  Application->HandleMessage();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

// Active is updated first; the hooks hear of it afterwards, through the queue.
TEST_F(ApplicationTest, ActivationUpdatesActiveThenPostsTheNotice) {
  struct TSeen {
    UINT Msg;
    bool ActiveThen;
  };
  std::vector<TSeen> seen;
  Application->HookMainWindow(this, [&](TMessage& m) {
    if (m.Msg == CM_ACTIVATE || m.Msg == CM_DEACTIVATE || m.Msg == WM_ACTIVATEAPP)
      seen.push_back({m.Msg, Application->Active()});
    return false;
  });
  for (const bool active : {true, false}) {
    seen.clear();
    SendMessageA(Application->Handle(), WM_ACTIVATEAPP, active ? 1 : 0, 0);
    EXPECT_EQ(Application->Active(), active);
    ASSERT_EQ(seen.size(), 1u);  // only the platform's message so far
    EXPECT_EQ(seen[0].Msg, WM_ACTIVATEAPP);
    EXPECT_EQ(seen[0].ActiveThen, !active);
    Application->ProcessMessages();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].Msg, active ? CM_ACTIVATE : CM_DEACTIVATE);
    EXPECT_TRUE(seen[1].ActiveThen == active);
  }
  Application->UnhookMainWindow(this);
}

TEST_F(ApplicationTest, AHookThatReturnsTrueStopsTheMessage) {
  int activations = 0;
  Application->OnActivate = [&](TObject*) { ++activations; };
  Application->HookMainWindow(this, [](TMessage& m) { return m.Msg == CM_ACTIVATE; });
  PostMessageA(Application->Handle(), CM_ACTIVATE, 0, 0);
  Application->ProcessMessages();
  EXPECT_EQ(activations, 0);
  Application->UnhookMainWindow(this);
  PostMessageA(Application->Handle(), CM_ACTIVATE, 0, 0);
  Application->ProcessMessages();
  EXPECT_EQ(activations, 1);
  Application->OnActivate = nullptr;
}

// An exception that reaches the application is reported and the loop goes on.
TEST_F(ApplicationTest, ExceptionsInIdleAndMessagesAreReportedAndTheLoopGoesOn) {
  std::vector<std::string> reported;
  Application->OnException = [&](TObject*, Exception& e) { reported.push_back(e.Message); };
  int calls = 0;
  Application->OnIdle = [&](TObject*, bool& done) {
    done = false;
    if (++calls == 1) throw EInOutError("書き込めません", 5);
  };
  Application->HookMainWindow(this, [](TMessage& m) {
    if (m.Msg == WM_USER + 1) throw Exception("フォームが見つかりません");
    return false;
  });
  Application->HandleMessage();
  Application->HandleMessage();
  PostMessageA(Application->Handle(), WM_USER + 1, 0, 0);
  Application->HandleMessage();
  Application->HandleMessage();
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(reported, (std::vector<std::string>{"書き込めません", "フォームが見つかりません"}));
  Application->UnhookMainWindow(this);
}

// Errors shown one after another: the same error twice in a row offers to end the
// program; another error in between does not.
TEST_F(ApplicationTest, ErrorBoxesTheSameErrorTwiceInARowOffersToEndTheProgram) {
  Application->SetTitle("Vantir");
  Application->ShowException(Exception("A failed"));
  host_.AnswerMessageBox(IDNO);
  Application->ShowException(Exception("A failed"));
  Application->ShowException(Exception("B failed"));
  Application->ShowException(Exception("A failed"));
  host_.AnswerMessageBox(IDYES);
  Application->ShowException(Exception("A failed"));
  const auto& boxes = host_.MessageBoxes();
  ASSERT_EQ(boxes.size(), 5u);
  const std::string offer = std::string("A failed\n\n") + SErrorRepeatsEndProgram;
  const std::vector<std::pair<std::string, UINT>> expected{
      {"A failed", MB_OK}, {offer, MB_YESNO}, {"B failed", MB_OK}, {"A failed", MB_OK}, {offer, MB_YESNO}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(boxes[i].text, expected[i].first) << i;
    EXPECT_EQ(boxes[i].type & 0xF, expected[i].second) << i;
    EXPECT_EQ(boxes[i].type & 0xF0, static_cast<UINT>(MB_ICONERROR)) << i;
  }
  // Only the last answer, yes, ends the program.
  std::vector<UINT> posted;
  MSG m;
  while (PeekMessageA(m, nullptr, 0, 0, PM_REMOVE)) posted.push_back(m.message);
  EXPECT_EQ(std::count(posted.begin(), posted.end(), static_cast<UINT>(WM_QUIT)), 1);
}

// Headless, nobody answers: an error's text goes to stderr as it is shown, and a
// program that shows the same error again with no frame or input in between (an idle
// step that fails every time) ends with status 1 naming it, rather than running on.
TEST_F(ApplicationTest, ErrorBoxesRepeatingHeadlessWithNothingBetweenEndTheProgram) {
  auto failEveryTime = [] {
    Application->OnIdle = [](TObject*, bool& done) {
      done = false;
      throw EInOutError("Vantir.rnk に書き込めません", 5);
    };
    for (int i = 0; i < 100; ++i) Application->HandleMessage();
    std::_Exit(0);
  };
  EXPECT_EXIT(failEveryTime(), ::testing::ExitedWithCode(1),
              "Vantir.rnk に書き込めません\n(.|\n)*ending: Vantir.rnk に書き込めません");

  // Errors that take turns, or whose text changes every time, end it too, after a
  // bound: otherwise it would fail on for ever, a line each time.
  const std::function<std::string(int)> texts[] = {
      [](int turn) { return turn % 2 ? "B failed" : "A failed"; },
      [](int turn) { return "failure " + std::to_string(turn); },
  };
  for (const auto& text : texts) {
    auto failDifferently = [&] {
      int turn = 0;
      Application->OnIdle = [&](TObject*, bool& done) {
        done = false;
        throw Exception(text(turn++));
      };
      for (int i = 0; i < 10000; ++i) Application->HandleMessage();
      std::_Exit(0);
    };
    EXPECT_EXIT(failDifferently(), ::testing::ExitedWithCode(1),
                "more than 50 errors with no frame or input in between; ending: " + text(50));
  }
  // A text that only begins with the last one is another error, not the same again.
  auto failOnceMore = [this] {
    host_.MessageBox(nullptr, "A failed", "Vantir", MB_OK | MB_ICONERROR);
    host_.MessageBox(nullptr, "A failed again", "Vantir", MB_OK | MB_ICONERROR);
    std::_Exit(0);
  };
  EXPECT_EXIT(failOnceMore(), ::testing::ExitedWithCode(0), "");

  // A frame shown, or input taken, between two errors is progress: the program runs on.
  HWND window = Application->Handle();
  ::testing::internal::CaptureStderr();
  host_.MessageBox(nullptr, "a frame failed", "Vantir", MB_OK | MB_ICONERROR);
  host_.PresentWindow(window, RECT{0, 0, 1, 1});
  host_.MessageBox(nullptr, "a frame failed", "Vantir", MB_OK | MB_ICONERROR);
  host_.Post([] {});
  Application->ProcessMessages();
  host_.MessageBox(nullptr, "a frame failed\n\nmore", "Vantir", MB_YESNO | MB_ICONERROR);
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(host_.MessageBoxes().size(), 3u);
  EXPECT_NE(told.find("Vantir: a frame failed\n"), std::string::npos) << told;
}

}  // namespace

// An application made ready with Initialize frees itself, its forms and their
// components, as the installed host goes, while that host still serves; one deleted
// by hand before is not freed again, and without Initialize nothing happens.
TEST(ApplicationLifetime, InitializedApplicationIsFreedAsItsHostGoes) {
  TApplication* const shared = Application;
  struct TCase {
    bool initialize, deleteByHand;
  };
  for (const TCase c : {TCase{true, false}, TCase{true, true}, TCase{false, false}}) {
    bool freedOnHost = false, hostGone = false;
    TApplication* own = nullptr;
    {
      THeadlessHost host;
      SetHost(&host);
      own = Application = new TApplication(nullptr);
      if (c.initialize) Application->Initialize();
      auto* form = new TForm(Application);
      form->OnDestroy = [&, served = &host](TObject*) {
        freedOnHost = !hostGone && &Host() == served;  // the host still serves as the forms go
      };
      if (c.deleteByHand) {
        delete Application;
        EXPECT_EQ(Application, nullptr);
      }
    }
    hostGone = true;
    EXPECT_EQ(freedOnHost, c.initialize || c.deleteByHand);
    if (Application) {
      EXPECT_FALSE(c.initialize);
      EXPECT_EQ(Application, own);
      delete own;
    }
    EXPECT_EQ(Application, nullptr);
    Application = shared;
    SetHost(nullptr);
  }
}
