/*
 * Keeps the sprite tree. A sprite made with a parent joins that parent, takes its root engine and
 * is counted there; its destructor frees its children, leaves the parent and drops out of the
 * engine's dead list. A parent keeps its children in two lists, one in creation order and one
 * sorted by depth; both are made with the first child and freed with the last. Kill only queues a
 * sprite on the engine to be freed later. CheckCollision stores the scan's rectangle, hit count
 * and stop flag on the engine, and ScanCollision reads and updates them while it walks the tree.
 */
#include <vantir/sprites/Sprite.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <vantir/components/DXConsts.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/sprites/SpriteEngine.h>

VANTIR_DEFINE_CLASS(TSprite, TObject, [](auto&) {})

namespace {

// Sprites leave lists mostly from the end (the last created, the last killed).
template <typename List>
void RemoveFromBack(List& list, const TSprite* sprite) {
  // Walks from the last entry down and deletes only the last match; a sprite that is not in the
  // list leaves it unchanged.
  for (int i = list.Count(); i-- > 0;)
    if (list[i] == sprite) {
      list.Delete(i);
      return;
    }
}

}  // namespace

int32_t Saturate(int64_t Value) {
  return static_cast<int32_t>(std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t TruncateToInt32(double Value) {
  if (std::isnan(Value)) return 0;
  // NaN is handled first because every comparison with it is false; e.g. 3e9 gives INT32_MAX,
  // while -2.7 truncates to -2.
  if (Value <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (Value >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(Value);
}

RECT BoxAt(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
  // Summed in 64 bits: Left 2147483600 with Width 100 gives a right edge of 2147483647 instead of
  // wrapping around.
  return RECT{Left, Top, Saturate(int64_t{Left} + Width), Saturate(int64_t{Top} + Height)};
}

TSprite::TSprite(TSprite* Parent) {
  if (Parent) {
    parent_ = Parent;
    Parent->AttachChild(this);
    auto* root = dynamic_cast<TSpriteEngine*>(Parent);
    // A parent that is itself an engine is the root; otherwise the parent's engine is inherited,
    // and that may be nullptr.
    engine_ = root ? root : Parent->engine_;
    if (engine_) ++engine_->spriteCount_;
  }
  CanCollide = true;
  CanMove = true;
  IsShown = true;
}

TSprite::~TSprite() {
  ClearSprites();
  if (parent_) {
    if (engine_) --engine_->spriteCount_;
    parent_->DetachChild(this);
    if (engine_) {
      auto& doomed = engine_->doomed_;
      // Searches from the back and erases one entry; std::next(it).base() is the forward iterator
      // at that same element.
      auto it = std::find(doomed.rbegin(), doomed.rend(), this);
      if (it != doomed.rend()) doomed.erase(std::next(it).base());
    }
  }
  delete children_;
  delete zOrdered_;
}

void TSprite::Collide(TSprite*, bool&) {}
void TSprite::Render() {}
void TSprite::Advance(int32_t) {}

RECT TSprite::GetBounds() {
  return BoxAt(TruncateToInt32(AbsoluteX()), TruncateToInt32(AbsoluteY()), BoxWidth, BoxHeight);
}

bool TSprite::ConfirmHit(TSprite*) { return true; }

// ---- the tree ----

void TSprite::AttachChild(TSprite* Child) {
  if (!children_) {
    children_ = new TList<TSprite>();
    zOrdered_ = new TList<TSprite>();
  }
  children_->Add(Child);
  InsertByDepth(Child);
}

void TSprite::DetachChild(TSprite* Child) {
  if (!children_) return;
  RemoveFromBack(*children_, Child);
  RemoveFromBack(*zOrdered_, Child);
  if (children_->Count() == 0) {
    delete children_;
    delete zOrdered_;
    children_ = nullptr;
    zOrdered_ = nullptr;
  }
}

// Binary search for the first sibling not shallower: a newcomer goes before the
// others of its depth.
void TSprite::InsertByDepth(TSprite* Child) {
  // E.g. depths [1, 3, 3, 5] and a newcomer of depth 3: the search ends with low 1, so it goes
  // before both 3s.
  int low = 0, high = zOrdered_->Count() - 1;
  while (high >= low) {
    const int mid = (low + high) / 2;
    if ((*zOrdered_)[mid]->depth_ < Child->depth_)
      low = mid + 1;
    else
      high = mid - 1;
  }
  zOrdered_->Insert(low, Child);
}

void TSprite::SetDepth(int32_t Value) {
  if (Value == depth_) return;
  depth_ = Value;
  if (parent_ && parent_->zOrdered_) {
    parent_->zOrdered_->Remove(this);
    parent_->InsertByDepth(this);
  }
}

void TSprite::ClearSprites() {
  while (ChildCount() > 0) delete ChildAt(ChildCount() - 1);
}

TSprite* TSprite::ChildAt(int Index) const {
  if (!children_) throw ESpriteError(Format(SSpriteListIndexError, Index));
  return children_->Items(Index);
}

double TSprite::AbsoluteX() const { return parent_ ? PosX + parent_->AbsoluteX() : PosX; }
double TSprite::AbsoluteY() const { return parent_ ? PosY + parent_->AbsoluteY() : PosY; }

// ---- the frame's passes ----

void TSprite::Kill() {
  // dead_ keeps a sprite from being queued twice; without an engine, Kill does nothing.
  if (!engine_ || dead_) return;
  dead_ = true;
  engine_->doomed_.push_back(this);
}

void TSprite::MoveAll(int32_t MoveCount) {
  if (!CanMove) return;
  Advance(MoveCount);
  const int n = ChildCount();
  for (int i = 0; i < n; ++i) ChildAt(i)->MoveAll(MoveCount);
}

int32_t TSprite::CheckCollision() {
  if (!engine_ || dead_ || !CanCollide) return 0;
  TSpriteEngine* root = engine_;
  // The engine holds the scan state shared with ScanCollision. The root itself is never tested,
  // only the trees under its children.
  root->hitCount_ = 0;
  root->scanDone_ = false;
  root->scanRect_ = GetBounds();
  root->scanSprite_ = this;
  const int n = root->ChildCount();
  for (int i = 0; i < n; ++i) ScanCollision(root->ChildAt(i));
  return root->hitCount_;
}

void TSprite::ScanCollision(TSprite* Target) {
  if (!Target->CanCollide) return;
  TSpriteEngine* root = engine_;
  if (Target != this && RectsOverlap(Target->GetBounds(), root->scanRect_) && ConfirmHit(Target) &&
      Target->ConfirmHit(this)) {
    ++root->hitCount_;
    Collide(Target, root->scanDone_);
    // A sprite that stops colliding or dies inside Collide ends the descent, as if it had set
    // Done.
    if (!CanCollide || dead_) root->scanDone_ = true;
  }
  // Done only stops this target's children; later siblings reached from the loops above are still
  // tested.
  if (root->scanDone_) return;
  const int n = Target->ChildCount();
  for (int i = 0; i < n; ++i) ScanCollision(Target->ChildAt(i));
}

void TSprite::DrawTree() {
  if (!IsShown) return;
  if (engine_ && RectsOverlap(engine_->targetRect_, GetBounds())) {
    Render();
    ++engine_->drawnCount_;
  }
  const int n = zOrdered_ ? zOrdered_->Count() : 0;
  for (int i = 0; i < n; ++i) {
    // A child freed outright while drawing leaves no list behind.
    if (!zOrdered_) throw ESpriteError(Format(SSpriteListIndexError, i));
    (*zOrdered_)[i]->DrawTree();
  }
}
