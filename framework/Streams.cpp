/*
 * Implements the byte streams: TStream's generic helpers built on the virtual Read, Write and
 * Seek, a stream over a fixed block of memory, and a growable one backed by a vector.
 * TMemoryStream grows its vector through SetSize and points its base class at the vector's data
 * each time, so Read and Size always see the current buffer.
 */
#include <vantir/framework/Streams.h>

#include <algorithm>
#include <cstring>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Consts.h>
#include <vantir/framework/SysUtils.h>

VANTIR_DEFINE_CLASS(TStream, TObject, [](auto&) {})
VANTIR_DEFINE_CLASS(TCustomMemoryStream, TStream, [](auto&) {})
VANTIR_DEFINE_CLASS(TMemoryStream, TCustomMemoryStream, [](auto&) {})

void TStream::SetSize(int64_t) {}

int64_t TStream::Size() {
  // Size is found by seeking to the end and back, so the position is unchanged afterwards.
  const int64_t here = Seek(0, soFromCurrent);
  const int64_t size = Seek(0, soFromEnd);
  Seek(here, soFromBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count < 0 || (count != 0 && Write(buffer, count) != count)) throw EWriteError(SWriteError);
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // A count of 0 rewinds source and copies all of it.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  const int64_t total = count;
  // The buffer holds at most 0xF000 bytes; a 100000-byte copy runs as 61440 then 38560.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, 0xF000)));
  while (count > 0) {
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(buffer.size()));
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    count -= n;
  }
  return total;
}

void TCustomMemoryStream::SetPointer(void* memory, int64_t size) {
  memory_ = memory;
  size_ = size;
}

int64_t TCustomMemoryStream::Read(void* buffer, int64_t count) {
  // Seek does not clamp, so a position before 0 or at or past the end reads nothing.
  if (count <= 0 || position_ < 0 || position_ >= size_) return 0;
  const int64_t n = std::min(count, size_ - position_);
  std::memcpy(buffer, static_cast<const uint8_t*>(memory_) + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case soFromBeginning: position_ = offset; break;
    case soFromCurrent: position_ += offset; break;
    case soFromEnd: position_ = size_ + offset; break;
  }
  return position_;
}

void TCustomMemoryStream::SaveToStream(TStream& stream) {
  if (size_ > 0) stream.WriteBuffer(memory_, size_);
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0 || position_ < 0) return 0;
  const int64_t end = position_ + count;
  // Writing past the end grows the data; bytes skipped by seeking beyond the end are zero-filled
  // by the resize.
  if (end > Size()) SetSize(end);
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

void TMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0) throw EStreamError(SMemoryStreamError);
  try {
    data_.resize(static_cast<size_t>(newSize));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(SOutOfMemory);
  } catch (const std::length_error&) {
    throw EOutOfMemory(SOutOfMemory);
  }
  // The vector may move when resized, so the base class's pointer and size are refreshed after
  // every resize.
  SetPointer(data_.data(), newSize);
  // Shrinking pulls the position back to the new end.
  if (position_ > newSize) position_ = newSize;
}

void TMemoryStream::Clear() { SetSize(0); position_ = 0; }

void TMemoryStream::LoadFromStream(TStream& stream) {
  // The whole of the source is read from its start, whatever its position was.
  stream.SetPosition(0);
  const int64_t n = stream.Size();
  SetSize(n);
  position_ = 0;
  if (n > 0) stream.ReadBuffer(data_.data(), n);
}
