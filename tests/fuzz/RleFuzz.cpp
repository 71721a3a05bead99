// The run-length decoder over any bytes, up to tens of megabytes: the first bytes
// choose the rows and the depth, the rest is the stream, repeated as often as the
// fourth byte says (when its top bit is set), so that small inputs also make
// streams long enough to carry a column or a row past 32 bits. Every write must
// stay in the pixels of the rows given.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <vantir/platform/pixels/RleDecoder.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const bool four = data[0] & 1;
  const int32_t width = 1 + (data[0] >> 1) * 37 % 4096;  // up to 4096 columns
  const int32_t rows = 1 + data[1] % 64;
  const int32_t pitch = (width * (four ? 4 : 8) + 31) / 32 * 4 + (data[2] & 3) * 4;
  const size_t repeats = data[3] & 0x80 ? size_t{1} << (data[3] % 23) : 1;  // up to 4 M copies
  const uint8_t* body = data + 4;
  const size_t bodySize = size - 4;
  std::vector<uint8_t> stream;
  if (bodySize > 0) {
    const size_t total = std::min(bodySize * repeats, size_t{48} << 20);
    stream.resize(total);
    for (size_t at = 0; at < total; at += bodySize)
      std::memcpy(stream.data() + at, body, std::min(bodySize, total - at));
  }
  // Guard bytes on both sides catch a write outside the rows even where the
  // sanitizer's red zones would not reach.
  constexpr size_t kGuard = 64;
  std::vector<uint8_t> memory(kGuard + static_cast<size_t>(pitch) * rows + kGuard, 0xA5);
  DecodeRle(stream.data(), stream.size(),
            TRleTarget{memory.data() + kGuard, width, rows, pitch, four});
  for (size_t i = 0; i < kGuard; ++i)
    if (memory[i] != 0xA5 || memory[memory.size() - 1 - i] != 0xA5) std::abort();
  // Nor in the padding at the end of each row.
  const size_t rowBytes = (static_cast<size_t>(width) * (four ? 4 : 8) + 7) / 8;
  for (int32_t y = 0; y < rows; ++y)
    for (size_t x = rowBytes; x < static_cast<size_t>(pitch); ++x)
      if (memory[kGuard + static_cast<size_t>(y) * pitch + x] != 0xA5) std::abort();
  return 0;
}
