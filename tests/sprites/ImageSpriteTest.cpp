// Image sprites: animation, wrapping, centred drawing and the pixel-exact test.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <vantir/sprites/DXSprite.h>
#include "tests/support/RunningDisplay.h"

namespace {

TEST(ImageSpriteAnimation, FramesAdvanceWrapAndStop) {
  struct Case {
    const char* what;
    int32_t count;
    bool looped;
    double speed;
    double start;
    std::vector<double> positions;  // after each move of 16
    std::vector<int32_t> frames;
    double speedAfter;
  } cases[] = {
      {"looped", 4, true, 0.1, 0, {1.6, 3.2, 0.8}, {1, 3, 0}, 0.1},
      {"stops on the last frame", 4, false, 0.2, 0, {3.2, 3}, {3, 3}, 0},
      {"backwards, looped", 4, true, -0.1, 0, {2.4, 0.8}, {2, 0}, -0.1},
      {"backwards, stops on the first frame", 4, false, -0.1, 2, {0.4, 0}, {0, 0}, 0},
      {"no frames", 0, false, 0.5, 0, {0, 0}, {0, 0}, 0},
      {"no frames, looped", 0, true, 0.5, 0, {0, 0}, {0, 0}, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TImageSprite s(nullptr);
    s.FrameCount = c.count;
    s.FrameLooped = c.looped;
    s.FrameSpeed = c.speed;
    s.FramePos = c.start;
    s.FrameBase = 10;
    for (size_t i = 0; i < c.positions.size(); ++i) {
      s.Advance(16);
      EXPECT_NEAR(s.FramePos, c.positions[i], 1e-9) << i;
      EXPECT_EQ(s.CurrentFrame(), c.frames[i] + 10) << i;
    }
    EXPECT_EQ(s.FrameSpeed, c.speedAfter);
  }
}

TEST(ImageSpriteAnimation, FloatMod) {
  EXPECT_NEAR(FloatMod(4.8, 4), 0.8, 1e-12);
  EXPECT_NEAR(FloatMod(-1.6, 4), 2.4, 1e-12);
  EXPECT_EQ(FloatMod(-4, 4), 0);
  EXPECT_EQ(FloatMod(7.5, 0), 7.5);
  EXPECT_NEAR(FloatMod(1e20 + 3, 4), std::fmod(1e20 + 3, 4), 1e-9) << "beyond 64-bit quotients";
}

class ImageSprites : public RunningDisplay {
 protected:
  void SetUp() override {
    RunningDisplay::SetUp();
    engine = new TDXSpriteEngine(form);
    engine->SetDXDraw(draw);
  }
  // A keyed picture: white is transparent, opaque(x, y) decides the rest (grey).
  TPictureCollectionItem* Keyed(int32_t w, int32_t h, const std::function<bool(int32_t, int32_t)>& opaque) {
    TPictureCollectionItem* item = list->Items()->Add();
    MakePicture(*item->Picture(), w, h,
                [&](int32_t x, int32_t y) { return opaque(x, y) ? 0x808080u : 0xFFFFFFu; });
    item->SetTransparentColor(clWhite);
    return item;
  }
  TImageSprite* Sprite(TPictureCollectionItem* item, double x, double y, bool pixelExact = false) {
    auto* s = new TImageSprite(engine->SpriteTree());
    s->ImageItem = item;
    s->PosX = x;
    s->PosY = y;
    s->BoxWidth = item ? item->Width() : 0;
    s->BoxHeight = item ? item->Height() : 0;
    s->PixelExact = pixelExact;
    return s;
  }
  TDXSpriteEngine* engine = nullptr;
};

TEST_F(ImageSprites, WrappingMovesTheBoundsNotThePosition) {
  Start();
  TImageSprite* s = Sprite(nullptr, 0, 0);
  s->BoxWidth = 32;
  s->BoxHeight = 32;
  s->WrapAround = true;
  struct Case {
    double x, y;
    RECT bounds;
  } cases[] = {
      {330, 10, {-22, 10, 10, 42}},  {-40, 10, {312, 10, 344, 42}}, {320, 480, {320, 480, 352, 512}},
      {321, 481, {-31, -31, 1, 1}},  {-31, -31, {-31, -31, 1, 1}},  {-32, -32, {320, 480, 352, 512}},
      {-352 * 3 - 40.7, 0, {312, 0, 344, 32}},
  };
  for (const Case& c : cases) {
    s->PosX = c.x;
    s->PosY = c.y;
    EXPECT_EQ(s->GetBounds(), c.bounds) << c.x << "," << c.y;
    EXPECT_EQ(s->PosX, c.x);
  }
  s->WrapAround = false;
  s->PosX = 330;
  EXPECT_EQ(s->GetBounds().left, 330);
}

TEST_F(ImageSprites, DrawnCentredInTheBoxWithTheItemsKey) {
  TPictureCollectionItem* wide = Keyed(64, 16, [](int32_t x, int32_t) { return x >= 8; });
  Start();
  TImageSprite* s = Sprite(wide, 100, 100);
  s->BoxWidth = 32;
  s->BoxHeight = 32;
  EXPECT_EQ(s->ImageRect(), (RECT{84, 108, 148, 124}));
  ClearBack(0x123456);
  engine->DrawAll();
  EXPECT_EQ(At(84 + 8, 108), 0x808080u);
  EXPECT_EQ(At(84 + 7, 108), 0x123456u) << "keyed";
  EXPECT_EQ(At(84 + 63, 123), 0x808080u);
  EXPECT_EQ(At(84 + 8, 107), 0x123456u);
  EXPECT_EQ(At(84 + 8, 124), 0x123456u);

  // Wrapped, the sprite is drawn where its bounds lie; an unknown pattern draws nothing.
  s->WrapAround = true;
  s->PosX = 330 + 32;  // the bounds start at -22 + 32
  s->BoxWidth = 64;
  s->BoxHeight = 16;
  s->PosY = 0;
  ClearBack(0x123456);
  engine->DrawAll();
  EXPECT_EQ(At(0, 0), 0x808080u);
  s->FrameBase = 1;
  ClearBack(0x123456);
  engine->DrawAll();
  EXPECT_EQ(At(0, 0), 0x123456u);
  // Without a picture there is nothing to draw and nothing to hit.
  TImageSprite* bare = Sprite(nullptr, 0, 0, true);
  bare->BoxWidth = bare->BoxHeight = 10;
  engine->DrawAll();
  EXPECT_EQ(bare->CheckCollision(), 0);
}

TEST_F(ImageSprites, PixelExactHitsNeedOpaquePixelsInBoth) {
  // Two 32 x 32 pictures: a left half and a right half, each keyed elsewhere.
  TPictureCollectionItem* left = Keyed(32, 32, [](int32_t x, int32_t) { return x < 16; });
  TPictureCollectionItem* right = Keyed(32, 32, [](int32_t x, int32_t) { return x >= 16; });
  Start();
  TImageSprite* a = Sprite(right, 100, 100);
  TImageSprite* b = Sprite(left, 120, 100);
  // b's opaque left half (120..135) lies over a's opaque right half (116..131).
  EXPECT_EQ(a->CheckCollision(), 1) << "boxes only";
  a->PixelExact = true;
  EXPECT_EQ(a->CheckCollision(), 1);
  b->PosX = 90;  // b's opaque 90..105 over a's keyed 100..115: boxes overlap, pixels do not
  EXPECT_EQ(a->CheckCollision(), 0);
  a->PixelExact = false;
  b->PixelExact = true;  // either sprite asks for it
  EXPECT_EQ(a->CheckCollision(), 0);
  b->PosX = 99;  // one column in common... still keyed in a
  EXPECT_EQ(a->CheckCollision(), 0);
  b->PosX = 85;  // b's opaque 85..100 ends before a's opaque 116
  EXPECT_EQ(a->CheckCollision(), 0);
  b->ImageItem = right;  // b's opaque 101..116 now reaches a's opaque 116
  EXPECT_EQ(a->CheckCollision(), 1);
  b->PosX = 84;
  EXPECT_EQ(a->CheckCollision(), 0);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(list->Items()->Items(i)->Surfaces(0)->LockCount(), 0);
}

TEST_F(ImageSprites, PatternsOfOneSheetCompareTheirOwnPixels) {
  // Frame 0 all keyed, frame 1 all opaque, side by side on one surface.
  TPictureCollectionItem* sheet = Keyed(64, 32, [](int32_t x, int32_t) { return x >= 32; });
  sheet->PatternWidth = 32;
  sheet->SystemMemory = true;
  Start();
  ASSERT_EQ(sheet->SurfaceCount(), 1);
  TImageSprite* a = Sprite(sheet, 50, 50, true);
  TImageSprite* b = Sprite(sheet, 60, 60, true);
  EXPECT_EQ(a->CheckCollision(), 0) << "both show the keyed frame";
  a->FrameBase = b->FrameBase = 1;
  EXPECT_EQ(a->CheckCollision(), 1) << "both show the opaque frame, from the same surface";
  b->FrameBase = 0;
  EXPECT_EQ(a->CheckCollision(), 0);
  EXPECT_EQ(sheet->Surfaces(0)->LockCount(), 0);
}

TEST_F(ImageSprites, AFailedLockIsNoHitAndLeavesNoLockBehind) {
  TPictureCollectionItem* full = Keyed(32, 32, [](int32_t, int32_t) { return true; });
  TPictureCollectionItem* other = Keyed(32, 32, [](int32_t, int32_t) { return true; });
  Start();
  TImageSprite* a = Sprite(full, 0, 0, true);
  Sprite(other, 10, 10);
  EXPECT_EQ(a->CheckCollision(), 1);
  DDSURFACEDESC held;
  held.dwSize = sizeof(held);
  for (TPictureCollectionItem* busy : {full, other}) {
    TDirectDrawSurface* s = busy->Surfaces(0);
    ASSERT_TRUE(s->LockPixels(nullptr, held));
    EXPECT_EQ(a->CheckCollision(), 0);
    EXPECT_EQ(s->LockCount(), 1) << "the outside lock stays";
    s->UnlockPixels();
    EXPECT_EQ(full->Surfaces(0)->LockCount() + other->Surfaces(0)->LockCount(), 0);
  }
  EXPECT_EQ(a->CheckCollision(), 1);
}

TEST_F(ImageSprites, TheBallsCornersDoNotHitThePaddle) {
  AddGamePictures(*list);
  Start();
  TImageSprite* paddle = Sprite(list->Items()->FindByName("p1"), 100, 100);
  TImageSprite* ball = Sprite(list->Items()->FindByName("ball"), 100 - 29, 100 - 29, true);
  // The ball's bottom-right corner (white) lies over the paddle's corner.
  EXPECT_TRUE(RectsOverlap(ball->GetBounds(), paddle->GetBounds()));
  EXPECT_EQ(paddle->CheckCollision(), 0);
  ball->PosX = ball->PosY = 100 - 24;
  EXPECT_EQ(paddle->CheckCollision(), 1);
}

// The raw test over surfaces of every depth: the key is skipped, 24-bit pixels
// are read as the surface holds them.
struct Depth {
  int bits;
  DWORD key, opaque;
};
void PrintTo(const Depth& d, std::ostream* os) { *os << d.bits << " bits"; }
class PixelOverlapDepths : public ::testing::TestWithParam<Depth> {
 protected:
  void SetUp() override {
    DDrawResetDriver();
    DDrawSetDesktopMode({640, 480, GetParam().bits, false});
    dd = std::make_unique<TDirectDraw>(nullptr);
  }
  void TearDown() override {
    dd.reset();
    DDrawResetDriver();
  }
  // 8 x 8, all key but the pixel at (x, y).
  TDirectDrawSurface* Dot(int32_t x, int32_t y) {
    auto* s = new TDirectDrawSurface(dd.get());
    s->SystemMemory = true;
    s->CreateOffscreen(8, 8);
    s->ClearSurface(GetParam().key);
    s->SetSourceKey(GetParam().key);
    s->WritePixel(x, y, GetParam().opaque);
    return s;
  }
  std::unique_ptr<TDirectDraw> dd;
};

TEST_P(PixelOverlapDepths, OnlyOpaquePixelsInBothHit) {
  TDirectDrawSurface* s1 = Dot(5, 6);
  TDirectDrawSurface* s2 = Dot(1, 2);
  const RECT p{0, 0, 8, 8};
  EXPECT_TRUE(PixelOverlap(s1, s2, p, p, 10, 10, 14, 14));
  EXPECT_FALSE(PixelOverlap(s1, s2, p, p, 10, 10, 15, 14));
  EXPECT_FALSE(PixelOverlap(s1, s2, p, p, 10, 10, 18, 10)) << "only touching";
  EXPECT_TRUE(PixelOverlap(nullptr, s2, p, p, 10, 10, 17, 17)) << "no surface: the boxes decide";
  EXPECT_EQ(s1->LockCount() + s2->LockCount(), 0);
}

TEST(PixelOverlap, WithoutSurfacesTheBoxesDecideAsEverywhere) {
  const RECT p{0, 0, 8, 8};
  const struct {
    RECT p1;
    int32_t x2, y2;
    bool hit;
  } cases[] = {
      {p, 17, 17, true},    {p, 3, 3, true},  // a corner pixel in common; the second above left
      {p, 18, 10, false},   {p, 2, 10, false},  // touching on the right, on the left
      {p, 10, 18, false},   {p, 10, 2, false},  // below, above
      {p, 18, 18, false},                       // corner to corner
      // A frame outside its picture's patterns: an empty rectangle at (10, 10), which
      // a box meets only when it lies strictly around that point.
      {RECT{}, 10, 10, false}, {RECT{}, 6, 6, true}, {RECT{}, 2, 2, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PixelOverlap(nullptr, nullptr, c.p1, p, 10, 10, c.x2, c.y2), c.hit) << c.x2 << ", " << c.y2;
    const RECT a{10 + c.p1.left, 10 + c.p1.top, 10 + c.p1.right, 10 + c.p1.bottom};
    EXPECT_EQ(RectsOverlap(a, RECT{c.x2, c.y2, c.x2 + 8, c.y2 + 8}), c.hit) << "the library's rule";
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, PixelOverlapDepths,
                         ::testing::Values(Depth{8, 3, 7}, Depth{16, 0xF800, 0x07E0},
                                           Depth{24, 0xFF0000, 0x00FF00}, Depth{32, 0xFF0000, 0x00FF00}),
                         [](const auto& info) { return std::to_string(info.param.bits); });

TEST(PixelOverlap, SurfacesOfDifferentDepthsHitWheneverTheBoxesOverlap) {
  DDrawResetDriver();
  // All keyed, each in the desktop's depth of its making (in system memory, which a
  // change of mode does not lose).
  auto keyedSurface = [](int bits, std::unique_ptr<TDirectDraw>& dd) {
    DDrawSetDesktopMode({640, 480, bits, false});
    dd = std::make_unique<TDirectDraw>(nullptr);
    auto* s = new TDirectDrawSurface(dd.get());
    s->SystemMemory = true;
    s->CreateOffscreen(8, 8);
    s->ClearSurface(0);
    return s;
  };
  std::unique_ptr<TDirectDraw> first, second;
  TDirectDrawSurface* s1 = keyedSurface(32, first);
  TDirectDrawSurface* s2 = keyedSurface(16, second);
  const RECT p{0, 0, 8, 8};
  EXPECT_TRUE(PixelOverlap(s1, s2, p, p, 0, 0, 7, 7));
  EXPECT_FALSE(PixelOverlap(s1, s2, p, p, 0, 0, 8, 0));
  second.reset();
  first.reset();
  DDrawResetDriver();
}

}  // namespace
