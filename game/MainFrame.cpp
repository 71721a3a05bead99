// One frame of the game: input, movement, drawing with the heads-up text, the decay
// of the power and the next block; after a game the frozen scene with its results.
#include <algorithm>
#include <optional>
#include <string>

#include "game/Ball.h"
#include "game/GameState.h"
#include "game/MainForm.h"
#include "game/PlayerSprite.h"
#include <vantir/platform/base/Colors.h>

namespace {

// The back surface's canvas for one frame; given back also when the frame fails (a
// failed save of the ranking, say), so the next frames can draw.
class TFrameCanvas {
 public:
  explicit TFrameCanvas(TDirectDrawSurface* surface) : canvas_(surface->AcquireCanvas()) {}
  ~TFrameCanvas() { canvas_->ReleaseCanvas(); }
  TFrameCanvas(const TFrameCanvas&) = delete;
  TFrameCanvas& operator=(const TFrameCanvas&) = delete;
  TCanvas& operator*() const { return *canvas_; }

 private:
  TDirectDrawSurfaceCanvas* canvas_;
};

}  // namespace

void TMainForm::DXTimerTimer(TObject*, int32_t) {
  if (!DXDraw->IsDrawable()) return;
  DXInput->UpdateInput();
  if (AutoPlay && Game.Playing) SteerTowardsBall();
  if (PlayHook && Game.Playing) TakeFrameInputFromHook();

  TDirectDrawSurface* back = DXDraw->BackSurface();
  if (Game.Playing) {
    gameOverShown_ = false;
    {
      std::optional<TFrameCanvas> canvas;
      if (DrawFrames) canvas.emplace(back);
      DXSpriteEngine->MoveAll(16);
      DXSpriteEngine->RemoveDead();
      if (canvas) {
        back->ClearSurface(0);
        DXSpriteEngine->DrawAll();
        DrawPlayingText(**canvas);
      }
    }
    if (Game.Power > 0) --Game.Power;
    if (++Game.SpawnTimer == 100) {
      Game.SpawnTimer = 0;
      SpawnBlock();
    }
  } else {
    // Nothing moves on the Game Over screen: it is drawn once, and the frames come
    // slowly until the next game (the timer runs on, as the game-over screen's has).
    if (gameOverShown_) return;
    gameOverShown_ = true;
    DXTimer->SetInterval(kRestingFrameInterval);
    DXSpriteEngine->RemoveDead();
    if (!DrawFrames) return;
    TFrameCanvas canvas(back);
    back->ClearSurface(0);
    DXSpriteEngine->DrawAll();
    DrawGameOverText(*canvas);
  }
  if (DrawFrames) DXDraw->Present();
}

namespace {

// Where a notice's band begins: below the heads-up text and the Game Over panel.
constexpr int kNoticeTop = 216;

}  // namespace

void TMainForm::ShowFieldNotice() {
  if (!showFieldNotices_ || !DXDraw->IsDrawable()) return;
  // An inactive game's timer stays enabled (it only stops producing frames).
  const bool paused = Game.Playing && (!DXTimer->Enabled() || inactive_);
  std::vector<std::string> lines;
  if (paused)
    lines = PauseNoticeLines(windowPause_            ? TPauseCause::Window
                             : !DXTimer->Enabled()   ? TPauseCause::Player
                                                     : TPauseCause::OtherProgram);
  else if (!Game.Playing && !gameStarted_)
    lines = StartHintLines(StartWays);
  else
    return;
  TDirectDrawSurface* back = DXDraw->BackSurface();
  {
    // The paused scene as its last frame drew it (nothing moved since), under the notice.
    TFrameCanvas canvas(back);
    back->ClearSurface(0);
    if (paused) {
      DXSpriteEngine->DrawAll();
      DrawPlayingText(*canvas);
    }
    DrawFieldNotice(*canvas, lines, back->Width(), kNoticeTop);
  }
  DXDraw->Present();
}

void TMainForm::SetShowFieldNotices(bool show) {
  showFieldNotices_ = show;
  ShowFieldNotice();
}

void TMainForm::DrawPlayingText(TCanvas& canvas) {
  canvas.Brush()->SetStyle(bsClear);
  canvas.Font()->SetColor(RGB(255, 255, 255));
  canvas.Font()->SetSize(12);
  canvas.TextOut(0, 0, "Score:" + std::to_string(Game.Score));
  canvas.TextOut(0, 20, "Block:" + std::to_string(Game.BlocksBroken));
  canvas.TextOut(0, 40, "Power:" + std::to_string(Game.Power));
  canvas.TextOut(0, 60, "FPS: " + std::to_string(DXTimer->FramesPerSecond()));
  canvas.Font()->SetColor(RGB(static_cast<uint8_t>(std::min(Game.Chain * 20, 255)), 120, 120));
  canvas.Font()->SetSize(16);
  if (Game.Chain > 2) canvas.TextOut(120, 0, Format(kChainText, Game.Chain));
}

void TMainForm::DrawGameOverText(TCanvas& canvas) {
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(RGB(0, 0, 128));
  canvas.Font()->SetColor(RGB(255, 255, 0));
  canvas.Font()->SetSize(32);
  canvas.TextOut(10, 60, "Game Over");
  canvas.Font()->SetColor(RGB(255, 255, 255));
  canvas.Font()->SetSize(12);
  canvas.TextOut(40, 120, "Score:" + std::to_string(Game.Score));
  canvas.TextOut(40, 140, "Block:" + std::to_string(Game.BlocksBroken));
  canvas.TextOut(40, 160, "MaxSpeed:" + std::to_string(Game.MaxSpeed));
  canvas.TextOut(40, 180, Format(kMaxChainText, Game.MaxChain));
}

void TMainForm::SteerTowardsBall() {
  TSpriteEngine* root = DXSpriteEngine->SpriteTree();
  TPlayerSprite* paddle = nullptr;
  Tball* ball = nullptr;
  for (int i = 0; i < root->ChildCount(); ++i) {
    TSprite* s = root->ChildAt(i);
    if (auto* p = dynamic_cast<TPlayerSprite*>(s)) paddle = p;
    if (auto* b = dynamic_cast<Tball*>(s)) ball = b;
  }
  DXInput->States.Exclude(inLeft);
  DXInput->States.Exclude(inRight);
  if (!paddle || !ball) return;
  // Centre under centre, within a step of the paddle either way.
  const double offset = (ball->PosX + 16) - (paddle->PosX + 32);
  const double step = Game.PaddleSpeed / 1000.0 * 16;
  if (offset < -step / 2) DXInput->States.Include(inLeft);
  if (offset > step / 2) DXInput->States.Include(inRight);
}
