#pragma once
// One platform palette for all images with equal colour tables.
#include <cstdint>
#include <memory>
#include <vector>

#include <vantir/bitmaps/DIBColors.h>
#include <vantir/platform/gdi/WinGdi.h>

struct TPaletteItem {
  TPaletteItem() = default;
  TPaletteItem(const TPaletteItem&) = delete;
  TPaletteItem& operator=(const TPaletteItem&) = delete;
  ~TPaletteItem();  // deletes GdiPalette

  int32_t Checksum = 0;
  HPALETTE GdiPalette = nullptr;
  int32_t UseCount = 0;
  TColorTable Entries{};
  int32_t EntryCount = 0;
};

class TPaletteManager {
 public:
  // The pool of the run, made on first use.
  static TPaletteManager& Instance();
  // Frees the pool (and every palette in it) at shut-down.
  static void Shutdown();

  // A palette for the first count entries; the same handle for equal entries.
  HPALETTE AcquirePaletteHandle(const TColorTable& entries, int32_t count);
  // Gives a handle back and clears the variable; unknown handles are left alone.
  void ReleasePaletteHandle(HPALETTE& handle);
  int Count() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<std::unique_ptr<TPaletteItem>> items_;
};
