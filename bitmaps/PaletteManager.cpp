/*
 * Shares one platform palette among all images whose colour tables are equal. The pool keeps one
 * item per distinct table, each with a use count. AcquirePaletteHandle either raises a matching
 * item's count or builds a new palette. ReleasePaletteHandle lowers the count and destroys the
 * item, and with it the palette, at zero. Each handle taken should be given back once.
 */
#include <vantir/bitmaps/PaletteManager.h>

#include <algorithm>
#include <cstring>

namespace {
// A plain pointer, not a static object: bodies may give palettes back during the
// program's shut-down, after static objects are gone.
TPaletteManager* pool = nullptr;
}  // namespace

// Runs when ReleasePaletteHandle erases the item, or when Shutdown deletes the pool.
TPaletteItem::~TPaletteItem() {
  if (GdiPalette) DeleteObject(GdiPalette);
}

TPaletteManager& TPaletteManager::Instance() {
  if (!pool) pool = new TPaletteManager;
  return *pool;
}

void TPaletteManager::Shutdown() {
  delete pool;
  pool = nullptr;
}

HPALETTE TPaletteManager::AcquirePaletteHandle(const TColorTable& entries, int32_t count) {
  // A count of 300 becomes 256, and -5 becomes 0. The checksum starts at the count and adds the
  // low three bytes of each entry. For example, 0x00102030 adds 0x30 + 0x20 + 0x10 = 96. This is a
  // quick filter before the byte comparison.
  count = std::clamp(count, 0, 256);
  int32_t checksum = count;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t e = entries[static_cast<size_t>(i)];
    checksum += static_cast<int32_t>((e & 0xFF) + ((e >> 8) & 0xFF) + ((e >> 16) & 0xFF));
  }
  const size_t bytes = static_cast<size_t>(count) * 4;
  for (auto& item : items_) {
    if (item->Checksum == checksum && item->EntryCount == count &&
        std::memcmp(item->Entries.data(), entries.data(), bytes) == 0) {
      ++item->UseCount;
      return item->GdiPalette;
    }
  }
  auto item = std::make_unique<TPaletteItem>();
  item->Checksum = checksum;
  item->EntryCount = count;
  std::memcpy(item->Entries.data(), entries.data(), bytes);
  auto logical = std::make_unique<LOGPALETTE>();
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(count);
  for (int32_t i = 0; i < count; ++i)
    logical->palPalEntry[i] = EntryToPaletteEntry(entries[static_cast<size_t>(i)]);
  item->GdiPalette = CreatePalette(logical.get());
  // The new item is freed on leaving, so a failed palette leaves the pool unchanged.
  if (!item->GdiPalette) return nullptr;  // drawn without a palette then
  item->UseCount = 1;
  items_.push_back(std::move(item));
  return items_.back()->GdiPalette;
}

void TPaletteManager::ReleasePaletteHandle(HPALETTE& handle) {
  if (!handle) return;
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if ((*it)->GdiPalette == handle) {
      handle = nullptr;
      // Erasing destroys the item, whose destructor deletes the palette; the iterator is not used
      // again.
      if (--(*it)->UseCount == 0) items_.erase(it);
      return;
    }
  }
}
