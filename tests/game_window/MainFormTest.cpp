// The game on the headless host: its stored main window, frames driven one by one,
// keys through the platform, and the rules of a game as the player meets them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <vantir/framework/Forms.h>
#include <vantir/framework/StdCtrls.h>
#include "game/HelpWindow.h"
#include "game/LanguageChoice.h"
#include "game/Main.h"
#include "game/PlayRunner.h"
#include "game/ProgramOptions.h"
#include "game/WorldSettings.h"
#include "game/rank.h"
#include "tests/support/ChildProcess.h"
#include <vantir/platform/windows/WinUser.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/ddraw/DDraw.h>
#include <vantir/platform/headless/HeadlessHost.h>

namespace {

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHost(&host);
    DDrawResetDriver();
    // The ranking file goes into the current directory: a fresh one per test.
    char pattern[] = "/tmp/vantir_game_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    oldDir = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    Game = TGameState{};
    Application->SetTitle("Vantir");
    form = NewForm<TMainForm>(nullptr);
    form->Show();
    host.Activate(form->Handle());
    Pump();
    ASSERT_TRUE(form->DXDraw->IsDrawable());
  }
  void TearDown() override {
    host.OnWait = nullptr;
    HostReleaseAllKeys();
    delete form;
    Pump();
    DDrawResetDriver();
    std::filesystem::current_path(oldDir);
    std::filesystem::remove_all(dir);
    while (ShowCursor(TRUE) < 0) {
    }
    SetHost(nullptr);
  }

  void Pump() {
    MSG m;
    while (PeekMessageA(m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(m);
      DispatchMessageA(m);
    }
  }
  void Frame() { form->DXTimerTimer(form->DXTimer, 0); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Hold(BYTE key) {
    host.KeyDown(form->Handle(), key);
    Pump();
  }
  void Release(BYTE key) {
    host.KeyUp(form->Handle(), key);
    Pump();
  }

  template <typename T>
  std::vector<T*> All() {
    std::vector<T*> found;
    TSpriteEngine* root = form->DXSpriteEngine->SpriteTree();
    for (int i = 0; i < root->ChildCount(); ++i)
      if (auto* s = dynamic_cast<T*>(root->ChildAt(i))) found.push_back(s);
    return found;
  }
  TPlayerSprite* Paddle() { return All<TPlayerSprite>().at(0); }
  Tball* Ball() { return All<Tball>().at(0); }
  TPictureCollectionItem* Picture(const char* name) { return form->ImageList->Items()->FindByName(name); }

  // A block of the game's own making, at (x, y).
  Tblock* BlockAt(double x, double y, int32_t hitPoints = 0) {
    auto* b = new Tblock(form->DXSpriteEngine->SpriteTree());
    b->ImageItem = Picture("block");
    b->PosX = x;
    b->PosY = y;
    b->SetDepth(2);
    b->BoxWidth = 64;
    b->BoxHeight = 16;
    b->HitPoints = hitPoints;
    return b;
  }

  // How many pixels of the back surface inside rect have exactly that colour.
  int CountColour(RECT rect, COLORREF colour) {
    TDirectDrawSurface* back = form->DXDraw->BackSurface();
    DDSURFACEDESC d;
    EXPECT_TRUE(back->LockPixels(nullptr, d));
    const uint32_t want = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    int n = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch);
      for (int x = rect.left; x < rect.right; ++x) n += (row[x] & 0xFFFFFF) == want;
    }
    back->UnlockPixels();
    return n;
  }

  // Answers the next name prompt with `name` (Enter); counts the prompts.
  void AnswerPrompts(const std::string& name) {
    host.OnWait = [this, name] {
      TForm& box = *Application->Forms(Application->FormCount() - 1);
      if (!box.Modal()) return;
      ++prompts;
      promptCaption = box.Caption();
      for (int i = 0; i < box.ControlCount(); ++i)
        if (auto* e = dynamic_cast<TEdit*>(box.Controls(i))) e->SetText(name);
      host.PressKey(box.Handle(), VK_RETURN);
    };
  }

  THeadlessHost host;
  std::string dir;
  std::filesystem::path oldDir;
  TMainForm* form = nullptr;
  int prompts = 0;
  std::string promptCaption;
};

TEST_F(GameTest, WindowIsMadeAsStored) {
  EXPECT_EQ(form->Caption(), "Vantir");
  EXPECT_EQ(form->ClientWidth(), 320);
  EXPECT_EQ(form->ClientHeight(), 480);
  EXPECT_EQ(form->BorderStyle(), bsSingle);
  EXPECT_EQ(form->DXTimer->Interval(), 16);
  EXPECT_FALSE(form->DXTimer->Enabled()) << "no frames before the first game";
  EXPECT_EQ(Game.PaddleSpeed, 300);
  EXPECT_EQ(form->DXDraw->ColorTable, form->ImageList->Items()->ColorTable);
  EXPECT_EQ(form->DXDraw->DefaultColorTable, form->ImageList->Items()->ColorTable);
  EXPECT_EQ(form->DXWaveList->Items()->FindByName("snd")->Name(), "snd");
  EXPECT_FALSE(form->DXInput->Joystick()->Enabled());
  struct Item {
    TMenuItem* item;
    const char* caption;
    TShortCut shortCut;
  } items[] = {{form->N2, "開始", VK_F1},   {form->N6, "一時停止", VK_F2}, {form->N3, "最小化", VK_F3},
               {form->Exit1, "終了", VK_ESCAPE}, {form->N8, "高速", '3'},  {form->N9, "中速", '2'},
               {form->N10, "低速", '1'}, {form->N5, "ランキング", VK_F4}, {form->N11, "ヘルプ", 0},
               {form->N12, "遊び方", 0}, {form->N13, "バージョン情報", 0}};
  for (const auto& i : items) {
    EXPECT_EQ(i.item->Caption(), i.caption);
    EXPECT_EQ(i.item->ShortCut(), i.shortCut) << i.caption;
  }
  EXPECT_EQ(form->N8->Tag, 500);
  EXPECT_EQ(form->N9->Tag, 300);
  EXPECT_EQ(form->N10->Tag, 100);
  // The help menu comes last, after ランキング.
  TMenuItem* bar = form->MainMenu->Items();
  ASSERT_EQ(bar->Count(), 4);
  EXPECT_EQ(bar->Items(3), form->N11);
  EXPECT_EQ(form->N11->Count(), 2);
  EXPECT_TRUE(form->N12->OnClick && form->N13->OnClick);
}

TEST_F(GameTest, StartPlacesPaddleAndBallAndRunsTheTimer) {
  host.PressKey(form->Handle(), VK_F1);
  Pump();
  EXPECT_TRUE(Game.Playing);
  EXPECT_TRUE(form->DXTimer->Enabled());
  EXPECT_EQ(form->DXDraw->Cursor(), crNone);
  ASSERT_EQ(form->DXSpriteEngine->SpriteTree()->ChildCount(), 2);
  EXPECT_EQ(Paddle()->PosX, 128);
  EXPECT_EQ(Paddle()->PosY, 450);
  EXPECT_EQ(Paddle()->ImageItem, Picture("p1"));
  EXPECT_EQ(Ball()->PosX, 158);
  EXPECT_EQ(Ball()->PosY, 400);
  EXPECT_EQ(Ball()->VelY, -5);
  EXPECT_EQ(Ball()->BoxWidth, 32);
  EXPECT_EQ(Paddle()->BoxWidth, 64);
  EXPECT_EQ(Game.FallSpeed, 0.3);
}

TEST_F(GameTest, FirstBlockFallsInOnTheHundredthFrame) {
  form->N2Click(form->N2);
  Frames(99);
  EXPECT_TRUE(All<Tblock>().empty());
  Frame();
  ASSERT_EQ(All<Tblock>().size(), 1u);
  Tblock* b = All<Tblock>()[0];
  EXPECT_EQ(b->PosY, 0);
  EXPECT_GE(b->PosX, 0);
  EXPECT_LE(b->PosX, 255);
  EXPECT_EQ(b->ImageItem, Picture("block"));
  EXPECT_EQ(b->HitPoints, 0);
  EXPECT_EQ(Game.SpawnTimer, 0);
}

TEST_F(GameTest, PowerDecaysToZeroAndNoFurther) {
  form->N2Click(form->N2);
  Game.Power = 2;
  Frame();
  EXPECT_EQ(Game.Power, 1);
  Frame();
  Frame();
  EXPECT_EQ(Game.Power, 0);
}

TEST_F(GameTest, ChainTextFromThreeWithItsRedCapped) {
  struct Case {
    int32_t chain;
    COLORREF colour;
    bool shown;
  } cases[] = {{2, RGB(40, 120, 120), false}, {3, RGB(60, 120, 120), true},
               {12, RGB(240, 120, 120), true}, {13, RGB(255, 120, 120), true},
               {20, RGB(255, 120, 120), true}};
  form->N2Click(form->N2);
  for (const auto& c : cases) {
    Game.Chain = c.chain;
    Frame();
    const int n = CountColour(RECT{120, 0, 320, 30}, c.colour);
    if (c.shown)
      EXPECT_GT(n, 10) << c.chain << "連鎖 in its colour at (120, 0)";
    else
      EXPECT_EQ(n, 0) << c.chain;
  }
}

TEST_F(GameTest, HeadsUpTextAndGameOverScreenAreDrawn) {
  form->N2Click(form->N2);
  Frame();
  EXPECT_GT(CountColour(RECT{0, 0, 100, 80}, RGB(255, 255, 255)), 50) << "the white texts";
  Game.Playing = false;
  Frame();
  EXPECT_GT(CountColour(RECT{10, 60, 200, 110}, RGB(255, 255, 0)), 50) << "Game Over in yellow";
  EXPECT_GT(CountColour(RECT{10, 60, 200, 110}, RGB(0, 0, 128)), 50) << "on navy";
  EXPECT_GT(CountColour(RECT{40, 120, 200, 200}, RGB(255, 255, 255)), 50) << "the results";
}

// The Game Over screen does not change: its frames come slowly, with the timer still
// running, and a new game plays at the full rate again.
TEST_F(GameTest, GameOverScreenRestsUntilTheNextGame) {
  form->N2Click(form->N2);
  Frame();
  Game.Playing = false;
  Frame();
  EXPECT_TRUE(form->DXTimer->Enabled());
  EXPECT_EQ(form->DXTimer->Interval(), kRestingFrameInterval);
  form->N2Click(form->N2);
  EXPECT_EQ(form->DXTimer->Interval(), kFrameInterval);
}

TEST_F(GameTest, SpeedItemTakesEffectOnTheNextFrameAndOutlivesTheGame) {
  form->N2Click(form->N2);
  Hold(VK_LEFT);
  Frame();
  EXPECT_DOUBLE_EQ(Paddle()->PosX, 128 - 4.8);
  host.PressKey(form->Handle(), '3');
  Pump();
  EXPECT_EQ(Game.PaddleSpeed, 500);
  Frame();
  EXPECT_DOUBLE_EQ(Paddle()->PosX, 128 - 4.8 - 8);
  form->N2Click(form->N2);
  EXPECT_EQ(Game.PaddleSpeed, 500);
  form->N10Click(form->N10);
  EXPECT_EQ(Game.PaddleSpeed, 100);
}

TEST_F(GameTest, PauseOnlyTogglesTheTimerDuringAGame) {
  form->N6Click(form->N6);
  EXPECT_FALSE(form->DXTimer->Enabled()) << "no game: the timer stays off";
  EXPECT_EQ(form->DXDraw->Cursor(), crDefault);
  form->N2Click(form->N2);
  form->N6Click(form->N6);
  EXPECT_FALSE(form->DXTimer->Enabled());
  EXPECT_EQ(form->DXDraw->Cursor(), crDefault);
  form->N6Click(form->N6);
  EXPECT_TRUE(form->DXTimer->Enabled());
  EXPECT_EQ(form->DXDraw->Cursor(), crNone);
  form->N3Click(form->N3);
  EXPECT_FALSE(form->DXTimer->Enabled()) << "minimising pauses";
}

// Another program in front: the input reads nothing, so no frame may run; the first
// frame after coming back counts its lag from that moment.
TEST_F(GameTest, NoFramesRunWhileAnotherProgramHasTheKeyboard) {
  std::vector<int32_t> lags;
  const TDXTimerEvent frame = form->DXTimer->OnTimer;
  form->DXTimer->OnTimer = [&](TObject* sender, int32_t lag) {
    lags.push_back(lag);
    frame(sender, lag);
  };
  host.OnWait = [this] { host.Post([] {}); };  // the loop never waits for good
  auto run = [this](int turns) {
    for (int i = 0; i < turns; ++i) {
      host.Advance(4);
      Application->HandleMessage();
    }
  };
  form->N2Click(form->N2);
  run(100);
  ASSERT_FALSE(lags.empty()) << "the game runs while the window is in front";

  host.Activate(nullptr);
  Pump();
  EXPECT_EQ(form->Caption(), "Vantir [Pause]");
  const double ballY = Ball()->PosY;
  const int32_t spawn = Game.SpawnTimer;
  lags.clear();
  host.Advance(5000);
  run(500);
  EXPECT_TRUE(lags.empty()) << lags.size() << " frames ran in the background";
  EXPECT_EQ(Ball()->PosY, ballY);
  EXPECT_EQ(Game.SpawnTimer, spawn);
  EXPECT_TRUE(Game.Playing);

  host.Activate(form->Handle());
  Pump();
  EXPECT_EQ(form->Caption(), "Vantir");
  host.Advance(40);
  Application->HandleMessage();
  ASSERT_FALSE(lags.empty()) << "frames resume";
  EXPECT_EQ(lags[0], 2) << "40 ms since coming back, not the time away";
  EXPECT_NE(Ball()->PosY, ballY);
  form->DXTimer->OnTimer = frame;
}

// A running game whose frames are stopped says so, whatever stopped them.
TEST_F(GameTest, PausedGameSaysSoInTheCaption) {
  // What the caption and the timer were while a window was open in front of the game.
  std::string captionWhileOpen;
  bool runningWhileOpen = true;
  host.OnWait = [&] {
    TForm& top = *Application->Forms(Application->FormCount() - 1);
    if (!top.Modal()) return;
    captionWhileOpen = form->Caption();
    runningWhileOpen = form->DXTimer->Enabled();
    host.PressKey(top.Handle(), VK_ESCAPE);
  };
  Application->CreateForm(scoreform);
  struct Case {
    const char* what;
    std::function<void()> pause;
    bool window;  // the pause is a window's, and ends as it closes
  } cases[] = {{"F2", [&] { host.PressKey(form->Handle(), VK_F2); }, false},
               {"F3", [&] { form->N3Click(form->N3); }, false},
               {"F4", [&] { form->N5Click(form->N5); }, true},
               {"遊び方", [&] { form->N12Click(form->N12); }, true},
               {"バージョン情報", [&] { form->N13Click(form->N13); }, true}};
  for (const auto& c : cases) {
    host.Activate(form->Handle());
    form->N2Click(form->N2);
    Pump();
    EXPECT_EQ(form->Caption(), "Vantir") << c.what;
    captionWhileOpen.clear();
    c.pause();
    Pump();
    if (c.window) {
      // A message box (バージョン情報) is answered by the host without a wait to watch.
      if (!captionWhileOpen.empty()) {
        EXPECT_FALSE(runningWhileOpen) << c.what << ": no frames while the window is open";
        EXPECT_EQ(captionWhileOpen, "Vantir [Pause]") << c.what;
      }
      EXPECT_TRUE(form->DXTimer->Enabled()) << c.what << ": closing the window resumes";
      EXPECT_EQ(form->Caption(), "Vantir") << c.what;
      EXPECT_EQ(form->DXDraw->Cursor(), crNone) << c.what;
      // A pause the player made stays through the window.
      host.PressKey(form->Handle(), VK_F2);
      Pump();
      c.pause();
      Pump();
      EXPECT_FALSE(form->DXTimer->Enabled()) << c.what << " after F2";
      EXPECT_EQ(form->Caption(), "Vantir [Pause]") << c.what << " after F2";
    } else {
      EXPECT_FALSE(form->DXTimer->Enabled()) << c.what;
      EXPECT_EQ(form->Caption(), "Vantir [Pause]") << c.what;
    }
    host.Minimize(form->Handle(), false);  // back from F3
    host.Activate(form->Handle());
    Pump();
    EXPECT_EQ(form->Caption(), "Vantir [Pause]") << c.what << ": in front again, still paused";
    host.PressKey(form->Handle(), VK_F2);
    Pump();
    EXPECT_TRUE(form->DXTimer->Enabled()) << c.what;
    EXPECT_EQ(form->Caption(), "Vantir") << c.what << ": F2 resumes";
  }
  // No game: F2 and the help windows leave the caption alone, and the ranking leaves
  // the Game Over screen's frames stopped.
  Game.Playing = false;
  form->N6Click(form->N6);
  form->N12Click(form->N12);
  EXPECT_EQ(form->Caption(), "Vantir");
  form->N5Click(form->N5);
  EXPECT_FALSE(form->DXTimer->Enabled());
  delete scoreform;
  scoreform = nullptr;
}

// A paused game stays paused when another program takes the foreground and gives it
// back: no frame runs until the player resumes.
TEST_F(GameTest, APausedGameStaysPausedThroughActivation) {
  form->N2Click(form->N2);
  host.PressKey(form->Handle(), VK_F2);
  Pump();
  ASSERT_FALSE(form->DXTimer->Enabled());
  const double ballY = Ball()->PosY;
  host.Activate(nullptr);
  Pump();
  host.Activate(form->Handle());
  Pump();
  EXPECT_FALSE(form->DXTimer->Enabled());
  EXPECT_FALSE(Application->OnIdle) << "frames would run";
  host.Advance(100);
  Application->ProcessMessages();
  EXPECT_EQ(Ball()->PosY, ballY);
  EXPECT_EQ(form->Caption(), "Vantir [Pause]");
}

// The field's notices are drawn only where the program turns them on (the player's
// own play): headless play, replays and a game that plays itself draw what they always
// drew. Where they are on, they come in the current language: the start hint, and a
// pause notice that says how the game goes on.
class FieldNoticeTest : public GameTest {
 protected:
  std::string BackBytes() {
    TDirectDrawSurface* back = form->DXDraw->BackSurface();
    DDSURFACEDESC d;
    EXPECT_TRUE(back->LockPixels(nullptr, d));
    std::string bytes(static_cast<const char*>(d.lpSurface), static_cast<size_t>(d.lPitch) * 480);
    back->UnlockPixels();
    return bytes;
  }
  const RECT band{0, 200, 320, 300};
  const COLORREF navy = RGB(0, 0, 128);
};

TEST_F(FieldNoticeTest, OffAsTheWindowIsMadeNothingChanges) {
  EXPECT_EQ(CountColour(RECT{0, 0, 320, 480}, RGB(0, 0, 0)), 320 * 480) << "a black start screen";
  form->N2Click(form->N2);
  Frame();
  const std::string lastFrame = BackBytes();
  form->N6Click(form->N6);
  form->DXTimerDeactivate(form->DXTimer);
  SetLanguage(lgEnglish);
  form->DXTimerActivate(form->DXTimer);
  SetLanguage(lgJapanese);
  EXPECT_EQ(BackBytes(), lastFrame) << "a paused game's field is its last frame";
}

TEST_F(FieldNoticeTest, OnTheStartHintAndThePauseNoticeInTheCurrentLanguage) {
  form->SetShowFieldNotices(true);
  EXPECT_GT(CountColour(band, navy), 1000) << "the start hint's band";
  EXPECT_GT(CountColour(band, RGB(255, 255, 0)), 30) << "its first line";
  const std::string japaneseHint = BackBytes();
  SetLanguage(lgEnglish);
  EXPECT_NE(BackBytes(), japaneseHint) << "shown again in English at once";
  SetLanguage(lgJapanese);
  EXPECT_EQ(BackBytes(), japaneseHint);

  form->N2Click(form->N2);
  Frame();
  EXPECT_EQ(CountColour(band, navy), 0) << "a game's frames have no band";
  struct Case {
    const char* what;
    std::function<void()> pause, resume;
  } cases[] = {
      {"F2", [&] { form->N6Click(form->N6); }, [&] { form->N6Click(form->N6); }},
      {"another program", [&] { form->DXTimerDeactivate(form->DXTimer); },
       [&] { form->DXTimerActivate(form->DXTimer); }},
  };
  std::vector<std::string> notices;
  for (const auto& c : cases) {
    c.pause();
    EXPECT_GT(CountColour(band, navy), 1000) << c.what << ": the pause notice";
    EXPECT_GT(CountColour(RECT{0, 0, 100, 80}, RGB(255, 255, 255)), 50) << c.what << ": over the paused scene";
    notices.push_back(BackBytes());
    c.resume();
    Frame();
    EXPECT_EQ(CountColour(band, navy), 0) << c.what << ": gone with the next frame";
  }
  EXPECT_NE(notices[0], notices[1]) << "each pause says how it goes on";
}

// A host names the ways it offers (the page: a tap on a touch screen, a pad's start
// button): the first offered is the main line, and every line fits the field.
TEST_F(FieldNoticeTest, TheStartHintNamesTheWaysOfferedAndFitsTheField) {
  struct Case {
    const char* what;
    TStartWays ways;
    std::vector<const char*> lines;
  } cases[] = {
      {"the desktop", {}, {kStartHintKey, kStartHintMenu}},
      {"a touch screen and a pad", {.Tap = true, .Pad = true}, {kStartHintTap, kStartHintKeyToo, kStartHintPadToo, kStartHintMenu}},
      {"a pad and no key", {.Key = false, .Pad = true}, {kStartHintPad, kStartHintMenu}},
      {"the menu alone", {.Key = false}, {kStartHintMenuOnly}},
  };
  const RECT edges[] = {{0, 0, 3, 480}, {317, 0, 320, 480}};
  for (const TLanguage language : {lgJapanese, lgEnglish}) {
    SetLanguage(language);
    for (const Case& c : cases) {
      std::vector<std::string> expected;
      for (const char* line : c.lines) expected.push_back(Translate(line));
      EXPECT_EQ(StartHintLines(c.ways), expected) << c.what;
      form->StartWays = c.ways;
      form->SetShowFieldNotices(true);
      for (const RECT& edge : edges)
        EXPECT_EQ(CountColour(edge, navy) + CountColour(edge, RGB(0, 0, 0)), 3 * 480)
            << c.what << " in " << LanguageCode(language) << ": a line reaches the field's edge";
    }
  }
  SetLanguage(lgJapanese);
}

TEST_F(GameTest, CaptionFollowsTheTimersActivation) {
  form->DXTimerDeactivate(form->DXTimer);
  EXPECT_EQ(form->Caption(), "Vantir [Pause]");
  form->DXTimerActivate(form->DXTimer);
  EXPECT_EQ(form->Caption(), "Vantir");
}

TEST_F(GameTest, StartDuringAGameStartsOver) {
  form->N2Click(form->N2);
  Hold(VK_LEFT);
  Frames(150);
  Release(VK_LEFT);
  Game.Score = 777;
  Ball()->Kill();  // killed but not yet removed
  form->N2Click(form->N2);
  EXPECT_EQ(form->DXSpriteEngine->SpriteTree()->ChildCount(), 2);
  EXPECT_TRUE(All<Tblock>().empty());
  EXPECT_EQ(Paddle()->PosX, 128);
  EXPECT_EQ(Ball()->PosY, 400);
  EXPECT_FALSE(Ball()->IsDead());
  EXPECT_EQ(Game.Score, 0);
  EXPECT_EQ(Game.SpawnTimer, 0);
}

TEST_F(GameTest, BallBouncesOffTheWallsButNotTheBottom) {
  form->N2Click(form->N2);
  Tball* ball = Ball();
  ball->PosX = -0.5 + 2;
  ball->PosY = 200;
  ball->VelX = -2;
  ball->VelY = 0;
  Frame();
  EXPECT_DOUBLE_EQ(ball->PosX, -0.5) << "not moved back inside";
  EXPECT_EQ(ball->VelX, 2);
  EXPECT_TRUE(ball->PixelExact);

  // Each wall turns the ball only once it is past it: 0 on the left and at the top,
  // 288 (the field's width less the ball's) on the right.
  const struct {
    double x, y, velX, velY;  // where the move ends, and the velocity before it
    double turnedVelX, turnedVelY;
  } walls[] = {
      {0, 200, -2, 0, -2, 0},          {-0.01, 200, -2, 0, 2, 0},
      {288, 200, 2, 0, 2, 0},          {288.01, 200, 2, 0, -2, 0},
      {287.5, 200, -2, 0, -2, 0},      {289, 200, -2, 0, -2, 0},  // past it, already turned
      {100, 0, 0, -3, 0, -3},          {100, -0.01, 0, -3, 0, 3},
      {100, -0.5, 0, 3, 0, 3},
  };
  for (const auto& w : walls) {
    ball->PosX = w.x - w.velX;
    ball->PosY = w.y - w.velY;
    ball->VelX = w.velX;
    ball->VelY = w.velY;
    Frame();
    EXPECT_EQ(ball->VelX, w.turnedVelX) << "ending at " << w.x << ", " << w.y;
    EXPECT_EQ(ball->VelY, w.turnedVelY) << "ending at " << w.x << ", " << w.y;
  }

  ball->PosX = 100;
  ball->VelX = 0;
  ball->VelY = 0;
  ball->PosY = 480;
  Frame();
  EXPECT_TRUE(Game.Playing) << "480 exactly is still in the field";
  ball->PosY = 480.01;
  Frame();
  EXPECT_FALSE(Game.Playing);
  EXPECT_TRUE(All<Tball>().empty()) << "killed and removed in the frame";
}

TEST_F(GameTest, PaddleStepsPastTheEdgeOnceAndShowsUpAndDown) {
  form->N2Click(form->N2);
  Paddle()->PosX = 0.1;
  Hold(VK_LEFT);
  Frame();
  EXPECT_DOUBLE_EQ(Paddle()->PosX, 0.1 - 4.8);
  Frame();
  EXPECT_DOUBLE_EQ(Paddle()->PosX, 0.1 - 4.8) << "stops once outside";
  Release(VK_LEFT);

  // What the paddle adds to the ball follows the keys held: up and down push it up
  // or down, left and right push it that way.
  struct Case {
    BYTE key;
    const char* picture;
    double addX, addY;
  } cases[] = {{VK_UP, "p3", 0, -0.8}, {VK_DOWN, "p2", 0, 0.8}, {VK_LEFT, "p1", -0.8, 0}, {VK_RIGHT, "p1", 0.8, 0}};
  for (const auto& c : cases) {
    Paddle()->PosX = 128;
    Hold(c.key);
    // The ball comes down onto the paddle's top face; the paddle's scan sees where it
    // stood after the previous frame.
    Ball()->PosX = 144;
    Ball()->PosY = 425;
    Ball()->VelX = 0;
    Ball()->VelY = 5;
    Game.Chain = 4;
    Frame();
    EXPECT_EQ(Paddle()->ImageItem, Picture(c.picture));
    EXPECT_EQ(Paddle()->DirY, c.addY > 0 ? 1 : c.addY < 0 ? -1 : 0);
    EXPECT_EQ(Paddle()->DirX, c.addX > 0 ? 1 : c.addX < 0 ? -1 : 0);
    EXPECT_DOUBLE_EQ(Ball()->VelY, -5 + c.addY) << c.picture;
    EXPECT_DOUBLE_EQ(Ball()->VelX, c.addX) << c.picture;
    EXPECT_EQ(Game.Chain, 0) << "touching the paddle ends the chain";
    Release(c.key);
  }
  Frame();
  EXPECT_EQ(Paddle()->ImageItem, Picture("p1"));
}

TEST_F(GameTest, BlockThatFallsPastTheBottomComesBackHarder) {
  form->N2Click(form->N2);
  Ball()->PosY = 100;  // out of the way
  Tblock* b = BlockAt(10, 480);
  Frame();
  EXPECT_EQ(b->ImageItem, Picture("block2"));
  EXPECT_EQ(b->PosY, 0);
  EXPECT_GE(b->PosX, 0);
  EXPECT_LE(b->PosX, 255);
  EXPECT_EQ(b->HitPoints, 100);
  b->PosY = 480;
  Frame();
  EXPECT_EQ(b->HitPoints, 200);
}

TEST_F(GameTest, ScoringOfHitsAndBreaks) {
  form->N2Click(form->N2);
  Tball* ball = Ball();
  ball->VelX = 0;
  ball->VelY = -5;
  ball->Speed = 5;
  bool done = true;

  // A first hit on a fresh block.
  Tblock* first = BlockAt(140, 380);
  first->Collide(ball, done);
  EXPECT_FALSE(done);
  EXPECT_EQ(Game.Score, 50);
  EXPECT_EQ(Game.Chain, 1);
  EXPECT_EQ(Game.BlocksBroken, 1);
  EXPECT_DOUBLE_EQ(Game.FallSpeed, 0.3);
  EXPECT_EQ(Game.Power, 50);
  EXPECT_TRUE(first->IsDead());

  // The third break in a row earns 150 on top of power and speed.
  BlockAt(140, 380)->Collide(ball, done);
  const int32_t before = Game.Score;
  const int32_t power = Game.Power;
  ball->Speed = 5;
  BlockAt(140, 380)->Collide(ball, done);
  EXPECT_EQ(Game.Chain, 3);
  EXPECT_EQ(Game.Score - before, power + 50 + 150);
  EXPECT_DOUBLE_EQ(Game.FallSpeed, 2 * 0.01 + 0.3);
  EXPECT_EQ(Game.MaxChain, 3);

  // The tenth earns 3000.
  Game.Chain = 9;
  const int32_t beforeTenth = Game.Score;
  const int32_t powerAtTenth = Game.Power;
  ball->Speed = 5;
  BlockAt(140, 380)->Collide(ball, done);
  EXPECT_EQ(Game.Score - beforeTenth, powerAtTenth + 50 + 3000);
  EXPECT_EQ(Game.MaxChain, 10);

  // A block that survives: scores the power, wears down, nudges the ball sideways.
  Game.Power = 60;
  const int32_t chain = Game.Chain;
  Tblock* hard = BlockAt(140, 380, 100);
  const double velX = ball->VelX;
  hard->Collide(ball, done);
  EXPECT_EQ(hard->HitPoints, 40);
  EXPECT_FALSE(hard->IsDead());
  EXPECT_EQ(Game.Chain, chain);
  EXPECT_EQ(Game.Power, 110);
  EXPECT_GE(ball->VelX - velX, 0);
  EXPECT_LE(ball->VelX - velX, 0.9 + 1e-12);
}

TEST_F(GameTest, GameEndsOnceWhenBallAndBlockEndItInOneFrame) {
  AnswerPrompts("ＡＢＣ");
  form->N2Click(form->N2);
  Game.Score = 6000;  // first place
  // A block on the paddle and the ball leaving the bottom, in the same frame.
  BlockAt(Paddle()->PosX, Paddle()->PosY - 4);
  Ball()->PosX = 10;
  Ball()->PosY = 479;
  Ball()->VelX = 0;
  Ball()->VelY = 5;
  Frame();
  EXPECT_FALSE(Game.Playing);
  EXPECT_EQ(prompts, 1) << "one name asked";
  EXPECT_EQ(promptCaption, "1位入賞");
  EXPECT_EQ(Game.Ranking[1].Points, 6000);
  EXPECT_EQ(Game.Ranking[2].Points, 5000) << "entered once";
  EXPECT_TRUE(form->DXTimer->Enabled()) << "the game-over screen runs on";
  EXPECT_EQ(form->DXDraw->Cursor(), crDefault);

  TRankingTable saved;
  LoadRanking(saved, 0);
  EXPECT_EQ(saved[1].Points, 6000);
  EXPECT_EQ(saved[1].NameSjis(), Game.Ranking[1].NameSjis());
  EXPECT_EQ(std::filesystem::file_size("Vantir.rnk"), 480u);
}

TEST_F(GameTest, ResultOutsideTheTopTenIsNotAskedForButSaved) {
  AnswerPrompts("x");
  form->N2Click(form->N2);
  Game.Score = 100;
  Ball()->PosY = 481;
  Ball()->VelY = 0;
  Frame();
  EXPECT_FALSE(Game.Playing);
  EXPECT_EQ(prompts, 0);
  EXPECT_TRUE(std::filesystem::exists("Vantir.rnk")) << "saved after every game";
}



// The world ranking as the window sees it: what the window hands it.
class TFakeWorld : public TWorldRanking {
 public:
  bool On() const override { return on; }
  void SetOn(bool value) override { on = value; }
  void Send(TWorldResult result) override { sent.push_back(std::move(result)); }
  void FetchTop() override { ++fetches; }
  TWorldTop Top() const override { return {}; }
  bool on = false;
  std::vector<TWorldResult> sent;
  int fetches = 0;
};

// The menu item shows only where there is a world ranking and is off until chosen;
// chosen, a placing result goes with the recording of the game that reached it, and
// nothing else does.
TEST_F(GameTest, AWorldRankingTakesPlacingResultsWithTheirRecordingsOnceChosen) {
  EXPECT_FALSE(form->N17->Visible());
  TFakeWorld world;
  form->LanguageSettingsFile = dir + "/config/vantir/settings";
  Application->CreateForm(scoreform);
  form->SetWorldRanking(&world);
  EXPECT_TRUE(form->N17->Visible());
  EXPECT_FALSE(form->N17->Checked());
  AnswerPrompts("Taro");
  auto playTo = [this](int32_t score, int frames) {
    form->N2Click(form->N2);
    Frames(frames - 1);
    Game.Score = score;
    Ball()->PosY = 481;
    Ball()->VelY = 0;
    Frame();
    ASSERT_FALSE(Game.Playing);
  };
  playTo(6000, 30);
  EXPECT_TRUE(world.sent.empty()) << "sent before the player chose";

  form->N17->Click();
  EXPECT_TRUE(world.on);
  EXPECT_TRUE(form->N17->Checked());
  EXPECT_TRUE(ReadWorldSettings(form->LanguageSettingsFile).On) << "the choice is kept";
  playTo(7000, 40);
  ASSERT_EQ(world.sent.size(), 1u);
  EXPECT_EQ(world.sent[0].Name, "Taro");
  const TReplay game = DecodeReplay(world.sent[0].Recording, "sent");
  EXPECT_EQ(game.Result.Score, 7000);
  EXPECT_EQ(game.Result.EndFrame, 40u);
  EXPECT_EQ(game.FrameCount(), 40u);
  playTo(100, 5);
  EXPECT_EQ(world.sent.size(), 1u) << "a result outside the ten is not sent";

  std::vector<std::string> listed;
  host.OnWait = [&] {
    TForm& top = *Application->Forms(Application->FormCount() - 1);
    if (!top.Modal()) return;
    for (int i = 0; i < scoreform->Memo1->Lines()->Count(); ++i) listed.push_back(scoreform->Memo1->Lines()->Get(i));
    host.PressKey(top.Handle(), VK_ESCAPE);
  };
  form->N5Click(form->N5);
  EXPECT_EQ(world.fetches, 1) << "the ranking window asks for the world's best";
  ASSERT_GE(listed.size(), 13u);
  EXPECT_EQ(listed[12], "世界ランキング");
  AnswerPrompts("Taro");

  form->N17->Click();
  EXPECT_FALSE(ReadWorldSettings(form->LanguageSettingsFile).On);
  playTo(8000, 10);
  EXPECT_EQ(world.sent.size(), 1u) << "sent after the player turned it off";
  form->SetWorldRanking(nullptr);
  EXPECT_EQ(form->PlayHook, nullptr) << "the recorder leaves";
  delete scoreform;
  scoreform = nullptr;
}

// --autoplay: the game played itself, so the player's ranking is neither asked nor
// written.
TEST_F(GameTest, AGameThatPlaysItselfEntersNothing) {
  AnswerPrompts("x");
  form->AutoPlay = true;
  form->N2Click(form->N2);
  Game.Score = 6000;
  Ball()->PosY = 481;
  Ball()->VelY = 0;
  Frame();
  EXPECT_FALSE(Game.Playing);
  EXPECT_EQ(prompts, 0);
  EXPECT_EQ(Game.Ranking[1].Points, 5000);
  EXPECT_FALSE(std::filesystem::exists("Vantir.rnk"));
  EXPECT_TRUE(form->DXTimer->Enabled()) << "the game-over screen runs on";
}

// ヘルプ: 遊び方 lists the rules and keys in a window of their own, which Esc closes;
// バージョン情報 names the program, its version and licence.
TEST_F(GameTest, HelpMenuShowsTheRulesAndTheVersion) {
  std::string shown, caption;
  host.OnWait = [&] {
    TForm& top = *Application->Forms(Application->FormCount() - 1);
    if (!top.Modal()) return;
    caption = top.Caption();
    for (int i = 0; i < top.ControlCount(); ++i)
      if (auto* memo = dynamic_cast<TMemo*>(top.Controls(i))) shown = memo->Lines()->Text();
    host.PressKey(top.Handle(), VK_ESCAPE);
  };
  const int forms = Application->FormCount();
  host.ChooseMenuItem(form->Handle(), form->N12->Command());
  Pump();
  EXPECT_EQ(caption, "遊び方");
  EXPECT_NE(shown.find("ゲームオーバー"), std::string::npos) << shown;
  EXPECT_NE(shown.find("連鎖"), std::string::npos) << shown;
  EXPECT_NE(shown.find("F2　一時停止"), std::string::npos) << shown;
  EXPECT_EQ(Application->FormCount(), forms) << "the window is gone once closed";

  host.ChooseMenuItem(form->Handle(), form->N13->Command());
  Pump();
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(host.MessageBoxes()[0].caption, "バージョン情報");
  const std::string about = host.MessageBoxes()[0].text;
  EXPECT_NE(about.find("Vantir"), std::string::npos) << about;
  EXPECT_NE(about.find(std::string("バージョン ") + kProgramVersion), std::string::npos) << about;
  EXPECT_NE(about.find("zlib ライセンス"), std::string::npos) << about;
}

// A ranking file that cannot be written: the player is told which file and that the
// ranking was not saved, and the game ends as usual with its Game Over screen.
TEST_F(GameTest, FailedSaveIsReportedAndTheGameEndsAsUsual) {
  std::filesystem::create_directory("Vantir.rnk");
  form->N2Click(form->N2);
  Ball()->PosY = 481;
  Ball()->VelY = 0;
  Frame();
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  const std::string text = host.MessageBoxes()[0].text;
  EXPECT_NE(text.find((std::filesystem::current_path() / "Vantir.rnk").string()), std::string::npos) << text;
  EXPECT_NE(text.find("保存されていません"), std::string::npos) << text;
  EXPECT_FALSE(Game.Playing);
  EXPECT_TRUE(form->DXTimer->Enabled());
  Frame();
  EXPECT_GT(CountColour(RECT{10, 60, 200, 110}, RGB(255, 255, 0)), 50) << "Game Over in yellow";
  form->N2Click(form->N2);
  EXPECT_TRUE(Game.Playing) << "F1 plays on";
}

// On a read-only file system the ranking cannot be kept. A save that fails names that
// cause, not denied access; once the program has checked the folder at its start and
// told the player (with the cause, before a game), a game plays, its result is kept for
// this run and nothing more is said.
TEST_F(GameTest, ARankingThatCannotBeKeptIsToldOnceBeforePlayingWithItsCause) {
  if (!test_support::CanChangeProcesses()) GTEST_SKIP() << test_support::kNeedsSuperuser;
  const std::string seen = test_support::RunOverReadOnlyFolder(dir, [&] {
    std::string wrong;
    auto playToTheEnd = [&](int score) {
      form->N2Click(form->N2);
      Game.Score = score;
      Ball()->PosY = 481;
      Ball()->VelY = 0;
      Frame();
      if (Game.Playing) wrong += "the game did not end; ";
    };
    AnswerPrompts("Kenji");
    playToTheEnd(6000);
    const auto& boxes = host.MessageBoxes();
    if (boxes.size() != 1 || boxes[0].text.find("読み取り専用のファイルシステムです") == std::string::npos)
      wrong += "a failed save without its cause; ";

    form->CheckRankingKept();
    if (boxes.size() != 2 || boxes[1].text.find("Read-only file system") == std::string::npos ||
        boxes[1].text.find((std::filesystem::current_path() / "Vantir.rnk").string()) == std::string::npos)
      wrong += "not told at the start with the file and the cause; ";
    playToTheEnd(7000);
    if (boxes.size() != 2) wrong += "told again after the game: " + boxes.back().text + "; ";
    if (Game.Ranking[1].Points != 7000 || Game.Ranking[1].NameSjis() != "Kenji")
      wrong += "the result is not kept for this run; ";
    if (prompts != 2) wrong += "the name was not asked; ";
    return wrong;
  });
  EXPECT_EQ(seen, "");
}

// A replay watched in the window says so in the caption, also with " [Pause]" after
// it, and says when it has ended; its game over shows the Game Over screen.
TEST_F(GameTest, AReplaySaysWhatItIsAndWhenItEnded) {
  TPlayOptions record;
  record.RecordFile = "game.vrp";
  const TDXTimerEvent frame = form->DXTimer->OnTimer;
  {
    TPlaySession recorder(record);
    AttachPlaySession(form, recorder, 0, {});
    form->N2Click(form->N2);
    Hold(VK_LEFT);  // away from the ball, which soon leaves the bottom
    for (int i = 0; i < 400 && Game.Playing; ++i) form->DXTimer->OnTimer(form->DXTimer, 0);
    Release(VK_LEFT);
    ASSERT_FALSE(Game.Playing);
    EXPECT_EQ(form->Caption(), "Vantir") << "play has no note";
    form->PlayHook = nullptr;
    form->DXTimer->OnTimer = frame;
  }
  ASSERT_TRUE(std::filesystem::exists("game.vrp"));

  TPlayOptions replay;
  replay.ReplayFile = "game.vrp";
  TPlaySession session(replay);
  TReplayWatch watch(form, session);
  form->N2Click(form->N2);
  EXPECT_EQ(form->Caption(), "Vantir [リプレイ]");
  form->DXTimerDeactivate(form->DXTimer);
  EXPECT_EQ(form->Caption(), "Vantir [リプレイ] [Pause]");
  form->DXTimerActivate(form->DXTimer);
  for (int i = 0; i < 400 && Game.Playing; ++i) form->DXTimer->OnTimer(form->DXTimer, 0);
  EXPECT_FALSE(Game.Playing) << "the replayed game ends as it did";
  EXPECT_EQ(form->Caption(), "Vantir [リプレイ終了]");
  form->DXTimer->OnTimer(form->DXTimer, 0);
  EXPECT_GT(CountColour(RECT{10, 60, 200, 110}, RGB(255, 255, 0)), 50) << "Game Over in yellow";
  form->N2Click(form->N2);
  EXPECT_EQ(form->Caption(), "Vantir [リプレイ]") << "F1 watches it again";
  form->PlayHook = nullptr;
}

TEST_F(GameTest, GamepadPlaysOnlyWhenEnabled) {
  const int pad = host.Joysticks.Attach();
  host.Joysticks.MoveAxis(pad, 0, 32767);  // pushed right
  form->N2Click(form->N2);
  Frame();
  EXPECT_EQ(Paddle()->PosX, 128) << "stored disabled";
  form->EnableGamepad();
  Frame();
  EXPECT_DOUBLE_EQ(Paddle()->PosX, 128 + 4.8);
}

}  // namespace

namespace {

// The language menu: English shows at once (the caption's notes, the check marks) and
// is kept in the settings file for the next run; 日本語 brings the stored texts back.
TEST_F(GameTest, TheLanguageMenuSwitchesAtOnceAndKeepsTheChoice) {
  form->LanguageSettingsFile = dir + "/config/vantir/settings";
  ASSERT_TRUE(form->N15->Checked());
  form->SetCaptionNote(kReplayCaptionNote);
  EXPECT_EQ(form->Caption(), "Vantir [リプレイ]");

  form->N16->Click();
  EXPECT_EQ(CurrentLanguage(), lgEnglish);
  EXPECT_TRUE(form->N16->Checked());
  EXPECT_FALSE(form->N15->Checked());
  EXPECT_EQ(form->Caption(), "Vantir [Replay]");
  EXPECT_EQ(ShownMenuString(GetMenu(form->Handle()), 1), "Settings");
  EXPECT_EQ(ReadKeptLanguage(form->LanguageSettingsFile), lgEnglish);
  EXPECT_EQ(form->N4->Caption(), "設定") << "the stored form's texts stay as they are";
  EXPECT_EQ(AboutText().find("Vantir\nVersion "), 0u) << "the help menu's texts follow: " << AboutText();

  form->N15->Click();
  EXPECT_EQ(CurrentLanguage(), lgJapanese);
  EXPECT_EQ(form->Caption(), "Vantir [リプレイ]");
  EXPECT_EQ(ReadKeptLanguage(form->LanguageSettingsFile), lgJapanese);
}

// A choice that cannot be kept is told, and holds for this run all the same.
TEST_F(GameTest, AChoiceOfLanguageThatCannotBeKeptIsTold) {
  std::ofstream(dir + "/file") << "x";
  form->LanguageSettingsFile = dir + "/file/vantir/settings";
  form->N16->Click();
  EXPECT_EQ(CurrentLanguage(), lgEnglish);
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_NE(host.MessageBoxes()[0].text.find("Could not keep the choice of language in " + dir + "/file/vantir/settings"),
            std::string::npos)
      << host.MessageBoxes()[0].text;
  SetLanguage(lgJapanese);
}

}  // namespace
