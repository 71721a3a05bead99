/*
 * Owns a sprite tree made at construction and, through a TDisplayLink, hears the bound display's
 * notices. The tree draws onto the display's back surface while it exists, and is unbound when the
 * display finalizes or its component goes away. Drawing happens only while the display is
 * initialized.
 */
#include <vantir/sprites/DXSpriteEngine.h>

#include <vantir/framework/ClassBuilder.h>

VANTIR_DEFINE_CLASS(TCustomDXSpriteEngine, TComponent, [](auto&) {})

VANTIR_DEFINE_CLASS(TDXSpriteEngine, TCustomDXSpriteEngine, [](auto& c) {
  c.Property("DXDraw", &TCustomDXSpriteEngine::DXDraw, &TCustomDXSpriteEngine::SetDXDraw);
})

TCustomDXSpriteEngine::TCustomDXSpriteEngine(TComponent* owner)
    : TComponent(owner),
      link_(this, [this](TCustomDXDraw* Sender, TDisplayNotice NotifyType) { DisplayNotify(Sender, NotifyType); }),
      spriteTree_(new TSpriteEngine(nullptr)) {}

TCustomDXSpriteEngine::~TCustomDXSpriteEngine() {
  // The display is let go before the tree is deleted, so no notice can reach a deleted tree.
  SetDXDraw(nullptr);
  delete spriteTree_;
}

void TCustomDXSpriteEngine::DrawAll() {
  if (DXDraw() && DXDraw()->IsInitialized()) spriteTree_->DrawAll();
}

void TCustomDXSpriteEngine::DisplayNotify(TCustomDXDraw* Sender, TDisplayNotice NotifyType) {
  switch (NotifyType) {
    // A display that is being destroyed is dropped from the link.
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
  if (link_.Dropped(component, operation)) spriteTree_->BindSurface(nullptr);
}
