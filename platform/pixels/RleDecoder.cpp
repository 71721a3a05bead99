/*
 * Walks the stream two bytes at a time. A nonzero first byte is a run of one value, or of two
 * alternating nibbles for RLE4. A zero first byte is an escape: end of line, end of bitmap, a
 * delta, or a literal run of the bytes that follow. All position state is held by two lambdas: put
 * writes one pixel at the current column and advances it, and moveTo jumps to a new place and
 * picks the new row.
 */
#include <vantir/platform/pixels/RleDecoder.h>

#include <algorithm>

void DecodeRle(const uint8_t* data, size_t size, const TRleTarget& target) {
  if (!data || !target.bits || target.width <= 0 || target.rows <= 0) return;
  const bool four = target.four;
  const int64_t width = target.width;
  const int64_t rows = target.rows;
  // The column never passes the width and the row never passes the top, so no
  // number of runs or deltas can carry them out of range.
  int64_t x = 0;
  int64_t y = 0;  // from the bottom row up
  uint8_t* row = target.bits;
  // Pixels at or past the width are dropped, so a run longer than the row writes nothing beyond
  // it. For RLE4, even columns take the high nibble and odd ones the low: x = 3 writes the low
  // nibble of byte 1.
  auto put = [&](uint8_t value) {
    if (x >= width) return;
    if (!four) {
      row[x] = value;
    } else {
      uint8_t& b = row[x / 2];
      b = x % 2 == 0 ? static_cast<uint8_t>((b & 0x0F) | (value << 4))
                     : static_cast<uint8_t>((b & 0xF0) | (value & 0x0F));
    }
    ++x;
  };
  auto moveTo = [&](int64_t newX, int64_t newY) {
    x = std::min(newX, width);
    y = std::min(newY, rows);
    // Once y reaches rows the row pointer is not updated, but the loop condition y < rows ends the
    // walk before put can use it.
    if (y < rows) row = target.bits + static_cast<ptrdiff_t>(y) * target.pitch;
  };
  size_t pos = 0;
  while (pos + 2 <= size && y < rows) {
    const uint8_t first = data[pos];
    const uint8_t second = data[pos + 1];
    pos += 2;
    if (first != 0) {
      for (int i = 0; i < first && x < width; ++i)
        put(four ? static_cast<uint8_t>(i % 2 == 0 ? second >> 4 : second & 0x0F) : second);
    } else if (second == 0) {
      moveTo(0, y + 1);
    } else if (second == 1) {
      break;
    } else if (second == 2) {
      if (pos + 2 > size) break;
      moveTo(x + data[pos], y + data[pos + 1]);
      pos += 2;
    } else {
      // An RLE4 literal of `second` nibbles is packed into (second + 1) / 2 bytes, so 5 nibbles
      // take 3 bytes. available caps that at what the data still holds.
      const size_t bytes = four ? (second + 1u) / 2 : second;
      const size_t available = std::min(bytes, size - pos);
      for (int i = 0; i < second && x < width; ++i) {
        const size_t at = four ? static_cast<size_t>(i / 2) : static_cast<size_t>(i);
        if (at >= available) break;
        const uint8_t b = data[pos + at];
        put(four ? static_cast<uint8_t>(i % 2 == 0 ? b >> 4 : b & 0x0F) : b);
      }
      pos += available;
    }
    // After a 3-byte literal that started at pos 4, pos is 7 and rounds up to 8.
    pos = (pos + 1) & ~size_t{1};  // commands start at even offsets
  }
}
