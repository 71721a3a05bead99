/*
 * Reads and overwrites a global memory block as a stream. The block is locked from construction to
 * destruction, and writes stay inside it.
 */
#include <vantir/bitmaps/GlobalMemoryStream.h>

#include <algorithm>
#include <cstring>

#include <vantir/framework/ClassBuilder.h>

VANTIR_DEFINE_CLASS(TGlobalMemoryStream, TCustomMemoryStream, [](auto&) {})

TGlobalMemoryStream::TGlobalMemoryStream(HGLOBAL handle) : handle_(handle) {
  void* memory = GlobalLock(handle_);
  // A failed lock leaves a stream of size 0.
  SetPointer(memory, memory ? static_cast<int64_t>(GlobalSize(handle_)) : 0);
}

TGlobalMemoryStream::~TGlobalMemoryStream() {
  if (handle_) GlobalUnlock(handle_);
}

int64_t TGlobalMemoryStream::Write(const void* buffer, int64_t count) {
  // The stream never grows: a position at or past the end, or a count of 0, writes nothing.
  if (count <= 0 || position_ < 0 || position_ >= Size()) return 0;
  // For example, size 100, position 90 and count 20 write 10 bytes.
  const int64_t n = std::min(count, Size() - position_);
  std::memcpy(static_cast<uint8_t*>(Memory()) + position_, buffer, static_cast<size_t>(n));
  position_ += n;
  return n;
}
