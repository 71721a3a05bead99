// One frame's present of the game's 320 x 480 display on the desktop host, taken
// apart: the display's Present (the copy into the window's pixels and the repaint
// request), the same with the host's event processing that puts it on the X server,
// and the parts that make up the copy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <vantir/display/DXDraws.h>
#include <vantir/framework/Forms.h>
#include <vantir/platform/windows/Screen.h>
#include <vantir/platform/windows/WinUser.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/qt/QtHost.h>

namespace {

// One desktop host, and so one application and X connection, for the whole program:
// made anew for every run of a benchmark, Qt's connection to the server failed now and
// then ("could not connect to display") after a few rounds.
TQtHost& Host() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static TQtHost host(argc, argv);
  return host;
}

struct TDesktop {
  TQtHost* host = &Host();
  TForm* form = nullptr;
  TDXDraw* draw = nullptr;

  // The game's window: a 320 x 480 client area filled by the display (full screen: the
  // display asks for that mode at 32 bits).
  explicit TDesktop(TDXDrawOptions options, int modeWidth = 640, int modeHeight = 480) {
    SetHost(host);
    form = new TForm(nullptr);
    form->SetBounds(60, 40, 340, 520);
    form->SetClientWidth(320);
    form->SetClientHeight(480);
    draw = new TDXDraw(form);
    draw->SetParent(form);
    draw->SetAlign(alClient);
    draw->SetOptions(options);
    draw->Display()->SetWidth(modeWidth);
    draw->Display()->SetHeight(modeHeight);
    draw->Display()->SetBitCount(32);
    form->Show();
    for (int i = 0; i < 50; ++i) host->ProcessEvents(10);  // mapped and exposed
    // A frame with something in it.
    TDirectDrawSurface* back = draw->BackSurface();
    DDSURFACEDESC d;
    back->LockPixels(nullptr, d);
    for (int y = 0; y < back->Height(); ++y)
      for (int x = 0; x < back->Width(); ++x)
        static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch))[x] =
            static_cast<uint32_t>(x * 0x010203 + y * 0x030201);
    back->UnlockPixels();
  }
  ~TDesktop() {
    delete form;
    host->ProcessEvents(0);
    SetHost(nullptr);
  }
  // Changes the first pixel of rows evenly spread over the frame: what a frame the
  // game draws differs from the one before in (a present leaves equal rows alone).
  void ChangeRows(int rows) {
    if (rows <= 0) return;
    TDirectDrawSurface* back = draw->BackSurface();
    DDSURFACEDESC d;
    if (!back->LockPixels(nullptr, d)) return;
    ++frame_;
    const int step = std::max(1, back->Height() / rows);
    for (int y = 0; y < back->Height(); y += step)
      *static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch)) = frame_;
    back->UnlockPixels();
  }
  uint32_t frame_ = 0;
  bool Ready(benchmark::State& state) {
    if (!draw->IsDrawable()) {
      state.SkipWithError("the display did not start");
      return false;
    }
    return true;
  }
};

bool HaveDisplay(benchmark::State& state) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return true;
  state.SkipWithError("no display (bench/run starts Xvfb)");
  return false;
}

// A frame as the game draws it: the clear, 25 sprites of 32 x 32 (the falling blocks, a
// ball, the paddle) a few pixels further down than in the frame before, a line of text
// and the present, with the host's event processing that puts it on the X server. With
// sleepMs, each frame comes after a sleep of that long (not timed), as the game's frames
// come after the wait for the next blank: by then the machine has mostly forgotten the
// frame's memory (its caches and address translations), and a frame costs far more than
// one right after another.
void BM_GameLikeFrame320x480(benchmark::State& state) {
  const int sleepMs = static_cast<int>(state.range(0));
  if (!HaveDisplay(state)) return;
  TDesktop desktop({doCenter});
  if (!desktop.Ready(state)) return;
  TDirectDrawSurface* back = desktop.draw->BackSurface();
  TDirectDrawSurface sprite(desktop.draw->DDraw());
  sprite.CreateOffscreen(32, 32);
  DDSURFACEDESC d;
  if (sprite.LockPixels(nullptr, d)) {
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch))[x] =
            (x + y) % 7 == 0 ? 0 : 0x00C08040u;
    sprite.UnlockPixels();
  }
  sprite.SetSourceKey(0);
  int frame = 0;
  for (auto _ : state) {
    if (sleepMs > 0) {
      state.PauseTiming();
      std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
      state.ResumeTiming();
    }
    ++frame;
    back->ClearSurface(0);
    for (int i = 0; i < 25; ++i)
      back->BlitFrom((i * 53) % 288, (i * 71 + frame * 3) % 448, RECT{0, 0, 32, 32}, &sprite, true);
    TDirectDrawSurfaceCanvas* canvas = back->AcquireCanvas();
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(RGB(255, 255, 255));
    canvas->TextOut(0, 0, "Score:" + std::to_string(frame));
    canvas->ReleaseCanvas();
    desktop.draw->Present();
    desktop.host->ProcessEvents(0);
  }
}
BENCHMARK(BM_GameLikeFrame320x480)->ArgName("sleepMs")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameLikeFrame320x480)->ArgName("sleepMs")->Arg(16)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The display's Present as the frame handler calls it, without the wait for the blank.
// The argument is how many rows of the frame changed since the last present: none (a
// paused game), a quarter (about what the game's frames change) or all of them.
void BM_Present320x480(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  TDesktop desktop({doCenter});
  if (!desktop.Ready(state)) return;
  for (auto _ : state) {
    desktop.ChangeRows(static_cast<int>(state.range(0)));
    desktop.draw->Present();
  }
  state.SetBytesProcessed(state.iterations() * 320 * 480 * 4);
}
BENCHMARK(BM_Present320x480)->ArgName("changedRows")->Arg(0)->Arg(120)->Arg(480)->Unit(benchmark::kMicrosecond);

// Present and the host's event processing that puts it on the X server.
void BM_PresentAndShow320x480(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  TDesktop desktop({doCenter});
  if (!desktop.Ready(state)) return;
  for (auto _ : state) {
    desktop.ChangeRows(static_cast<int>(state.range(0)));
    desktop.draw->Present();
    desktop.host->ProcessEvents(0);
  }
  state.SetBytesProcessed(state.iterations() * 320 * 480 * 4);
}
BENCHMARK(BM_PresentAndShow320x480)->ArgName("changedRows")->Arg(0)->Arg(120)->Arg(480)->Unit(benchmark::kMicrosecond);

// Full screen at 640 x 480 on the whole screen: the flip, and the mode scaled onto the
// window covering the screen (1280 x 1024 under bench/run's Xvfb).
void BM_PresentFullScreen640x480(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  TDesktop desktop({doFullScreen, doFlip});
  if (!desktop.Ready(state)) return;
  if (!desktop.form->Active()) {
    state.SkipWithError("the full-screen form is not active: nothing would be shown");
    return;
  }
  for (auto _ : state) desktop.draw->Present();
  state.SetBytesProcessed(state.iterations() * int64_t(GetScreenWidth()) * GetScreenHeight() * 4);
}
BENCHMARK(BM_PresentFullScreen640x480)->Unit(benchmark::kMicrosecond);

// With the game's options: the present waits for the next vertical blank (60 per
// second), which is what a frame's present costs in wall time.
void BM_PresentWaitingForTheBlank(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  TDesktop desktop({doCenter, doWaitVBlank});
  if (!desktop.Ready(state)) return;
  for (auto _ : state) desktop.draw->Present();
}
BENCHMARK(BM_PresentWaitingForTheBlank)->Unit(benchmark::kMillisecond)->Iterations(60);

// The parts of the copy: where the window is visible, and the pixels themselves.
void BM_VisibleRegionOfTheWindow(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  TDesktop desktop({doCenter});
  if (!desktop.Ready(state)) return;
  HWND window = desktop.draw->Handle();
  for (auto _ : state) benchmark::DoNotOptimize(GetVisibleRegion(window));
}
BENCHMARK(BM_VisibleRegionOfTheWindow)->Unit(benchmark::kMicrosecond);

void BM_ScreenPixelsOfTheWindow(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  TDesktop desktop({doCenter});
  if (!desktop.Ready(state)) return;
  TDirectDrawSurface* back = desktop.draw->BackSurface();
  DDSURFACEDESC d;
  back->LockPixels(nullptr, d);
  TPixelView view = ScreenPixelView();
  view.bits = d.lpSurface;
  view.width = back->Width();
  view.height = back->Height();
  view.pitch = d.lPitch;
  const POINT p = desktop.draw->ClientToScreen(POINT{0, 0});
  const RECT src{0, 0, 320, 480}, dest{p.x, p.y, p.x + 320, p.y + 480};
  HWND window = desktop.draw->Handle();
  for (auto _ : state) PutScreenPixels(view, src, dest, window);
  back->UnlockPixels();
  state.SetBytesProcessed(state.iterations() * 320 * 480 * 4);
}
BENCHMARK(BM_ScreenPixelsOfTheWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
