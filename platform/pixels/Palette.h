#pragma once
// The entries of a palette, shared by GDI's palettes, DirectDraw's palettes and the
// screen's system palette: read and written by ranges, looked up by index, matched by
// colour and turned into a colour table.
#include <cstddef>
#include <vector>

#include <vantir/platform/pixels/PixelView.h>

class TPalette {
 public:
  TPalette() = default;
  explicit TPalette(size_t count) : entries_(count) {}
  TPalette(const PALETTEENTRY* entries, size_t count) : entries_(entries, entries + count) {}

  size_t Size() const { return entries_.size(); }
  const PALETTEENTRY* Data() const { return entries_.data(); }
  // True when start .. start + count - 1 are all entries of the palette.
  bool Contains(size_t start, size_t count) const {
    return start <= entries_.size() && count <= entries_.size() - start;
  }
  // Copy the part of start .. start + count - 1 the palette has; how many were copied
  // (0 when start is past the end).
  size_t Read(size_t start, size_t count, PALETTEENTRY* out) const;
  size_t Write(size_t start, size_t count, const PALETTEENTRY* in);
  // The entry at index; nullptr past the end.
  const PALETTEENTRY* At(size_t index) const {
    return index < entries_.size() ? &entries_[index] : nullptr;
  }
  // The index of the entry nearest to the colour (0 for an empty palette).
  size_t Nearest(COLORREF color) const;
  // The first size entries as a colour table; table entries past the palette's end
  // are left as they are.
  void ToColorTable(RGBQUAD* table, size_t size) const;

  static RGBQUAD Quad(const PALETTEENTRY& e) { return RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0}; }

 private:
  std::vector<PALETTEENTRY> entries_;
};
