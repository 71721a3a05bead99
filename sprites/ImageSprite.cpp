/*
 * Shows the pattern picked by the frame position, centred in the sprite's box, with bounds taken
 * from the absolute position and optionally wrapped around the target rectangle. ConfirmHit passes
 * both patterns' sheets and screen places to PixelOverlap. Sums are taken in 64 bits and saturated
 * back to 32.
 */
#include <vantir/sprites/ImageSprite.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/sprites/SpriteEngine.h>

VANTIR_DEFINE_CLASS(TImageSprite, TSprite, [](auto&) {})

double FloatMod(double X, double N) {
  if (N == 0) return X;
  // FloatMod(-1.5, 4): trunc(-0.375) is 0, so r is -1.5, and adding 4 gives 2.5.
  double r = X - std::trunc(X / N) * N;
  if (r < 0) r += N;
  return r;
}

int32_t TImageSprite::CurrentFrame() const {
  return Saturate(int64_t{TruncateToInt32(FramePos)} + FrameBase);
}

RECT TImageSprite::ImageRect() {
  const RECT bounds = GetBounds();
  if (!ImageItem) return bounds;
  // A box 32 wide holding a picture 20 wide puts the picture 6 in from the left; a wider picture
  // gets a negative offset.
  const int64_t left = bounds.left + (int64_t{BoxWidth} - ImageItem->Width()) / 2;
  const int64_t top = bounds.top + (int64_t{BoxHeight} - ImageItem->Height()) / 2;
  return BoxAt(Saturate(left), Saturate(top), ImageItem->Width(), ImageItem->Height());
}

void TImageSprite::Render() {
  if (!ImageItem || !OwnerEngine()) return;
  const RECT r = ImageRect();
  ImageItem->DrawAt(OwnerEngine()->TargetSurface(), r.left, r.top, CurrentFrame());
}

void TImageSprite::Advance(int32_t MoveCount) {
  FramePos += MoveCount * FrameSpeed;
  if (FrameLooped) {
    // With no frames the position stays at 0.
    FramePos = FrameCount > 0 ? FloatMod(FramePos, FrameCount) : 0;
    return;
  }
  // A clip that does not loop stops on its last frame: with FrameCount 4, a position of 5.2
  // becomes 3 and the speed becomes 0. Running backwards stops at 0 in the same way.
  if (FramePos >= FrameCount) {
    FramePos = FrameCount - 1;
    FrameSpeed = 0;
  }
  if (FramePos < 0) {
    FramePos = 0;
    FrameSpeed = 0;
  }
}

namespace {

int64_t PositiveMod(int64_t a, int64_t n) {
  // PositiveMod(-3, 10) gives 7.
  if (n == 0) return a;  // nothing to wrap around
  const int64_t r = a % n;
  return r < 0 ? r + n : r;
}

}  // namespace

RECT TImageSprite::GetBounds() {
  int64_t x = TruncateToInt32(AbsoluteX());
  int64_t y = TruncateToInt32(AbsoluteY());
  if (WrapAround) {
    const RECT target = OwnerEngine() ? OwnerEngine()->TargetRect() : RECT{};
    // The span is the target width plus the box, so a box can sit partly off the left edge: with
    // right 640 and box 32 the span is 672, x -10 wraps to 662, which is past 640 and so goes back
    // to -10, while x 700 becomes 28.
    const int64_t spanX = int64_t{target.right} + BoxWidth, spanY = int64_t{target.bottom} + BoxHeight;
    x = PositiveMod(x, spanX);
    y = PositiveMod(y, spanY);
    if (x > target.right) x -= spanX;
    if (y > target.bottom) y -= spanY;
  }
  return BoxAt(Saturate(x), Saturate(y), BoxWidth, BoxHeight);
}

bool TImageSprite::ConfirmHit(TSprite* Other) {
  auto* other = dynamic_cast<TImageSprite*>(Other);
  // When the other sprite is not an image sprite, or PixelExact is off, the earlier stage's hit
  // stands.
  if (!other || !PixelExact) return true;
  const RECT r1 = ImageRect(), r2 = other->ImageRect();
  const int32_t f1 = CurrentFrame(), f2 = other->CurrentFrame();
  // A sprite without an image passes an empty rectangle and no sheet.
  const RECT p1 = ImageItem ? ImageItem->PatternArea(f1) : RECT{};
  const RECT p2 = other->ImageItem ? other->ImageItem->PatternArea(f2) : RECT{};
  TDirectDrawSurface* s1 = ImageItem ? ImageItem->PatternSheet(f1) : nullptr;
  TDirectDrawSurface* s2 = other->ImageItem ? other->ImageItem->PatternSheet(f2) : nullptr;
  return PixelOverlap(s1, s2, p1, p2, r1.left, r1.top, r2.left, r2.top);
}
