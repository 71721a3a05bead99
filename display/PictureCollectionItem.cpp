/*
 * Holds one picture and cuts it into equal patterns, each a rectangle inside one of the item's own
 * off-screen surfaces. BindDisplay only marks the item as bound to a running display.
 * RebuildSurfaces then frees the old surfaces and makes new ones: one surface holding a single
 * whole-picture pattern, one system-memory sheet holding every pattern, or a grid of tiles laid
 * out by BuildTiles. ReleaseSurfaces clears the mark and frees the surfaces, and DrawAt draws
 * nothing unless patterns have been built.
 */
#include <vantir/display/PictureCollectionItem.h>

#include <algorithm>
#include <memory>

#include <vantir/display/DXDraw.h>
#include <vantir/display/PictureCollection.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Graphics.h>

VANTIR_DEFINE_CLASS(TPictureCollectionItem, THashCollectionItem, [](auto& c) {
  c.Property("PatternHeight", &TPictureCollectionItem::PatternHeight);
  c.Property("PatternWidth", &TPictureCollectionItem::PatternWidth);
  c.Property("Picture", &TPictureCollectionItem::Picture, &TPictureCollectionItem::SetPicture);
  c.Property("SkipHeight", &TPictureCollectionItem::SkipHeight).Default = 0;
  c.Property("SkipWidth", &TPictureCollectionItem::SkipWidth).Default = 0;
  c.Property("SystemMemory", &TPictureCollectionItem::SystemMemory);
  c.Property("Transparent", &TPictureCollectionItem::Transparent);
  c.Color("TransparentColor", &TPictureCollectionItem::TransparentColor,
          &TPictureCollectionItem::SetTransparentColor);
})

TPictureCollectionItem::TPictureCollectionItem(TCollection* collection)
    : THashCollectionItem(collection), picture_(new TPicture()) {}

TPictureCollectionItem::~TPictureCollectionItem() {
  FreeSurfaces();
  delete picture_;
}

TPictureCollection* TPictureCollectionItem::PictureCollection() const {
  return dynamic_cast<TPictureCollection*>(Collection());
}

void TPictureCollectionItem::SetPicture(TPicture* value) { picture_->Assign(value); }

int32_t TPictureCollectionItem::Width() const {
  // A size of 0 or less means the picture's own size, so PatternWidth 0 on a 64-wide picture gives
  // 64.
  return PatternWidth > 0 ? PatternWidth : picture_->Width();
}

int32_t TPictureCollectionItem::Height() const {
  return PatternHeight > 0 ? PatternHeight : picture_->Height();
}

RECT TPictureCollectionItem::PatternArea(int32_t Index) const {
  if (Index < 0 || Index >= PatternTotal()) return RECT{0, 0, 0, 0};
  return patterns_[static_cast<size_t>(Index)].Rect;
}

TDirectDrawSurface* TPictureCollectionItem::PatternSheet(int32_t Index) const {
  if (Index < 0 || Index >= PatternTotal()) return nullptr;
  return patterns_[static_cast<size_t>(Index)].Surface;
}

TDirectDrawSurface* TPictureCollectionItem::Surfaces(int32_t Index) const {
  // Unlike PatternArea and PatternSheet, an index out of range raises.
  if (Index < 0 || Index >= SurfaceCount()) throw EListError(Format(SListIndexError, Index));
  return surfaces_[static_cast<size_t>(Index)];
}

void TPictureCollectionItem::SetTransparentColor(TColor value) {
  // The same colour leaves the surfaces alone; otherwise each surface is keyed with the colour as
  // matched in its own pixel format.
  if (value == transparentColor_) return;
  transparentColor_ = value;
  for (TDirectDrawSurface* s : surfaces_) s->SetSourceKey(s->MatchColor(value));
}

void TPictureCollectionItem::DrawAt(TDirectDrawSurface* Dest, int32_t X, int32_t Y,
                                    int32_t PatternIndex) {
  if (!initialized_ || !Dest || PatternIndex < 0 || PatternIndex >= PatternTotal()) return;
  const TPictureCollectionItemPattern& p = patterns_[static_cast<size_t>(PatternIndex)];
  Dest->BlitFrom(X, Y, p.Rect, p.Surface, Transparent);
}

// ---- life cycle ----

void TPictureCollectionItem::BindDisplay() {
  // Earlier surfaces go first. The mark follows whether the collection's display is running, so
  // binding to a stopped display leaves the item unbound.
  ReleaseSurfaces();
  const TPictureCollection* collection = PictureCollection();
  initialized_ = collection && collection->IsInitialized();
}

void TPictureCollectionItem::ReleaseSurfaces() {
  // An unbound item has nothing to release; the destructor calls FreeSurfaces directly instead.
  if (!initialized_) return;
  initialized_ = false;
  FreeSurfaces();
}

void TPictureCollectionItem::FreeSurfaces() {
  // Patterns only point into surfaces_, so they are dropped before the surfaces are freed.
  patterns_.clear();
  for (TDirectDrawSurface* s : surfaces_) delete s;
  surfaces_.clear();
}

TDirectDrawSurface* TPictureCollectionItem::AddSurface(const RECT& Rect) {
  // Called only while bound, so the collection and its display are present. The unique_ptr frees
  // the surface if push_back throws; after that FreeSurfaces owns it.
  auto surface = std::make_unique<TDirectDrawSurface>(PictureCollection()->Display()->DDraw());
  surfaces_.push_back(surface.get());
  TDirectDrawSurface* s = surface.release();
  s->SystemMemory = SystemMemory;
  // Rect is loaded at its own size, so the surface is Rect's width by height.
  s->LoadGraphicRect(picture_->Graphic(), Rect, 0, 0);
  s->SetSourceKey(s->MatchColor(transparentColor_));
  return s;
}

void TPictureCollectionItem::AddPattern(const RECT& Rect, TDirectDrawSurface* Surface) {
  patterns_.push_back(TPictureCollectionItemPattern{Rect, Surface});
}

void TPictureCollectionItem::RebuildSurfaces() {
  // Without a graphic nothing is rebuilt, and any old surfaces stay.
  if (!picture_->Graphic()) return;
  // An unbound item binds itself when its collection's display is running; otherwise nothing is
  // built.
  if (!initialized_) {
    const TPictureCollection* collection = PictureCollection();
    if (collection && collection->IsInitialized()) BindDisplay();
    if (!initialized_) return;
  }
  FreeSurfaces();

  const int32_t w = Width(), h = Height();
  const int32_t pw = picture_->Width(), ph = picture_->Height();
  // When the pattern is the whole picture there is one surface and one pattern.
  if (w == pw && h == ph) {
    const RECT whole{0, 0, pw, ph};
    AddPattern(whole, AddSurface(whole));
    return;
  }
  // Wide arithmetic: a stored gap may be anything.
  const int64_t stepX = int64_t{w} + SkipWidth, stepY = int64_t{h} + SkipHeight;
  // Patterns that cannot be stepped through are no patterns at all.
  if (stepX <= 0 || stepY <= 0) return;
  // The gap is added once more to count the last pattern, which needs no gap after it. For a
  // 100-wide picture, pattern 30 and gap 5: step 35, columns (100 + 5) / 35 = 3, at x 0, 35 and
  // 70, the last ending at 100.
  const int64_t rows = std::max<int64_t>((ph + int64_t{SkipHeight}) / stepY, 0);
  const int64_t cols = std::max<int64_t>((pw + int64_t{SkipWidth}) / stepX, 0);

  if (SystemMemory) {
    // In system memory a single sheet holds the whole picture, and each pattern points at its own
    // place in it.
    TDirectDrawSurface* sheet = AddSurface(RECT{0, 0, pw, ph});
    for (int64_t r = 0; r < rows; ++r)
      for (int64_t c = 0; c < cols; ++c)
        AddPattern(Bounds(static_cast<LONG>(c * stepX), static_cast<LONG>(r * stepY), w, h), sheet);
    return;
  }
  BuildTiles(static_cast<int32_t>(stepX), static_cast<int32_t>(stepY), static_cast<int32_t>(rows),
             static_cast<int32_t>(cols));
}

// Tiles of a whole number of pattern steps, about 512 pixels a side, row by row.
void TPictureCollectionItem::BuildTiles(int32_t stepX, int32_t stepY, int32_t rows, int32_t cols) {
  const int64_t pw = picture_->Width(), ph = picture_->Height();
  // The tile is the smallest whole number of steps reaching 512, capped at all the columns. With
  // step 35, (35 + 511) / 35 = 15 steps gives 525, but with 3 columns the cap is 105.
  const int64_t tileW = std::min<int64_t>(int64_t{stepX} * ((stepX + 511) / stepX), int64_t{stepX} * cols);
  const int64_t tileH = std::min<int64_t>(int64_t{stepY} * ((stepY + 511) / stepY), int64_t{stepY} * rows);
  if (tileW <= 0 || tileH <= 0) return;
  // Rounded up so the picture is covered: a 1000-wide picture with 525-wide tiles needs 2 across.
  const int64_t across = (pw + tileW - 1) / tileW, down = (ph + tileH - 1) / tileH;
  for (int64_t tr = 0; tr < down; ++tr)
    for (int64_t tc = 0; tc < across; ++tc) {
      // Edge tiles hold only what is left of the picture: 1000 wide with 525-wide tiles gives 525,
      // then 475.
      const int64_t tw = std::min(tileW, std::max<int64_t>(pw - tc * tileW, 0));
      const int64_t th = std::min(tileH, std::max<int64_t>(ph - tr * tileH, 0));
      AddSurface(Bounds(static_cast<LONG>(tc * tileW), static_cast<LONG>(tr * tileH),
                        static_cast<LONG>(tw ? tw : tileW), static_cast<LONG>(th ? th : tileH)));
    }
  for (int64_t r = 0; r < rows; ++r)
    for (int64_t c = 0; c < cols; ++c) {
      const int64_t x = c * stepX, y = r * stepY;
      // Tiles were added row by row, so the tile holding a pattern's start sits at column x /
      // tileW plus row y / tileH times across. With tileW 525, x 525 is tile column 1 at offset 0.
      const size_t sheet = static_cast<size_t>(x / tileW + (y / tileH) * across);
      AddPattern(Bounds(static_cast<LONG>(x % tileW), static_cast<LONG>(y % tileH), Width(), Height()),
                 surfaces_[sheet]);
    }
}

void TPictureCollectionItem::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TPictureCollectionItem*>(source);
  if (!other) {
    THashCollectionItem::Assign(source);
    return;
  }
  // Assigning an item to itself changes nothing.
  if (other == this) return;
  const bool wasInitialized = initialized_;
  // Surfaces are released before the properties change and rebuilt after, so the new surfaces come
  // from the new picture and sizes.
  if (wasInitialized) ReleaseSurfaces();
  PatternHeight = other->PatternHeight;
  PatternWidth = other->PatternWidth;
  SkipHeight = other->SkipHeight;
  SkipWidth = other->SkipWidth;
  SystemMemory = other->SystemMemory;
  Transparent = other->Transparent;
  // The colour is set directly rather than through SetTransparentColor; the rebuilt surfaces are
  // keyed with it.
  transparentColor_ = other->transparentColor_;
  SetName(other->Name());
  picture_->Assign(other->picture_);
  if (wasInitialized) RebuildSurfaces();
}
