#include "platform/pixels/RowFills.h"

#include <algorithm>

void TRowFills::Set(int64_t top, int64_t bottom, uint8_t known) {
  top = std::max<int64_t>(top, 0);
  bottom = std::min<int64_t>(bottom, static_cast<int64_t>(known_.size()));
  if (top < bottom) std::fill(known_.begin() + top, known_.begin() + bottom, known);
}

void TRowFills::Forget() { std::fill(known_.begin(), known_.end(), uint8_t{0}); }

void TRowFills::Touch(int64_t top, int64_t bottom) { Set(top, bottom, 0); }

void TRowFills::Filled(int64_t top, int64_t bottom, uint32_t value) {
  if (value != value_) {
    Forget();
    value_ = value;
  }
  Set(top, bottom, 1);
}
