#include <vantir/sprites/SpriteEngine.h>

#include <vantir/framework/ClassBuilder.h>

VANTIR_DEFINE_CLASS(TSpriteEngine, TSprite, [](auto&) {})

TSpriteEngine::TSpriteEngine(TSprite* Parent) : TSprite(Parent) {}

TSpriteEngine::~TSpriteEngine() {
  // The sprites leave the dead list as they go, so it must still be there.
  ClearSprites();
}

void TSpriteEngine::RemoveDead() {
  while (!doomed_.empty()) {
    TSprite* last = doomed_.back();
    doomed_.pop_back();
    delete last;
  }
}

void TSpriteEngine::DrawAll() {
  drawnCount_ = 0;
  DrawTree();
}

void TSpriteEngine::BindSurface(TDirectDrawSurface* Surface) {
  targetSurface_ = Surface;
  if (!Surface) return;
  targetRect_ = Surface->SurfaceRect();
  BoxWidth = Surface->Width();
  BoxHeight = Surface->Height();
}
