/*
 * Keeps one remembered fill value and, for each row, the span of columns that may not hold it. A
 * full-width span means nothing is known about the row; an empty span means the whole row holds
 * the value. Set clamps a range of rows and writes their spans, and Touch widens them. Filled and
 * Holds first forget every row when the value changes.
 */
#include <vantir/platform/pixels/RowFills.h>

#include <algorithm>

void TRowFills::Reset(int rows, int width) {
  width_ = std::max(width, 0);
  rows_.assign(static_cast<size_t>(std::max(rows, 0)), TSpan{0, width_});
}

void TRowFills::Set(int64_t top, int64_t bottom, TSpan span) {
  top = std::max<int64_t>(top, 0);
  bottom = std::min<int64_t>(bottom, static_cast<int64_t>(rows_.size()));
  if (top < bottom) std::fill(rows_.begin() + top, rows_.begin() + bottom, span);
}

void TRowFills::Forget() { std::fill(rows_.begin(), rows_.end(), TSpan{0, width_}); }

void TRowFills::Touch(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  left = std::max<int64_t>(left, 0);
  right = std::min<int64_t>(right, width_);
  top = std::max<int64_t>(top, 0);
  bottom = std::min<int64_t>(bottom, static_cast<int64_t>(rows_.size()));
  if (left >= right) return;
  for (int64_t y = top; y < bottom; ++y) {
    TSpan& s = rows_[static_cast<size_t>(y)];
    // An empty span becomes exactly the written columns. Otherwise the span grows to cover both,
    // so {10, 20} touched at 30..40 becomes {10, 40}.
    if (s.left >= s.right) {
      s = TSpan{static_cast<int>(left), static_cast<int>(right)};
    } else {
      s.left = std::min(s.left, static_cast<int>(left));
      s.right = std::max(s.right, static_cast<int>(right));
    }
  }
}

void TRowFills::Filled(int64_t top, int64_t bottom, uint32_t value) {
  if (value != value_) {
    Forget();
    value_ = value;
  }
  Set(top, bottom, TSpan{0, 0});
}

void TRowFills::Holds(int64_t row, uint32_t value, int64_t left, int64_t right) {
  if (value != value_) {
    Forget();
    value_ = value;
  }
  left = std::max<int64_t>(left, 0);
  right = std::min<int64_t>(right, width_);
  Set(row, row + 1, left < right ? TSpan{static_cast<int>(left), static_cast<int>(right)} : TSpan{0, 0});
}
