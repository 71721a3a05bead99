#pragma once
// The pictures of an image list, found by name, with the 256-entry colour table
// derived from them. Binding to a running display marks every item; the display's
// restore notice builds their surfaces, its stop releases them.
#include <string>

#include <vantir/bitmaps/DIBColors.h>
#include <vantir/components/HashCollection.h>
#include <vantir/display/PictureCollectionItem.h>

class TCustomDXDraw;

// The pictures of an image list, found by name (FindByName).
class TPictureCollection : public THashCollection {
  VANTIR_CLASS(TPictureCollection)
 public:
  // owner: the image list that keeps the collection.
  explicit TPictureCollection(TPersistent* owner);
  ~TPictureCollection() override;

  TPictureCollectionItem* Items(int index) const;
  TPictureCollectionItem* Add();
  // Ignoring letter case; EPictureCollectionError when no item has the name.
  TPictureCollectionItem* FindByName(const std::string& Name) const;

  TPersistent* Owner() const { return owner_; }
  TCustomDXDraw* Display() const { return display_; }
  // A display is bound and running.
  bool IsInitialized() const;

  // Releases everything, then marks every item as bound to Display; raises
  // EPictureCollectionError (keeping Display) when it is not running.
  void BindDisplay(TCustomDXDraw* Display);
  // Every item's surfaces; the display is forgotten, also when an item raises.
  void ReleaseSurfaces();
  void RebuildSurfaces();

  // Entries blue, green, red, 0: 16 fixed colours, then each picture's palette
  // colours that are not in the table yet, in item order, while entries are free.
  void BuildColorTable();
  TColorTable ColorTable{};

 protected:
  // "ColorTable": the table's 1024 bytes as they lie in memory.
  void DefineProperties(TFiler& filer) override;

 private:
  TPersistent* owner_;
  TCustomDXDraw* display_ = nullptr;
};
