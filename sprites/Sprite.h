#pragma once
// The node of the sprite tree and base of every sprite: a position relative to its
// parent, a bounding box, a depth that orders drawing, children in creation order
// (and by depth), and the per-frame movement pass and collision scan.
#include <cstdint>

#include <vantir/framework/Lists.h>
#include <vantir/framework/Objects.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/platform/base/WinTypes.h>

VANTIR_EXCEPTION(ESpriteError, Exception);

class TSprite;
class TSpriteEngine;

// True when each rectangle begins strictly before the other ends, in both
// directions: rectangles that only touch do not overlap.
inline bool RectsOverlap(const RECT& A, const RECT& B) {
  return A.left < B.right && A.right > B.left && A.top < B.bottom && A.bottom > B.top;
}

// A position truncated towards zero, held to the 32-bit range (NaN gives 0).
int32_t TruncateToInt32(double Value);
// Held to the 32-bit range.
int32_t Saturate(int64_t Value);
// The rectangle at (Left, Top) of that size, its far edges held to the 32-bit range.
RECT BoxAt(int32_t Left, int32_t Top, int32_t Width, int32_t Height);

// A sprite class that can be made with a parent, as a class reference makes it.
struct TSpriteClass {
  const TClassInfo* Info = nullptr;
  TSprite* (*Create)(TSprite* Parent) = nullptr;
};
template <typename T>
TSpriteClass SpriteClassOf() {
  return TSpriteClass{&T::StaticClass(), [](TSprite* Parent) -> TSprite* { return new T(Parent); }};
}

// A node of the sprite tree: a box that moves, collides, dies (Kill) and draws; owns
// its children.
class TSprite : public TObject {
  VANTIR_CLASS(TSprite)
 public:
  // Parent: nullptr (a root), the root, or a sprite under one. The parent owns the
  // new sprite from now on.
  explicit TSprite(TSprite* Parent);
  // Frees the children first, then leaves the parent and the root's dead list.
  ~TSprite() override;
  TSprite(const TSprite&) = delete;
  TSprite& operator=(const TSprite&) = delete;

  // Reaction to a hit found by this sprite's own scan; Done stops the scan's
  // descent below the sprites it visits next.
  virtual void Collide(TSprite* Other, bool& Done);
  // Draws onto the root's target surface.
  virtual void Render();
  virtual void Advance(int32_t MoveCount);
  // In surface coordinates.
  virtual RECT GetBounds();
  // Second stage of a hit once the bounds overlap.
  virtual bool ConfirmHit(TSprite* Other);

  // Frees every child, the last created first.
  void ClearSprites();
  // Scans the whole tree under the root for sprites overlapping this one; the
  // number of hits.
  int32_t CheckCollision();
  // Queues the sprite for the root's RemoveDead; it stays in the tree until then.
  void Kill();
  // Advance, then the children's MoveAll in creation order.
  void MoveAll(int32_t MoveCount);

  int ChildCount() const { return children_ ? children_->Count() : 0; }
  // In creation order.
  TSprite* ChildAt(int Index) const;
  double AbsoluteX() const;
  double AbsoluteY() const;
  int32_t Depth() const { return depth_; }
  // Re-files the sprite among its siblings: before those of equal depth.
  void SetDepth(int32_t Value);

  TSpriteEngine* OwnerEngine() const { return engine_; }
  TSprite* ParentSprite() const { return parent_; }
  // Both nullptr without children.
  const TList<TSprite>* Children() const { return children_; }
  const TList<TSprite>* ZOrdered() const { return zOrdered_; }
  bool IsDead() const { return dead_; }

  bool CanCollide = true;
  bool CanMove = true;
  bool IsShown = true;
  double PosX = 0;
  double PosY = 0;
  int32_t BoxWidth = 0;
  int32_t BoxHeight = 0;

 private:
  friend class TSpriteEngine;
  void AttachChild(TSprite* Child);
  void DetachChild(TSprite* Child);
  void InsertByDepth(TSprite* Child);
  void ScanCollision(TSprite* Target);
  void DrawTree();

  TSpriteEngine* engine_ = nullptr;
  TSprite* parent_ = nullptr;
  TList<TSprite>* children_ = nullptr;
  TList<TSprite>* zOrdered_ = nullptr;
  bool dead_ = false;
  int32_t depth_ = 0;
};
