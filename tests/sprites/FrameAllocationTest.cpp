// Once the sprites exist, a frame allocates nothing: counted through the program's
// operator new.
#include <gtest/gtest.h>

#include <vantir/sprites/DXSprite.h>
#include "tests/support/RunningDisplay.h"
#include "tests/support/CountingNew.h"

namespace {
using allocation_counter::allocations;
using allocation_counter::counting;
}  // namespace

namespace {

using FrameAllocation = RunningDisplay;

TEST_F(FrameAllocation, AFrameOfTheGamesSceneAllocatesNothing) {
  AddGamePictures(*list);
  auto* engine = new TDXSpriteEngine(form);
  engine->SetDXDraw(draw);
  Start();
  std::vector<TImageSprite*> scanners;
  auto add = [&](const char* name, double x, double y, bool pixelExact) {
    auto* s = new TImageSprite(engine->SpriteTree());
    s->ImageItem = list->Items()->FindByName(name);
    s->PosX = x;
    s->PosY = y;
    s->SetDepth(2);
    s->BoxWidth = s->ImageItem->Width();
    s->BoxHeight = s->ImageItem->Height();
    s->PixelExact = pixelExact;
    return s;
  };
  scanners.push_back(add("p1", 128, 450, false));
  TImageSprite* ball = add("ball", 140, 430, true);  // over the paddle: pixel tests run
  for (int i = 0; i < 20; ++i) scanners.push_back(add(i % 2 ? "block" : "block2", (i * 37) % 256, i * 20, false));
  ball->FrameCount = 4;
  ball->FrameLooped = true;
  ball->FrameSpeed = 0.01;

  auto frame = [&](int n) {
    engine->MoveAll(16);
    int hits = 0;
    for (TImageSprite* s : scanners) hits += s->CheckCollision();
    // A block dies every frame but the first ones.
    if (n > 0 && scanners.size() > 2) {
      scanners.back()->Kill();
      scanners.pop_back();
    }
    engine->RemoveDead();
    Back()->ClearSurface(0);
    engine->DrawAll();
    return hits;
  };
  EXPECT_GT(frame(0), 0);
  frame(1);  // the dead list has its room
  counting = true;
  int drawn = 0;
  for (int n = 2; n < 12; ++n) {
    frame(n);
    drawn += engine->SpriteTree()->DrawnCount();
  }
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(drawn, 100);
  EXPECT_EQ(engine->SpriteTree()->SpriteCount(), 11);
}

}  // namespace
