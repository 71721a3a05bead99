// Example 4: a small scrolling shooter, the whole of a game. The cursor keys or a pad
// steer the ship (four frames of animation) over a scrolling tiled background; Space
// or the pad's first button fires, P pauses, Esc ends. A shot destroys an enemy where
// their pixels meet, with a blast (blast.wav).
//   example_scroller [--headless [--frames N]]   headless: N frames (1200) played by a
//                                                script; the same run, the same score
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <vantir/platform/headless/HeadlessHost.h>
#include <vantir/platform/qt/QtHost.h>
#include <vantir/platform/sdl/SdlJoysticks.h>

#include "scroller_form.h"  // TScrollerFormFields: the components scroller.form names

class TScrollerForm : public TScrollerFormFields {
  VANTIR_CLASS(TScrollerForm)
 public:
  using TScrollerFormFields::TScrollerFormFields;
  void FormCreate(TObject* Sender);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void DXTimerTimer(TObject* Sender, int32_t LagCount);

  TWaveCollectionItem* Blast = nullptr;
  int Score = 0, Frame = 0;
  bool Paused = false;
  std::minstd_rand Dice{7};  // the same enemies every run
};
VANTIR_DEFINE_CLASS(TScrollerForm, TScrollerFormFields, [](auto& c) {
  c.Method("FormCreate", &TScrollerForm::FormCreate);
  c.Method("FormKeyDown", &TScrollerForm::FormKeyDown);
  c.Method("DXTimerTimer", &TScrollerForm::DXTimerTimer);
})
TScrollerForm* Form = nullptr;
std::filesystem::path Program;  // blast.wav lies beside it

// A sprite showing a picture of the image list, moving VelX pixels a frame: the ship
// (0), a shot (> 0) or an enemy (< 0).
class TMover : public TImageSprite {
 public:
  TMover(const char* picture, double x, double y, double velX)
      : TImageSprite(Form->DXSpriteEngine->SpriteTree()) {
    ImageItem = Form->ImageList->Items()->FindByName(picture);
    BoxWidth = ImageItem->Width();
    BoxHeight = ImageItem->Height();
    PosX = x, PosY = y, VelX = velX;
  }
  void Advance(int32_t MoveCount) override {
    TImageSprite::Advance(MoveCount);
    PosX += VelX;
    if (PosX < -32 || PosX > 352) Kill();
  }
  double VelX;
};

class TShot : public TMover {
 public:
  TShot(double x, double y) : TMover("shot", x, y, 6) { PixelExact = true; }
  void Advance(int32_t MoveCount) override {
    TMover::Advance(MoveCount);
    CheckCollision();  // Collide for each enemy whose pixels this shot's meet
  }
  void Collide(TSprite* Other, bool& Done) override {
    auto* enemy = dynamic_cast<TMover*>(Other);
    if (!enemy || enemy->VelX >= 0 || enemy->IsDead()) return;
    Other->Kill();
    Kill();
    Form->Score += 10;
    Form->Blast->StartPlayback(false);
    Done = true;
  }
};

class TShip : public TMover {
 public:
  TShip() : TMover("ship", 40, 112, 0) {
    FrameCount = 4, FrameSpeed = 0.15, FrameLooped = true;  // its four pictures in turn
  }
  void Advance(int32_t MoveCount) override {
    TImageSprite::Advance(MoveCount);
    const TInputStates in = Form->DXInput->States;
    PosY = std::clamp(PosY + 2 * (in.Contains(inDown) - in.Contains(inUp)), 0.0, 224.0);
    PosX = std::clamp(PosX + 2 * (in.Contains(inRight) - in.Contains(inLeft)), 0.0, 160.0);
    if (in.Contains(inButton1) && --reload_ <= 0) {
      new TShot(PosX + 16, PosY + 7);
      reload_ = 12;  // frames between shots
    }
  }

 private:
  int reload_ = 0;
};

// A picture of `count` patterns of w x h pixels, drawn by colour(x, y, pattern);
// black is transparent.
template <typename Colour>
void AddPicture(const char* name, int w, int h, int count, Colour colour) {
  TDIB dib;
  dib.Resize(w * count, h, 32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * count; ++x) dib.PutPixel(x, y, colour(x % w, y, x / w));
  TPictureCollectionItem* item = Form->ImageList->Items()->Add();
  item->SetName(name);
  item->Picture()->SetGraphic(&dib);
  item->PatternWidth = w, item->PatternHeight = h;
  item->SetTransparentColor(clBlack);
}

void TScrollerForm::FormCreate(TObject*) {
  Form = this;
  AddPicture("tiles", 16, 16, 2,
             [](int x, int y, int p) { return (x ^ y) & 8 ? 0x203050u : 0x102040u + p * 0x1010u; });
  AddPicture("ship", 16, 16, 4, [](int x, int y, int p) {
    const int off = std::abs(2 * y - 15);  // a nose to the right, a flame flickering behind
    return x >= 4 && off <= 2 * (15 - x) ? 0x40C0FFu : x < 4 && off < 2 + 2 * p ? 0xFF8000u : 0u;
  });
  AddPicture("enemy", 16, 16, 1,
             [](int x, int y, int) { return (x - 8) * (x - 8) + (y - 8) * (y - 8) < 50 ? 0xE04040u : 0u; });
  AddPicture("shot", 8, 2, 1, [](int, int, int) { return 0xFFFF80u; });
  Blast = static_cast<TWaveCollectionItem*>(DXWaveList->Items()->Add());
  Blast->Wave()->LoadFromFile(Program.replace_filename("blast.wav"));
  Blast->ReloadItem();  // the sound device is open already: make its buffer now
  new TShip;
}

void TScrollerForm::FormKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == 'P') Paused = !Paused;
  if (Key == VK_ESCAPE) Close();
}

void TScrollerForm::DXTimerTimer(TObject*, int32_t) {
  if (!DXDraw->IsDrawable()) return;
  DXInput->UpdateInput();
  if (!Paused) {
    if (++Frame % 40 == 0) new TMover("enemy", 330, Dice() % 224, -1.5 - Dice() % 3 * 0.5);
    DXSpriteEngine->MoveAll(16);
    DXSpriteEngine->RemoveDead();
  }
  TDirectDrawSurface* back = DXDraw->BackSurface();
  TPictureCollectionItem* tiles = ImageList->Items()->FindByName("tiles");
  for (int y = 0; y < 240; y += 16)  // the background scrolls a pixel a frame
    for (int x = -(Frame % 16); x < 320; x += 16) tiles->Draw(back, x, y, ((x + Frame) / 16 + y / 16) % 2);
  DXSpriteEngine->DrawAll();
  TDirectDrawSurfaceCanvas* canvas = back->AcquireCanvas();
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetColor(clWhite);
  canvas->TextOut(
      4, 4, "Score " + std::to_string(Score) + "   " + std::to_string(DXTimer->FramesPerSecond()) + " fps");
  if (Paused) canvas->TextOut(140, 112, "Paused");
  canvas->ReleaseCanvas();
  DXDraw->Present();
}

int main(int argc, char** argv) {
  const bool headless = argc > 1 && std::string(argv[1]) == "--headless";
  const int frames = argc > 3 && std::string(argv[2]) == "--frames" ? std::atoi(argv[3]) : 1200;
  Program = argv[0];
  std::unique_ptr<TSdlJoysticks> pads;  // gamepads, in a window
  std::unique_ptr<THost> host;
  if (headless) {
    host = std::make_unique<THeadlessHost>();
  } else {
    host = std::make_unique<TQtHost>(argc, argv);
    pads = std::make_unique<TSdlJoysticks>();
  }
  SetHost(host.get());
  Application->Initialize();
  Application->CreateForm(Form);
  if (headless) {  // firing all the time, steering up and down by turns
    auto* script = static_cast<THeadlessHost*>(host.get());
    Form->DXTimer->OnTimer = [script, frame = Form->DXTimer->OnTimer, frames](TObject* sender, int32_t lag) {
      const bool down = Form->Frame % 100 < 50;
      if (Form->Frame == 0) script->Activate(Form->Handle()), script->KeyDown(Form->Handle(), VK_SPACE);
      if (Form->Frame % 50 == 0) script->KeyUp(Form->Handle(), down ? VK_UP : VK_DOWN);
      if (Form->Frame % 50 == 0) script->KeyDown(Form->Handle(), down ? VK_DOWN : VK_UP);
      frame(sender, lag);
      if (Form->Frame >= frames) Application->Terminate();
    };
  }
  Application->Run();
  std::printf("frames %d: score %d\n", Form->Frame, Form->Score);
}
