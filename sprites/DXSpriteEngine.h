#pragma once
// The sprite engine component: owns one sprite tree and keeps its root drawing onto
// the back surface of the display it is bound to, for as long as that display runs.
#include <cstdint>

#include <vantir/display/DXDraw.h>
#include <vantir/display/DisplayLink.h>
#include <vantir/framework/Component.h>
#include <vantir/sprites/SpriteEngine.h>

// The sprite engine as a component: owns the sprite tree and draws it onto its
// display's back surface.
class TCustomDXSpriteEngine : public TComponent {
  VANTIR_CLASS(TCustomDXSpriteEngine)
 public:
  explicit TCustomDXSpriteEngine(TComponent* owner);
  ~TCustomDXSpriteEngine() override;

  TCustomDXDraw* DXDraw() const { return link_.Display(); }
  // Moves the engine's notice handler from the old display to the new one.
  void SetDXDraw(TCustomDXDraw* value) { link_.SetDisplay(value); }
  TSpriteEngine* SpriteTree() const { return spriteTree_; }

  void MoveAll(int32_t MoveCount) { spriteTree_->MoveAll(MoveCount); }
  void RemoveDead() { spriteTree_->RemoveDead(); }
  // Only while the display runs.
  void DrawAll();

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void DisplayNotify(TCustomDXDraw* Sender, TDisplayNotice NotifyType);

  TDisplayLink link_;
  TSpriteEngine* spriteTree_;
};

// The published face of the sprite engine.
class TDXSpriteEngine : public TCustomDXSpriteEngine {
  VANTIR_CLASS(TDXSpriteEngine)
 public:
  using TCustomDXSpriteEngine::TCustomDXSpriteEngine;
};
