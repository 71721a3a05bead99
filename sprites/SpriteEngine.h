#pragma once
// The root of a sprite tree: the sprite count, the state of the collision scan in
// progress, the sprites killed and not yet freed, and the surface the tree draws on.
#include <cstdint>
#include <vector>

#include <vantir/display/DirectDrawObjects.h>
#include <vantir/sprites/Sprite.h>

// The root of a sprite tree: moves, removes the dead and draws every sprite under it.
class TSpriteEngine : public TSprite {
  VANTIR_CLASS(TSpriteEngine)
 public:
  // A root has no parent.
  explicit TSpriteEngine(TSprite* Parent);
  ~TSpriteEngine() override;

  // Frees the killed sprites, the last killed first.
  void RemoveDead();
  // Renders every shown sprite that lies on the target rectangle, in depth order.
  void DrawAll();
  // nullptr unbinds, keeping TargetRect.
  void BindSurface(TDirectDrawSurface* Surface);

  int32_t SpriteCount() const { return spriteCount_; }
  int32_t HitCount() const { return hitCount_; }
  bool ScanDone() const { return scanDone_; }
  const RECT& ScanRect() const { return scanRect_; }
  TSprite* ScanSprite() const { return scanSprite_; }
  const std::vector<TSprite*>& Doomed() const { return doomed_; }
  int32_t DrawnCount() const { return drawnCount_; }
  TDirectDrawSurface* TargetSurface() const { return targetSurface_; }
  const RECT& TargetRect() const { return targetRect_; }

 private:
  friend class TSprite;
  int32_t spriteCount_ = 0;
  int32_t hitCount_ = 0;
  bool scanDone_ = false;
  RECT scanRect_{};
  TSprite* scanSprite_ = nullptr;
  std::vector<TSprite*> doomed_;
  int32_t drawnCount_ = 0;
  TDirectDrawSurface* targetSurface_ = nullptr;
  RECT targetRect_{};
};
