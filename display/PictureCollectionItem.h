#pragma once
// A named picture of an image list, cut into equal patterns. While its collection is
// bound to a running display the picture lives in off-screen surfaces (one for the
// whole picture in system memory, or tiles of about 512 pixels a side), rebuilt from
// the picture whenever the display is restored.
#include <cstdint>
#include <vector>

#include <vantir/components/HashCollection.h>
#include <vantir/display/DirectDrawObjects.h>
#include <vantir/framework/Graphics.h>
#include <vantir/framework/SysUtils.h>

VANTIR_EXCEPTION(EPictureCollectionError, Exception);

class TPictureCollection;

// One pattern: where it lies in which of the item's surfaces.
struct TPictureCollectionItemPattern {
  RECT Rect{};
  TDirectDrawSurface* Surface = nullptr;  // one of the item's own
};

// A named picture of an image list, cut into patterns; draws them from its surfaces.
class TPictureCollectionItem : public THashCollectionItem {
  VANTIR_CLASS(TPictureCollectionItem)
 public:
  explicit TPictureCollectionItem(TCollection* collection);
  ~TPictureCollectionItem() override;

  // Stored properties. A pattern size of 0 or less means the whole picture; the
  // others take effect at the next RebuildSurfaces (Transparent at the next draw).
  int32_t PatternHeight = 0;
  int32_t PatternWidth = 0;
  int32_t SkipHeight = 0;
  int32_t SkipWidth = 0;
  bool SystemMemory = false;
  bool Transparent = true;
  TPicture* Picture() const { return picture_; }
  // Keeps a copy of value.
  void SetPicture(TPicture* value);
  TColor TransparentColor() const { return transparentColor_; }
  // Re-keys every surface at once.
  void SetTransparentColor(TColor value);

  // The pattern size.
  int32_t Width() const;
  int32_t Height() const;

  bool IsInitialized() const { return initialized_; }
  int32_t PatternTotal() const { return static_cast<int32_t>(patterns_.size()); }
  // (0, 0, 0, 0) and nullptr outside 0 .. PatternTotal - 1.
  RECT PatternArea(int32_t Index) const;
  TDirectDrawSurface* PatternSheet(int32_t Index) const;
  int32_t SurfaceCount() const { return static_cast<int32_t>(surfaces_.size()); }
  TDirectDrawSurface* Surfaces(int32_t Index) const;

  // Pattern PatternIndex with its top-left corner at (X, Y), keyed when Transparent.
  // Nothing happens before the surfaces are built, for an index outside the
  // patterns, or without a destination.
  void DrawAt(TDirectDrawSurface* Dest, int32_t X, int32_t Y, int32_t PatternIndex);
  void Draw(TDirectDrawSurface* Dest, int32_t X, int32_t Y, int32_t PatternIndex) {
    DrawAt(Dest, X, Y, PatternIndex);
  }

  // Life cycle: bound (marked, no surfaces), built, released.
  void BindDisplay();
  void ReleaseSurfaces();
  void RebuildSurfaces();

  // From another item: the stored properties, name and picture, re-building when
  // this one was bound.
  void Assign(TPersistent* source) override;

 private:
  TPictureCollection* PictureCollection() const;
  void FreeSurfaces();
  // A surface holding the part Rect of the picture, keyed with TransparentColor.
  TDirectDrawSurface* AddSurface(const RECT& Rect);
  void AddPattern(const RECT& Rect, TDirectDrawSurface* Surface);
  void BuildTiles(int32_t stepX, int32_t stepY, int32_t rows, int32_t cols);

  TPicture* picture_;
  TColor transparentColor_ = 0;
  bool initialized_ = false;
  std::vector<TPictureCollectionItemPattern> patterns_;
  std::vector<TDirectDrawSurface*> surfaces_;  // owned
};
