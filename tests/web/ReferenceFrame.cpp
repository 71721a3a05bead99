// The desktop's side of the page's frame test: plays the game that --seed N gives
// with no keys (F1, then the paddle left where it starts), on the headless host, and
// writes the last frame presented before
// the frame in which the game ended (what the page shows while it asks for a name)
// as a PPM file, with the number of frames played before it.
//
//   web_reference_frame SEED OUT.ppm
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <vantir/framework/Forms.h>
#include <vantir/framework/Random.h>
#include "game/GameState.h"
#include "game/MainForm.h"
#include "game/PlayHook.h"
#include "game/rank.h"
#include <vantir/platform/headless/HeadlessHost.h>

namespace {

// Leaves the game as the window plays it and keeps its result out of the ranking.
class TWatch : public TPlayHook {
 public:
  void GameStarted(uint32_t&) override {}
  void FrameInput(TFrameInput&) override {}
  bool GameEnded(const TGameTally&) override {
    ended = true;
    return false;
  }
  bool ended = false;
};

// The back surface's pixels (0x00RRGGBB), copied row by row: every frame is kept
// until the next one, so this has to be cheap.
struct TFrame {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

void Capture(TMainForm* form, TFrame& f) {
  TDirectDrawSurface* back = form->DXDraw->BackSurface();
  DDSURFACEDESC d;
  if (!back->LockPixels(nullptr, d)) return;
  f.width = static_cast<int>(d.dwWidth);
  f.height = static_cast<int>(d.dwHeight);
  f.pixels.resize(static_cast<size_t>(f.width) * f.height);
  for (int y = 0; y < f.height; ++y)
    std::memcpy(&f.pixels[static_cast<size_t>(y) * f.width],
                static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch, static_cast<size_t>(f.width) * 4);
  back->UnlockPixels();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: web_reference_frame SEED OUT.ppm\n");
    return 2;
  }
  THeadlessHost host;
  SetHost(&host);
  Application->Initialize();
  Application->SetTitle("Vantir");
  Application->CreateForm(MainForm);
  Application->CreateForm(scoreform);
  TWatch watch;
  MainForm->PlayHook = &watch;
  RandSeed = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));

  TFrame shown;
  int frames = 0, shownFrames = 0;
  TDXTimerEvent inner = MainForm->DXTimer->OnTimer;
  MainForm->DXTimer->OnTimer = [&](TObject* sender, int32_t lag) {
    if (watch.ended) return;
    inner(sender, lag);
    if (watch.ended) {
      Application->Terminate();
      return;
    }
    ++frames;
    Capture(MainForm, shown);
    shownFrames = frames;
  };
  MainForm->N2Click(MainForm);
  Application->Run();
  MainForm->PlayHook = nullptr;
  delete Application;
  Application = nullptr;
  SetHost(nullptr);
  if (!watch.ended || shown.pixels.empty()) {
    std::fprintf(stderr, "web_reference_frame: the game did not end\n");
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << "P6\n# frames " << shownFrames << "\n" << shown.width << " " << shown.height << "\n255\n";
  for (uint32_t p : shown.pixels) out << static_cast<char>(p >> 16) << static_cast<char>(p >> 8) << static_cast<char>(p);
  return out ? 0 : 1;
}
