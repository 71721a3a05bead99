/*
 * Connects the image list's picture collection to a display through a display link whose notice
 * callback drives it: dnInitialized binds the collection to the sending display, dnFinalizing
 * releases its surfaces and dnRestored rebuilds them. Losing the display, through SetDXDraw, the
 * display's dnDestroying notice or the component's removal notification, releases any surfaces
 * still bound to the old display.
 */
#include <vantir/display/DXImageList.h>

#include <vantir/framework/ClassBuilder.h>

VANTIR_DEFINE_CLASS(TCustomDXImageList, TComponent, [](auto&) {})

VANTIR_DEFINE_CLASS(TDXImageList, TCustomDXImageList, [](auto& c) {
  c.Property("DXDraw", &TCustomDXImageList::DXDraw, &TCustomDXImageList::SetDXDraw);
  c.Property("Items", &TCustomDXImageList::Items, &TCustomDXImageList::SetItems);
})

TCustomDXImageList::TCustomDXImageList(TComponent* owner)
    : TComponent(owner),
      link_(this, [this](TCustomDXDraw* Sender, TDisplayNotice NotifyType) { DXDrawNotify(Sender, NotifyType); }),
      items_(new TPictureCollection(this)) {}

TCustomDXImageList::~TCustomDXImageList() {
  // Unbinding comes before items_ is deleted, so the dnFinalizing notice this can trigger still
  // reaches a live collection.
  SetDXDraw(nullptr);
  delete items_;
}

void TCustomDXImageList::SetDXDraw(TCustomDXDraw* value) {
  TCustomDXDraw* old = link_.Display();
  // A running display answers with dnFinalizing, which releases the surfaces.
  link_.SetDisplay(value);
  // A bind that failed keeps its display: forget it with the link.
  if (old && old != value && items_->Display() == old) items_->ReleaseSurfaces();
}

void TCustomDXImageList::DXDrawNotify(TCustomDXDraw* Sender, TDisplayNotice NotifyType) {
  switch (NotifyType) {
    case dnDestroying: SetDXDraw(nullptr); break;
    case dnInitialized: items_->BindDisplay(Sender); break;
    case dnFinalizing: items_->ReleaseSurfaces(); break;
    case dnRestored: items_->RebuildSurfaces(); break;
    default: break;
  }
}

void TCustomDXImageList::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (link_.Dropped(component, operation) && items_->Display() == component) items_->ReleaseSurfaces();
}
