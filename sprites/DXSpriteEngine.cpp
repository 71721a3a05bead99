#include "sprites/DXSpriteEngine.h"

#include "framework/ClassBuilder.h"

VANTIR_DEFINE_CLASS(TCustomDXSpriteEngine, TComponent, [](auto&) {})

VANTIR_DEFINE_CLASS(TDXSpriteEngine, TCustomDXSpriteEngine, [](auto& c) {
  c.Property("DXDraw", &TCustomDXSpriteEngine::DXDraw, &TCustomDXSpriteEngine::SetDXDraw);
})

TCustomDXSpriteEngine::TCustomDXSpriteEngine(TComponent* owner)
    : TComponent(owner), spriteTree_(new TSpriteEngine(nullptr)) {}

TCustomDXSpriteEngine::~TCustomDXSpriteEngine() {
  SetDXDraw(nullptr);
  delete spriteTree_;
}

void TCustomDXSpriteEngine::SetDXDraw(TCustomDXDraw* value) {
  if (dxdraw_) dxdraw_->RemoveNotifyTarget(this);
  dxdraw_ = value;
  if (dxdraw_)
    dxdraw_->AddNotifyTarget(
        [this](TCustomDXDraw* Sender, TDisplayNotice NotifyType) { DisplayNotify(Sender, NotifyType); },
        this);
}

void TCustomDXSpriteEngine::DrawAll() {
  if (dxdraw_ && dxdraw_->IsInitialized()) spriteTree_->DrawAll();
}

void TCustomDXSpriteEngine::DisplayNotify(TCustomDXDraw* Sender, TDisplayNotice NotifyType) {
  switch (NotifyType) {
    case dnDestroying: SetDXDraw(nullptr); break;
    case dnInitialized:
    // A back surface made anew at another size is bound again, or sprites would be
    // kept to the old size's rectangle.
    case dnSurfaceInitialized: spriteTree_->BindSurface(Sender->BackSurface()); break;
    case dnFinalizing: spriteTree_->BindSurface(nullptr); break;
    default: break;
  }
}

void TCustomDXSpriteEngine::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // The display is gone already: nothing may be asked of it.
  if (operation == opRemove && component == dxdraw_) {
    dxdraw_ = nullptr;
    spriteTree_->BindSurface(nullptr);
  }
}
