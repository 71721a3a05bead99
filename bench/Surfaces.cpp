// The per-frame drawing paths: sprite copies (keyed and opaque), clearing the back
// surface, and copying it to the primary surface in a window; with a plain memory
// copy of the same bytes for comparison.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include <vantir/display/DXDraws.h>
#include <vantir/platform/windows/WinUser.h>
#include <vantir/platform/headless/HeadlessHost.h>

namespace {

struct TScene {
  THeadlessHost host;
  std::unique_ptr<TDirectDraw> dd;
  TDirectDrawSurface* back = nullptr;
  TDirectDrawSurface* sprite = nullptr;

  TScene(int w, int h) {
    host.SetScreen(1280, 1024, TPixelLayout{});
    SetHost(&host);
    DDrawResetDriver();
    dd = std::make_unique<TDirectDraw>(nullptr);
    back = new TDirectDrawSurface(dd.get());
    back->CreateOffscreen(320, 480);
    sprite = new TDirectDrawSurface(dd.get());
    sprite->CreateOffscreen(w, h);
    // A round sprite on a transparent (0) background, as the game's pictures are.
    DDSURFACEDESC d;
    sprite->LockPixels(nullptr, d);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int dx = 2 * x - w + 1, dy = (2 * y - h + 1) * w / h;
        const uint32_t v = dx * dx + dy * dy < w * w ? 0x00FF8000u + static_cast<uint32_t>(x) : 0;
        std::memcpy(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + 4 * x, &v, 4);
      }
    sprite->UnlockPixels();
    sprite->SetSourceKey(0);
  }
  ~TScene() {
    dd.reset();
    SetHost(nullptr);
  }
};

void Blit(benchmark::State& state, bool keyed, bool moving = true) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  TScene scene(w, h);
  const RECT src{0, 0, w, h};
  int i = 0;
  for (auto _ : state) {
    scene.back->BlitFrom(i % 200, (i * 7) % 400, src, scene.sprite, keyed);
    if (moving) ++i;
  }
  state.SetBytesProcessed(state.iterations() * w * h * 4);
}
void BM_BlitFromKeyed(benchmark::State& state) { Blit(state, true); }
void BM_BlitFromOpaque(benchmark::State& state) { Blit(state, false); }
BENCHMARK(BM_BlitFromKeyed)->Args({64, 16})->Args({32, 32});
// The same spot every time: the destination stays in the processor's cache.
void BM_BlitFromKeyedCached(benchmark::State& state) { Blit(state, true, false); }
BENCHMARK(BM_BlitFromKeyedCached)->Args({64, 16})->Args({32, 32});
BENCHMARK(BM_BlitFromOpaque)->Args({64, 16})->Args({32, 32});

// The same bytes as a plain row-by-row memory copy.
void BM_MemcpyRows(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::vector<uint8_t> src(static_cast<size_t>(w * h * 4)), dst(320 * 480 * 4);
  int i = 0;
  for (auto _ : state) {
    uint8_t* d = dst.data() + ((i * 7) % 400) * 1280 + (i % 200) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(d + y * 1280, src.data() + y * w * 4, static_cast<size_t>(w) * 4);
    benchmark::ClobberMemory();
    ++i;
  }
  state.SetBytesProcessed(state.iterations() * w * h * 4);
}
BENCHMARK(BM_MemcpyRows)->Args({64, 16})->Args({32, 32});

void BM_ClearSurface320x480(benchmark::State& state) {
  TScene scene(1, 1);
  for (auto _ : state) scene.back->ClearSurface(0);
  state.SetBytesProcessed(state.iterations() * 320 * 480 * 4);
}
BENCHMARK(BM_ClearSurface320x480);

// What the display's present does: the back surface onto the primary, clipped to a
// window.
void BM_CopyToPrimary320x480(benchmark::State& state) {
  TScene scene(1, 1);
  HWND window = CreateWindowExA(0, "Form", "", WS_POPUP | WS_VISIBLE, 100, 100, 320, 480,
                                nullptr, nullptr, [](HWND h, UINT m, WPARAM w, LPARAM l) {
                                  return DefWindowProcA(h, m, w, l);
                                });
  auto* primary = new TDirectDrawSurface(scene.dd.get());
  DDSURFACEDESC desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  primary->CreateSurface(desc);
  auto* clipper = new TDirectDrawClipper(scene.dd.get());
  clipper->SetHandle(window);
  primary->AttachClipper(clipper);
  POINT p;
  ClientToScreen(window, p);
  RECT dest{p.x, p.y, p.x + 320, p.y + 480};
  for (auto _ : state)
    primary->IDDSurface()->Blt(&dest, scene.back->IDDSurface(), nullptr, DDBLT_WAIT, nullptr);
  state.SetBytesProcessed(state.iterations() * 320 * 480 * 4);
  scene.dd.reset();
  DestroyWindow(window);
}
BENCHMARK(BM_CopyToPrimary320x480);

}  // namespace
