/*
 * Gives a stream view over the sample bytes of a RIFF WAVE. TCustomWaveStream turns Read, Write
 * and Seek into moves of WavePosition and calls to the virtual sample hooks, and
 * TCustomWaveStream2 owns the format bytes. TWaveStream places the form in a base stream at
 * StartOffset. Reading opens by walking the chunks to find the format, DataStart and DataLength.
 * Writing opens by laying down a blank RIFF header, the "fmt " chunk and a "data" header of length
 * 0, then appends samples, and FinishRiff fills in both lengths. A stream is made at the wanted
 * base position and opened once, and a writer calls FinishRiff itself.
 */
#include <vantir/sound/WaveStream.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include <vantir/components/DXConsts.h>
#include <vantir/framework/ClassBuilder.h>

VANTIR_DEFINE_CLASS(TCustomWaveStream, TStream, [](auto&) {})
VANTIR_DEFINE_CLASS(TCustomWaveStream2, TCustomWaveStream, [](auto&) {})
VANTIR_DEFINE_CLASS(TWaveStream, TCustomWaveStream2, [](auto&) {})

namespace {

int32_t ToInt32(int64_t n) {
  // Clamps into [0, INT32_MAX]: -5 gives 0 and 3e9 gives 2147483647.
  return static_cast<int32_t>(std::clamp<int64_t>(n, 0, std::numeric_limits<int32_t>::max()));
}

uint32_t LittleEndian32(const uint8_t* p) {
  // Builds the value low byte first, so the bytes 01 00 00 00 read as 1.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void WriteId(TStream& s, const char* id) { s.WriteBuffer(id, 4); }

void WriteLength(TStream& s, uint32_t n) {
  // Writes n low byte first, the byte order of RIFF lengths.
  const uint8_t bytes[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                            static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
  s.WriteBuffer(bytes, 4);
}

}  // namespace

// ---- position rules ----

int64_t TCustomWaveStream::Read(void* buffer, int64_t count) {
  int32_t n;
  const int32_t length = SampleDataLength();
  if (length < 0) {
    n = ReadSampleData(buffer, ToInt32(count));
  } else {
    // Clamping the position first keeps the remaining count from going negative. Reads are then
    // capped at what remains: with a length of 100, a position of 90 and a count of 50, 10 bytes
    // are read.
    WavePosition = std::min(WavePosition, length);
    n = ReadSampleData(buffer, ToInt32(std::min<int64_t>(count, length - WavePosition)));
  }
  WavePosition += n;
  return n;
}

int64_t TCustomWaveStream::Write(const void* buffer, int64_t count) {
  const int32_t length = SampleDataLength();
  // Writes are not capped here; the hook decides how many bytes it takes.
  if (length >= 0) WavePosition = std::min(WavePosition, length);
  const int32_t n = WriteSampleData(buffer, ToInt32(count));
  WavePosition += n;
  return n;
}

int64_t TCustomWaveStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int32_t length = SampleDataLength();
  int64_t target = offset;
  if (origin == soFromCurrent) target = WavePosition + offset;
  // Unbounded data has no end to count from: its start stands in.
  if (origin == soFromEnd) target = std::max(length, 0) + offset;
  target = std::max<int64_t>(target, 0);
  // With a length of 100, Seek(-10, soFromEnd) gives 90 and Seek(200, soFromBeginning) gives 100.
  if (length >= 0) target = std::min<int64_t>(target, length);
  WavePosition = ToInt32(target);
  return WavePosition;
}

void TCustomWaveStream2::ResizeFormatBuffer(int32_t n) {
  n = std::max(n, 0);
  if (n == formatLength_) return;
  // Keeps the bytes that both sizes share; any growth is zeroed.
  std::unique_ptr<uint8_t[]> resized(n > 0 ? new uint8_t[static_cast<size_t>(n)]() : nullptr);
  if (n > 0 && formatLength_ > 0) std::memcpy(resized.get(), formatBuffer_.get(), std::min(n, formatLength_));
  formatBuffer_ = std::move(resized);
  formatLength_ = n;
}

// ---- the RIFF form ----

TWaveStream::TWaveStream(TStream* baseStream) : BaseStream(baseStream) {
  // The form starts wherever the base stream stands now, so callers position the base stream
  // before making this object.
  StartOffset = ToInt32(BaseStream->Position());
}

TWaveStream::~TWaveStream() {
  if (!IsOpen || ReadMode || finished_) return;
  try {
    FinishRiff();
  } catch (const Exception&) {
    // Nothing can be told from a destructor; writers finish explicitly.
  }
}

int32_t TWaveStream::SampleDataLength() {
  if (!IsOpen) return 0;
  if (ReadMode) return DataLength;
  // When writing, the length is whatever follows DataStart, so it grows as samples are appended.
  return ToInt32(BaseStream->Size() - DataStart);
}

int32_t TWaveStream::ReadSampleData(void* buffer, int32_t count) {
  if (!IsOpen) throw EWaveStreamError(SWaveStreamNotOpen);
  if (count <= 0) return 0;
  // The base position is set on every call, so each read starts at DataStart + WavePosition
  // wherever the base stream was left.
  BaseStream->SetPosition(static_cast<int64_t>(DataStart) + WavePosition);
  return ToInt32(BaseStream->Read(buffer, count));
}

int32_t TWaveStream::WriteSampleData(const void* buffer, int32_t count) {
  if (!IsOpen) throw EWaveStreamError(SWaveStreamNotOpen);
  // An existing sound can be overwritten in place, never extended.
  if (ReadMode) count = std::min(count, std::max(DataLength - WavePosition, 0));
  if (count <= 0) return 0;
  BaseStream->SetPosition(static_cast<int64_t>(DataStart) + WavePosition);
  return ToInt32(BaseStream->Write(buffer, count));
}

void TWaveStream::OpenStream(bool WriteMode) {
  if (IsOpen) throw EWaveStreamError(SWaveStreamAlreadyOpen);
  if (WriteMode) {
    // The "fmt " chunk is written from the format buffer, so it must be filled before opening.
    if (FormatLength() == 0) throw EWaveStreamError(SInvalidWaveFormat);
    IsOpen = true;
    BaseStream->SetPosition(StartOffset);
    // Twelve zero bytes hold the place of "RIFF", its length and "WAVE", which FinishRiff writes
    // once the size is known.
    static const uint8_t riffRoom[12] = {};
    BaseStream->WriteBuffer(riffRoom, sizeof riffRoom);
    WriteId(*BaseStream, "fmt ");
    WriteLength(*BaseStream, static_cast<uint32_t>(FormatLength()));
    BaseStream->WriteBuffer(FormatBuffer(), FormatLength());
    // RIFF chunks are padded to an even length, so a 17-byte format takes 18 bytes.
    if (FormatLength() % 2 != 0) BaseStream->WriteBuffer("", 1);
    // Remembered so that FinishRiff can go back and fill in the data length.
    DataHeaderOffset = ToInt32(BaseStream->Position());
    WriteId(*BaseStream, "data");
    WriteLength(*BaseStream, 0);
    DataStart = ToInt32(BaseStream->Position());
    return;
  }
  IsOpen = true;
  ReadMode = true;
  BaseStream->SetPosition(StartOffset);
  // Nothing at the start offset opens as a wave with no format and no data.
  if (BaseStream->Size() <= StartOffset) return;  // an empty wave
  uint8_t header[12];
  BaseStream->ReadBuffer(header, sizeof header);
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
    throw EWaveStreamError(SInvalidWave);
  ReadChunks();
}

void TWaveStream::ReadChunks() {
  for (;;) {
    // At the end the zeroed header stays 0, which ends the list.
    uint8_t header[8] = {};
    BaseStream->Read(header, sizeof header);
    if (LittleEndian32(header) == 0) return;
    const uint32_t length = LittleEndian32(header + 4);
    if (std::memcmp(header, "fmt ", 4) == 0) {
      // A length beyond the stream's end would be allocated before the read fails.
      if (length > static_cast<uint64_t>(std::max<int64_t>(BaseStream->Size() - BaseStream->Position(), 0)))
        throw EReadError(SReadError);
      ResizeFormatBuffer(static_cast<int32_t>(length));
      BaseStream->ReadBuffer(FormatBuffer(), length);
    } else if (std::memcmp(header, "data", 4) == 0) {
      DataLength = ToInt32(length);
      DataStart = ToInt32(BaseStream->Position());
      // The data chunk is skipped rather than read, so any chunks that follow it are still found.
      BaseStream->Seek(length, soFromCurrent);
    } else {
      BaseStream->Seek(length, soFromCurrent);
    }
    // An odd-length chunk is followed by a pad byte, so a 7-byte chunk takes up 8.
    if (length % 2 != 0) BaseStream->Seek(1, soFromCurrent);
  }
}

void TWaveStream::FinishRiff() {
  if (!IsOpen || ReadMode || finished_) return;
  // Marked finished first, so a later call or the destructor does not repeat the work.
  finished_ = true;
  const int64_t samples = BaseStream->Size() - DataStart;
  // Odd sample data gets a pad byte, which the "data" length below does not count.
  if (samples % 2 != 0) {
    BaseStream->Seek(0, soFromEnd);
    BaseStream->WriteBuffer("", 1);
  }
  BaseStream->SetPosition(StartOffset);
  WriteId(*BaseStream, "RIFF");
  // Counts everything after the first 8 bytes: a 16-byte format and 100 samples span 12 + 8 + 16 +
  // 8 + 100 = 144 bytes, giving a length of 136.
  WriteLength(*BaseStream, static_cast<uint32_t>(BaseStream->Size() - StartOffset - 8));
  WriteId(*BaseStream, "WAVE");
  BaseStream->SetPosition(DataHeaderOffset);
  WriteId(*BaseStream, "data");
  WriteLength(*BaseStream, static_cast<uint32_t>(samples));
  // Leaves the base stream at its end, after the finished form.
  BaseStream->Seek(0, soFromEnd);
}
