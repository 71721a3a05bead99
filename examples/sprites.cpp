// Example 1: sprites and input.
//
// A ship flies among drifting rocks. The cursor keys (or a gamepad's stick) move it;
// the rocks it touches light up, and a touch counts only where the pictures' pixels
// really meet, not where their boxes overlap.
//
//   example_sprites                          in a window; Esc or closing it ends it
//   example_sprites --headless [--frames N]  without a window, for N frames (600), with
//                                            the right key and a gamepad's stick held
//                                            down by a script
//
// The window and its components (display, frame timer, sprite engine, input, image
// list) are described in sprites.form, which the build compiles into the program;
// it also writes sprites_form.h, whose TShipFormFields holds those components.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <vantir/platform/headless/HeadlessHost.h>
#include <vantir/platform/qt/QtHost.h>
#include <vantir/platform/sdl/SdlJoysticks.h>

#include "sprites_form.h"

// ---- The window: what sprites.form makes, and the code behind it ----

// The fields DXDraw, DXTimer, DXSpriteEngine, DXInput and ImageList come from the
// form; the class adds its handlers, registered by the names the form binds.
class TShipForm : public TShipFormFields {
  VANTIR_CLASS(TShipForm)
 public:
  using TShipFormFields::TShipFormFields;

  void FormCreate(TObject* Sender);
  void DXTimerTimer(TObject* Sender, int32_t LagCount);

  class TShip* Ship = nullptr;
  int Hits = 0;  // rocks touched, counted once per touch
};

VANTIR_DEFINE_CLASS(TShipForm, TShipFormFields, [](auto& c) {
  c.Method("FormCreate", &TShipForm::FormCreate);
  c.Method("DXTimerTimer", &TShipForm::DXTimerTimer);
})

TShipForm* ShipForm = nullptr;

// ---- The sprites ----

// A rock drifts, wraps around the edges, and glows for a moment after a touch. Made
// in code, not by a stored form, it needs no VANTIR_CLASS.
class TRock : public TImageSprite {
 public:
  using TImageSprite::TImageSprite;
  double VelX = 0, VelY = 0;  // pixels per frame
  int Glow = 0;               // frames left to glow

  void Advance(int32_t MoveCount) override {
    TImageSprite::Advance(MoveCount);
    PosX = FloatMod(PosX + VelX, 320);
    PosY = FloatMod(PosY + VelY, 240);
    if (Glow > 0 && --Glow == 0) ImageItem = ShipForm->ImageList->Items()->FindByName("rock");
  }
};

// The ship reads the input states each frame, moves, and looks for rocks it touches.
class TShip : public TImageSprite {
 public:
  using TImageSprite::TImageSprite;

  void Advance(int32_t MoveCount) override {
    TImageSprite::Advance(MoveCount);
    const TInputStates states = ShipForm->DXInput->States;
    const double step = 0.15 * MoveCount;  // 150 pixels a second at 16 ms a frame
    if (states.Contains(inLeft)) PosX -= step;
    if (states.Contains(inRight)) PosX += step;
    if (states.Contains(inUp)) PosY -= step;
    if (states.Contains(inDown)) PosY += step;
    PosX = std::clamp(PosX, 0.0, 320.0 - BoxWidth);
    PosY = std::clamp(PosY, 0.0, 240.0 - BoxHeight);
    CheckCollision();  // calls Collide for every sprite that really touches the ship
  }

  void Collide(TSprite* Other, bool& Done) override {
    if (auto* rock = dynamic_cast<TRock*>(Other)) {
      if (rock->Glow == 0) ++ShipForm->Hits;
      rock->Glow = 30;
      rock->ImageItem = ShipForm->ImageList->Items()->FindByName("rock lit");
    }
    Done = false;
  }
};

// ---- Pictures, drawn pixel by pixel ----

// A picture of the image list, drawn by colour(x, y) (0x00RRGGBB). Black is
// transparent: it is not drawn, and it never counts as a touch.
template <typename Colour>
TPictureCollectionItem* AddPicture(TDXImageList* list, const std::string& name, int size,
                                   Colour colour) {
  TDIB dib;
  dib.Resize(size, size, 32);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) dib.PutPixel(x, y, colour(x, y));
  TPictureCollectionItem* item = list->Items()->Add();
  item->SetName(name);
  item->Picture()->SetGraphic(&dib);
  item->Transparent = true;
  item->SetTransparentColor(clBlack);
  return item;
}

// A round rock of the given colour: its corners are empty.
auto Disc(int size, uint32_t colour) {
  return [size, colour](int x, int y) {
    const double r = size / 2.0, dx = x + 0.5 - r, dy = y + 0.5 - r;
    return dx * dx + dy * dy <= r * r ? colour : 0u;
  };
}

// ---- Making the scene, and one frame ----

void TShipForm::FormCreate(TObject*) {
  // Pictures first: the display makes their surfaces when it starts.
  TPictureCollectionItem* ship = AddPicture(ImageList, "ship", 24, [](int x, int y) {
    return std::abs(x * 2 + 1 - 24) <= y ? 0x40C0FFu : 0u;  // a triangle pointing up
  });
  TPictureCollectionItem* rock = AddPicture(ImageList, "rock", 32, Disc(32, 0x808080));
  AddPicture(ImageList, "rock lit", 32, Disc(32, 0xFFC040));

  TSpriteEngine* root = DXSpriteEngine->SpriteTree();
  for (int i = 0; i < 5; ++i) {
    auto* r = new TRock(root);
    r->ImageItem = rock;
    r->BoxWidth = r->BoxHeight = 32;
    r->PosX = 20 + i * 60;
    r->PosY = 20 + (i % 3) * 70;
    r->VelX = (i % 2 ? 0.5 : -0.4);
    r->VelY = 0.3 + i * 0.1;
  }
  Ship = new TShip(root);
  Ship->ImageItem = ship;
  Ship->BoxWidth = Ship->BoxHeight = 24;
  Ship->PosX = 148;
  Ship->PosY = 200;
  Ship->PixelExact = true;  // boxes that overlap are then tested pixel by pixel
  Ship->SetDepth(1);        // drawn over the rocks
}

void TShipForm::DXTimerTimer(TObject*, int32_t) {
  if (!DXDraw->IsDrawable()) return;  // minimised, or the display is not running
  DXInput->UpdateInput();             // keyboard and gamepad into DXInput->States
  DXSpriteEngine->MoveAll(16);        // every sprite's Advance, 16 ms a frame
  DXSpriteEngine->RemoveDead();
  TDirectDrawSurface* back = DXDraw->BackSurface();
  back->ClearSurface(0);
  DXSpriteEngine->DrawAll();
  TDirectDrawSurfaceCanvas* canvas = back->AcquireCanvas();
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetColor(clWhite);
  canvas->TextOut(4, 4, "Touches: " + std::to_string(Hits));
  canvas->ReleaseCanvas();  // before presenting: the canvas holds the surface locked
  DXDraw->Present();

  if (DXInput->Keyboard()->KeyPressed(VK_ESCAPE)) Close();
}

// ---- Starting the program ----

// A headless run is a test of the program: from the first frame the right cursor key
// is held down (a gamepad's stick is pushed up already), and after `frames` frames
// the program ends. The form's own frame handler runs inside.
void ScriptHeadlessRun(THeadlessHost& host, uint32_t frames, uint32_t& played) {
  TDXTimerEvent frame = ShipForm->DXTimer->OnTimer;
  ShipForm->DXTimer->OnTimer = [&host, frame, frames, &played](TObject* sender, int32_t lag) {
    if (played == 0) {
      host.Activate(ShipForm->Handle());
      host.KeyDown(ShipForm->Handle(), VK_RIGHT);
    }
    frame(sender, lag);
    if (++played == frames) Application->Terminate();
  };
}

int main(int argc, char** argv) {
  bool headless = false;
  uint32_t frames = 600;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--headless") {
      headless = true;
    } else if (a == "--frames" && i + 1 < argc) {
      frames = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      std::fprintf(stderr, "usage: %s [--headless [--frames N]]\n", argv[0]);
      return 2;
    }
  }

  // The host gives the library its machine: a real window, keyboard and gamepads
  // (through SDL), or everything in memory on a virtual clock.
  // The application frees itself and its forms as the host goes, at the end of main.
  std::unique_ptr<TSdlJoysticks> gamepads;
  std::unique_ptr<THost> host;
  if (headless) {
    auto headlessHost = std::make_unique<THeadlessHost>();
    headlessHost->Joysticks.MoveAxis(headlessHost->Joysticks.Attach(), 1, -32767);
    host = std::move(headlessHost);
  } else {
    host = std::make_unique<TQtHost>(argc, argv);
    gamepads = std::make_unique<TSdlJoysticks>();
  }
  SetHost(host.get());

  Application->Initialize();
  // Headless there is nobody to read an error's message box: an error ends the run.
  bool failed = false;
  if (headless)
    Application->OnException = [&failed](TObject*, Exception& e) {
      std::fprintf(stderr, "%s\n", e.Message.c_str());
      failed = true;
      Application->Terminate();
    };
  Application->SetTitle("Ship among rocks");
  try {
    Application->CreateForm(ShipForm);  // reads sprites.form, then runs FormCreate
  } catch (const Exception& e) {
    // A mistake in the stored form (a misspelt property, an unknown class, a
    // component without a registered field), or a form not compiled in: the message
    // names the form, its line and what is wrong there.
    std::fprintf(stderr, "%s\n", e.Message.c_str());
    if (!headless) Application->ShowException(e);
    return 1;
  }
  const double startX = ShipForm->Ship->PosX, startY = ShipForm->Ship->PosY;
  uint32_t played = 0;
  if (headless) ScriptHeadlessRun(static_cast<THeadlessHost&>(*host), frames, played);
  Application->Run();  // shows the form; frames run until it closes

  std::printf("frames %u: the ship moved from (%.0f, %.0f) to (%.0f, %.0f) and touched %d rocks\n",
              played, startX, startY, ShipForm->Ship->PosX, ShipForm->Ship->PosY, ShipForm->Hits);
  return failed ? 1 : 0;
}
