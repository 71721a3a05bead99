/*
 * Moves the owner's notice handler from one display to the next, and forgets a display whose
 * removal the owner is told about.
 */
#include <vantir/display/DisplayLink.h>

void TDisplayLink::SetDisplay(TCustomDXDraw* value) {
  if (display_) display_->RemoveNotifyTarget(owner_);
  display_ = value;
  if (display_) display_->AddNotifyTarget(handler_, owner_);
}

bool TDisplayLink::Dropped(TComponent* Component, TOperation Operation) {
  if (Operation != opRemove || !Component || Component != display_) return false;
  display_ = nullptr;
  return true;
}
