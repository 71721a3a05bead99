#pragma once
// Run-length encoded pixels (BI_RLE8, BI_RLE4) expanded into plain rows. The one
// decoder behind both the drawing of compressed pixels and the bitmap's expansion.
#include <cstddef>
#include <cstdint>

// The rows to decode into: bottom-up (row 0 is the picture's bottom row), `pitch`
// bytes apart, 8 bits per pixel, or 4 (high nibble first) for RLE4. `rows` may be
// fewer than the picture's height: decoding stops once it has left the top one.
struct TRleTarget {
  uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t rows = 0;
  int32_t pitch = 0;
  bool four = false;
};

// Expands the commands in data[0, size). Every write is clipped to the target,
// whatever a hostile stream's runs and deltas say, and the walk ends at the end of
// the data, at the end-of-bitmap command or above the top row. Pixels the stream
// skips keep what the rows held.
void DecodeRle(const uint8_t* data, size_t size, const TRleTarget& target);
