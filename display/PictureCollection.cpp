/*
 * Keeps the named picture items of an image list, their binding to a display, and a 256-entry
 * colour table derived from their pictures. BindDisplay first releases every item's surfaces, then
 * records the display and marks each item as bound; the items build their surfaces themselves when
 * rebuilt. ReleaseSurfaces undoes the binding and forgets the display even when an item raises.
 * BuildColorTable fills the table through a builder that starts from fixed colours and adds
 * distinct palette colours until no slot is free, and DefineProperties stores the table as raw
 * bytes.
 */
#include <vantir/display/PictureCollection.h>

#include <array>
#include <cstring>

#include <vantir/bitmaps/DIB.h>
#include <vantir/components/DXConsts.h>
#include <vantir/display/DXDraw.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Graphics.h>

VANTIR_DEFINE_CLASS(TPictureCollection, THashCollection, [](auto&) {})

namespace {

// The colours every table starts with, whatever the pictures hold.
struct TFixedColor {
  size_t Entry;
  uint8_t Red, Green, Blue;
};
constexpr TFixedColor kFixedColors[] = {
    {0, 0, 0, 0},         {1, 128, 0, 0},       {2, 0, 128, 0},       {3, 128, 128, 0},
    {4, 0, 0, 128},       {5, 128, 0, 128},     {6, 0, 128, 128},     {7, 192, 192, 192},
    {248, 128, 128, 128}, {249, 255, 0, 0},     {250, 0, 255, 0},     {251, 255, 255, 0},
    {252, 0, 0, 255},     {253, 255, 0, 255},   {254, 0, 255, 255},   {255, 255, 255, 255},
};

// used_ tracks taken slots apart from their values, so the value left in a free slot never counts
// as a match in Add.
class TColorTableBuilder {
 public:
  explicit TColorTableBuilder(TColorTable& table) : table_(table) {
    table_.fill(0);
    // The 16 fixed colours take slots 0 to 7 and 248 to 255, which leaves 240 slots in the middle
    // for the pictures.
    for (const TFixedColor& f : kFixedColors) {
      table_[f.Entry] = RGBEntry(f.Red, f.Green, f.Blue);
      used_[f.Entry] = true;
      ++count_;
    }
  }
  bool Full() const { return count_ == 256; }
  // An entry already in a used slot is skipped; when all 256 slots are taken, a new entry is
  // dropped.
  void Add(uint32_t entry) {
    for (size_t i = 0; i < 256; ++i)
      if (used_[i] && table_[i] == entry) return;
    for (size_t i = 0; i < 256; ++i)
      if (!used_[i]) {
        table_[i] = entry;
        used_[i] = true;
        ++count_;
        return;
      }
  }
  void AddGraphic(TGraphic& graphic) {
    if (auto* dib = dynamic_cast<TDIB*>(&graphic)) {
      // Only bitmaps of 8 bits a pixel or fewer give their colour table; deeper bitmaps add
      // nothing and never fall through to the palette path.
      if (dib->BitsPerPixel() <= 8)
        for (uint32_t entry : dib->Colors) Add(entry);
      return;
    }
    HPALETTE palette = graphic.Palette();
    if (!palette) return;
    std::array<PALETTEENTRY, 256> entries{};
    // GetPaletteEntries returns how many entries it copied, or 0 on failure, so n bounds the loop.
    const UINT n = GetPaletteEntries(palette, 0, 256, entries.data());
    for (UINT i = 0; i < n && i < entries.size(); ++i) Add(PaletteEntryToEntry(entries[i]));
  }

 private:
  TColorTable& table_;
  std::array<bool, 256> used_{};
  int count_ = 0;
};

}  // namespace

TPictureCollection::TPictureCollection(TPersistent* owner)
    : THashCollection(TPictureCollectionItem::StaticClass(), owner), owner_(owner) {}

TPictureCollection::~TPictureCollection() {
  // The items are freed by the base; their surfaces go while this part is whole.
  ReleaseSurfaces();
}

TPictureCollectionItem* TPictureCollection::Items(int index) const {
  return static_cast<TPictureCollectionItem*>(THashCollection::Items(index));
}

TPictureCollectionItem* TPictureCollection::Add() {
  return static_cast<TPictureCollectionItem*>(THashCollection::Add());
}

TPictureCollectionItem* TPictureCollection::FindByName(const std::string& Name) const {
  const int index = IndexOfName(Name);
  // A missing name raises rather than returning nullptr.
  if (index < 0) throw EPictureCollectionError(Format(SImageNotFound, Name));
  return Items(index);
}

bool TPictureCollection::IsInitialized() const { return display_ && display_->IsInitialized(); }

void TPictureCollection::BindDisplay(TCustomDXDraw* Display) {
  ReleaseSurfaces();
  display_ = Display;
  // When the display is not running it stays recorded, but no item is marked.
  if (!IsInitialized())
    throw EPictureCollectionError(Format(SCannotInitialize, ClassName()));
  for (int i = 0; i < Count(); ++i) Items(i)->BindDisplay();
}

void TPictureCollection::ReleaseSurfaces() {
  // The exception is caught only so the display is forgotten before it goes on, which keeps a
  // failed release from leaving a stale binding.
  try {
    for (int i = 0; i < Count(); ++i) Items(i)->ReleaseSurfaces();
  } catch (...) {
    display_ = nullptr;
    throw;
  }
  display_ = nullptr;
}

void TPictureCollection::RebuildSurfaces() {
  for (int i = 0; i < Count(); ++i) Items(i)->RebuildSurfaces();
}

void TPictureCollection::BuildColorTable() {
  TColorTableBuilder builder(ColorTable);
  for (int i = 0; i < Count(); ++i) {
    // Items without a graphic add nothing; the loop stops once the table is full.
    if (TGraphic* graphic = Items(i)->Picture()->Graphic()) builder.AddGraphic(*graphic);
    if (builder.Full()) break;
  }
}

void TPictureCollection::DefineProperties(TFiler& filer) {
  THashCollection::DefineProperties(filer);
  filer.DefineBinaryProperty(
      "ColorTable",
      [this](TStream& s) {
        // A short table leaves the one in use untouched.
        TColorTable read;
        s.ReadBuffer(read.data(), sizeof(TColorTable));
        ColorTable = read;
      },
      [this](TStream& s) { s.WriteBuffer(ColorTable.data(), sizeof(TColorTable)); }, true);
}
