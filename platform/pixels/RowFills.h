#pragma once
// What is known of the rows of a pixel store that fills cover: a row filled from edge to
// edge holds one raw value, and when something is then drawn on part of it, it still
// holds that value outside the columns drawn on. A frame that clears its surface and
// draws a few sprites leaves most of each row as the clear made it: the next clear need
// only fill what was drawn on, and a copy known to hold the same need only be compared
// there.
//
// Knowledge is only ever lost, never guessed: whoever writes to the store tells it
// (Touch, or Forget when the extent is not known).
#include <cstddef>
#include <cstdint>
#include <vector>

class TRowFills {
 public:
  // For a store of `rows` rows of `width` pixels, nothing known. The only call that
  // allocates.
  void Reset(int rows, int width);
  int Rows() const { return static_cast<int>(rows_.size()); }
  int Width() const { return width_; }
  // Nothing is known any more.
  void Forget();
  // Columns [left, right) of rows [top, bottom) were written to (clamped to the store).
  void Touch(int64_t left, int64_t top, int64_t right, int64_t bottom);
  void TouchRows(int64_t top, int64_t bottom) { Touch(0, top, width_, bottom); }
  // Rows [top, bottom) were filled with value from edge to edge. Rows known to hold
  // another value are forgotten: one value is kept at a time.
  void Filled(int64_t top, int64_t bottom, uint32_t value);
  // The row holds value outside columns [left, right) (an empty span: all of it).
  void Holds(int64_t row, uint32_t value, int64_t left, int64_t right);
  // Whether the row holds one value outside some columns: which, and the columns
  // [left, right) it may not hold it in (left >= right: none).
  bool Known(int64_t row, uint32_t& value, int& left, int& right) const {
    value = value_;
    if (row < 0 || row >= static_cast<int64_t>(rows_.size())) return false;
    const TSpan& s = rows_[static_cast<size_t>(row)];
    left = s.left;
    right = s.right;
    return s.left > 0 || s.right < width_;
  }

 private:
  // Columns of a row that may not hold the value; all of them: nothing known.
  struct TSpan {
    int left;
    int right;
  };
  void Set(int64_t top, int64_t bottom, TSpan span);

  uint32_t value_ = 0;
  int width_ = 0;
  std::vector<TSpan> rows_;
};
