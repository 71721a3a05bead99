#pragma once
// The sprite that shows a pattern of an image list's picture, centred in its box:
// frame animation over the picture's patterns, bounds that may wrap around the
// target surface, and an optional pixel-exact second stage of collision tests.
#include <cstdint>

#include <vantir/display/PictureCollectionItem.h>
#include <vantir/sprites/PixelOverlap.h>
#include <vantir/sprites/Sprite.h>

// X modulo N into [0, N), for positive N; X itself when N is 0.
double FloatMod(double X, double N);

// A sprite that shows a pattern of a picture of an image list, centred on its box.
class TImageSprite : public TSprite {
  VANTIR_CLASS(TImageSprite)
 public:
  explicit TImageSprite(TSprite* Parent) : TSprite(Parent) {}

  // FramePos truncated, plus FrameBase.
  int32_t CurrentFrame() const;
  // Where the picture lies: the bounds, moved so that the pattern is centred in the box.
  RECT ImageRect();

  void Render() override;
  // Moves the animation on by MoveCount x FrameSpeed frames.
  void Advance(int32_t MoveCount) override;
  // Wrapped around the root's target rectangle when WrapAround is set.
  RECT GetBounds() override;
  // Pixel-exact against another image sprite when PixelExact is set.
  bool ConfirmHit(TSprite* Other) override;

  int32_t FrameCount = 0;
  bool FrameLooped = false;
  double FramePos = 0;
  double FrameSpeed = 0;
  int32_t FrameBase = 0;
  // Not owned; without one the sprite shows nothing, and a pixel-exact test finds no
  // pixels to hit.
  TPictureCollectionItem* ImageItem = nullptr;
  bool PixelExact = false;
  bool WrapAround = false;
};
