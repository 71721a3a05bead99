#pragma once
// Rows of a pixel store known to hold a single raw value from edge to edge, because a
// fill covered them and nothing has written to them since. A frame that clears its
// surface and draws a few sprites leaves most rows as the clear made them: such rows
// need not be cleared again, nor compared with a copy known to hold the same value.
//
// Knowledge is only ever lost, never guessed: whoever writes to the store tells it
// (Touch, or Forget when the extent is not known).
#include <cstddef>
#include <cstdint>
#include <vector>

class TRowFills {
 public:
  // For a store of `rows` rows, nothing known. The only call that allocates.
  void Reset(int rows) { known_.assign(static_cast<size_t>(rows > 0 ? rows : 0), 0); }
  int Rows() const { return static_cast<int>(known_.size()); }
  // Nothing is known any more.
  void Forget();
  // Rows [top, bottom) were written to (clamped to the rows there are).
  void Touch(int64_t top, int64_t bottom);
  // Rows [top, bottom) now hold value across their whole width. Rows known to hold
  // another value are forgotten: one value is kept at a time.
  void Filled(int64_t top, int64_t bottom, uint32_t value);
  // Whether the row is known to hold value from edge to edge.
  bool Holds(int64_t row, uint32_t value) const {
    return value == value_ && row >= 0 && row < static_cast<int64_t>(known_.size()) && known_[row];
  }
  // Whether the row is known to hold a single value, and which.
  bool Known(int64_t row, uint32_t& value) const {
    value = value_;
    return row >= 0 && row < static_cast<int64_t>(known_.size()) && known_[row];
  }

 private:
  void Set(int64_t top, int64_t bottom, uint8_t known);

  uint32_t value_ = 0;
  std::vector<uint8_t> known_;  // by row
};
