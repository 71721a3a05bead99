#pragma once
// The image list component: a stored collection of named pictures that follows the
// display it is bound to, turning the pictures into surfaces whenever the display
// starts or is restored and releasing them when it stops.
#include <vantir/display/DXDraw.h>
#include <vantir/display/DisplayLink.h>
#include <vantir/display/PictureCollection.h>
#include <vantir/framework/Component.h>

// An image list: named pictures, with a surface for each while its display runs.
class TCustomDXImageList : public TComponent {
  VANTIR_CLASS(TCustomDXImageList)
 public:
  explicit TCustomDXImageList(TComponent* owner);
  ~TCustomDXImageList() override;

  TCustomDXDraw* DXDraw() const { return link_.Display(); }
  // Moves the list's notice handler from the old display to the new one.
  void SetDXDraw(TCustomDXDraw* value);
  TPictureCollection* Items() const { return items_; }
  // Copies value's pictures.
  void SetItems(TPictureCollection* value) { items_->Assign(value); }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void DXDrawNotify(TCustomDXDraw* Sender, TDisplayNotice NotifyType);

  TDisplayLink link_;
  TPictureCollection* items_;
};

// The published face of the image list.
class TDXImageList : public TCustomDXImageList {
  VANTIR_CLASS(TDXImageList)
 public:
  using TCustomDXImageList::TCustomDXImageList;
};
