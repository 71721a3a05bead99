// A frame of the sprite engine on a running 320 x 480 32-bit display with the game's
// pictures: MoveAll, every sprite's CheckCollision, RemoveDead, clearing the back
// surface and DrawAll; the game's own scene; one pixel-exact test; FindByName.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <vantir/bitmaps/DIB.h>
#include <vantir/display/DXDraws.h>
#include <vantir/framework/Forms.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/headless/HeadlessHost.h>
#include <vantir/sprites/DXSprite.h>

namespace {

const char* const kPictures[] = {"ball", "p1", "p2", "p3", "block", "block2"};

// A sprite that flies at a constant velocity and wraps around the field.
class TFlyer : public TImageSprite {
 public:
  TFlyer(TSprite* parent, double vx, double vy) : TImageSprite(parent), vx_(vx), vy_(vy) {}
  void Advance(int32_t MoveCount) override {
    TImageSprite::Advance(MoveCount);
    PosX += vx_;
    PosY += vy_;
  }

 private:
  double vx_, vy_;
};

// The game's window as far as drawing goes: display, image list, sprite engine.
struct TScene {
  THeadlessHost host;
  TForm* form;
  TDXDraw* draw;
  TDXImageList* list;
  TDXSpriteEngine* engine;
  std::vector<TSprite*> scanners;

  TScene() {
    SetHost(&host);
    DDrawResetDriver();
    DDrawSetDesktopMode({1024, 768, 32, false});
    form = new TForm(nullptr);
    form->SetClientWidth(320);
    form->SetClientHeight(480);
    draw = new TDXDraw(form);
    draw->SetParent(form);
    draw->SetAlign(alClient);
    list = new TDXImageList(form);
    list->SetDXDraw(draw);
    const TColor keys[] = {clWhite, clMaroon, 16711808, clRed, clRed, 12634304};
    const bool keyed[] = {true, false, true, true, false, false};
    for (int i = 0; i < 6; ++i) {
      TPictureCollectionItem* item = list->Items()->Add();
      item->SetName(kPictures[i]);
      TDIB dib;
      dib.LoadFromFile((std::filesystem::path(VANTIR_SOURCE_DIR) / "game" / "art" / (std::string(kPictures[i]) + ".bmp")).string());
      item->Picture()->SetGraphic(&dib);
      item->Transparent = keyed[i];
      item->SetTransparentColor(keys[i]);
    }
    engine = new TDXSpriteEngine(form);
    engine->SetDXDraw(draw);
    form->Show();
  }
  ~TScene() {
    delete form;
    DDrawResetDriver();
    SetHost(nullptr);
  }
  TImageSprite* Add(const char* picture, double x, double y, double vx = 0, double vy = 0) {
    auto* s = new TFlyer(engine->SpriteTree(), vx, vy);
    s->ImageItem = list->Items()->FindByName(picture);
    s->PosX = x;
    s->PosY = y;
    s->SetDepth(2);
    s->BoxWidth = s->ImageItem->Width();
    s->BoxHeight = s->ImageItem->Height();
    return s;
  }
  void Frame() {
    engine->MoveAll(16);
    for (TSprite* s : scanners) benchmark::DoNotOptimize(s->CheckCollision());
    engine->RemoveDead();
    draw->BackSurface()->ClearSurface(0);
    engine->DrawAll();
  }
};

// N sprites of every picture spread over the field and flying about (the balls
// pixel-exact, as the game's), each running a scan every frame.
void BM_Frame(benchmark::State& state) {
  TScene scene;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    const char* picture = kPictures[i % 6];
    TImageSprite* s = scene.Add(picture, (i * 53) % 288, (i * 97) % 464, (i % 7) - 3, (i % 5) - 2);
    s->WrapAround = true;
    s->PixelExact = i % 6 == 0;
    scene.scanners.push_back(s);
  }
  for (auto _ : state) scene.Frame();
  state.counters["drawn"] = scene.engine->SpriteTree()->DrawnCount();
}
BENCHMARK(BM_Frame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The game's usual scene: the paddle and 20 falling blocks scan, the ball is
// pixel-exact and lies on the paddle.
void BM_GameSceneFrame(benchmark::State& state) {
  TScene scene;
  scene.scanners.push_back(scene.Add("p1", 128, 450));
  scene.Add("ball", 140, 430)->PixelExact = true;
  for (int i = 0; i < 20; ++i) scene.scanners.push_back(scene.Add(i % 3 ? "block" : "block2", (i * 37) % 256, i * 20));
  for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_GameSceneFrame)->Unit(benchmark::kMicrosecond);

// Two 32 x 32 pixel-exact balls: overlapping in their keyed corners only (the whole
// common area is read), and overlapping in their middles (the first pixel decides).
void PixelExact(benchmark::State& state, double offset) {
  TScene scene;
  TImageSprite* a = scene.Add("ball", 100, 100);
  TImageSprite* b = scene.Add("ball", 100 + offset, 100 + offset);
  a->PixelExact = true;
  bool hit = false;
  for (auto _ : state) benchmark::DoNotOptimize(hit = a->ConfirmHit(b));
  state.counters["hit"] = hit;
}
void BM_PixelExactCornersMiss(benchmark::State& state) { PixelExact(state, 26); }
void BM_PixelExactMiddlesHit(benchmark::State& state) { PixelExact(state, 8); }
BENCHMARK(BM_PixelExactCornersMiss);
BENCHMARK(BM_PixelExactMiddlesHit);

void BM_FindByNameSixPictures(benchmark::State& state) {
  TScene scene;
  const std::string names[] = {"ball", "p1", "P2", "p3", "Block", "block2"};
  TPictureCollection* items = scene.list->Items();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(items->FindByName(names[i]));
    i = (i + 1) % 6;
  }
}
BENCHMARK(BM_FindByNameSixPictures);

}  // namespace
