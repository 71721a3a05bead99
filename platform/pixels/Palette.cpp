/*
 * Provides palette operations clipped to the entry vector: range reads and writes, a
 * nearest-colour search, and conversion to an RGBQUAD table.
 */
#include <vantir/platform/pixels/Palette.h>

#include <algorithm>

size_t TPalette::Read(size_t start, size_t count, PALETTEENTRY* out) const {
  if (!out || start >= entries_.size()) return 0;
  // The count is clipped to the end: with 256 entries, start 250 and count 10 copy 6.
  count = std::min(count, entries_.size() - start);
  std::copy_n(entries_.begin() + static_cast<ptrdiff_t>(start), count, out);
  return count;
}

size_t TPalette::Write(size_t start, size_t count, const PALETTEENTRY* in) {
  if (!in || start >= entries_.size()) return 0;
  count = std::min(count, entries_.size() - start);
  std::copy_n(in, count, entries_.begin() + static_cast<ptrdiff_t>(start));
  return count;
}

size_t TPalette::Nearest(COLORREF color) const {
  const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  size_t best = 0;
  int bestDistance = 0x7FFFFFFF;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const PALETTEENTRY& e = entries_[i];
    // This is the squared distance over red, green and blue. The strict < keeps the lowest index
    // on ties.
    const int d = (e.peRed - r) * (e.peRed - r) + (e.peGreen - g) * (e.peGreen - g) +
                  (e.peBlue - b) * (e.peBlue - b);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void TPalette::ToColorTable(RGBQUAD* table, size_t size) const {
  // Only min(size, Size()) entries are written, and the caller's table must hold at least that
  // many.
  const size_t n = std::min(size, entries_.size());
  for (size_t i = 0; i < n; ++i) table[i] = Quad(entries_[i]);
}
