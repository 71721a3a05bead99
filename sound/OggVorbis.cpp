#include <vantir/sound/OggVorbis.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include <vantir/components/DXConsts.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/platform/dsound/DSound.h>
#include <vantir/sound/Wave.h>

// What the decoder's own code includes, first, so that the allocation and power
// calls below are renamed in its code alone.
#include <alloca.h>
#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The decoder gives back what it takes as it goes, except where a damaged stream stops
// its setup halfway: some blocks it held for the moment are then never freed. So every
// block it takes while a stream is read is chained to that reading, and what is left
// when the reading ends is freed then.
//
// A reading holds at most kDecoderMemory at once. A damaged setup header may declare
// codebooks of millions of entries each, which the decoder would allocate and fill one
// by one from a packet of a few bytes (two seconds for a file of one kilobyte, before
// it found the header wrong); whole streams take a few hundred kilobytes.
constexpr size_t kDecoderMemory = size_t{16} << 20;

struct alignas(std::max_align_t) TDecoderBlock {
  TDecoderBlock* Previous;
  TDecoderBlock* Next;
  size_t Size;
};

class TDecoderMemory {
 public:
  TDecoderMemory() : outer_(current_) { current_ = this; }
  ~TDecoderMemory() {
    while (first_.Next) Free(first_.Next + 1);
    current_ = outer_;
  }
  // Whether the decoder asked for more than a reading may hold.
  bool Exceeded() const { return exceeded_; }
  TDecoderMemory(const TDecoderMemory&) = delete;
  TDecoderMemory& operator=(const TDecoderMemory&) = delete;

  static void* Take(size_t size) {
    if (size > kDecoderMemory - current_->held_) {
      current_->exceeded_ = true;
      return nullptr;  // the decoder stops: "out of memory"
    }
    auto* block = static_cast<TDecoderBlock*>(std::malloc(sizeof(TDecoderBlock) + size));
    if (!block) return nullptr;
    block->Size = size;
    current_->held_ += size;
    TDecoderBlock& chain = current_->first_;
    block->Previous = &chain;
    block->Next = chain.Next;
    if (chain.Next) chain.Next->Previous = block;
    chain.Next = block;
    return block + 1;
  }
  static void Free(void* memory) {
    if (!memory) return;
    TDecoderBlock* block = static_cast<TDecoderBlock*>(memory) - 1;
    current_->held_ -= block->Size;
    block->Previous->Next = block->Next;
    if (block->Next) block->Next->Previous = block->Previous;
    std::free(block);
  }

 private:
  static thread_local TDecoderMemory* current_;
  TDecoderBlock first_{nullptr, nullptr, 0};
  size_t held_ = 0;
  bool exceeded_ = false;
  TDecoderMemory* outer_;
};

thread_local TDecoderMemory* TDecoderMemory::current_ = nullptr;

// The decoder checks a codebook's size against powers it converts to int: a damaged
// setup header asks for 2^130 (an undefined conversion). Any power past the largest
// int answers each of its comparisons as the true power would.
double CappedPower(double base, double exponent) {
  const double power = std::pow(base, exponent);
  return power < double{INT_MAX} ? power : double{INT_MAX};
}

}  // namespace

// The decoder itself, compiled here once, reading from memory only, taking its memory
// from the reading in progress.
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#define malloc(size) TDecoderMemory::Take(size)
#define free(memory) TDecoderMemory::Free(memory)
#define pow(base, exponent) CappedPower(base, exponent)
#include <stb_vorbis.h>
#undef malloc
#undef free
#undef pow

namespace {

struct TVorbisClose {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

// What the decoder's error says, in the library's words (a detail, not translated).
const char* Reason(int error) {
  switch (error) {
    case VORBIS_outofmem: return "out of memory";
    case VORBIS_feature_not_supported: return "floor type 0 is not supported";
    case VORBIS_too_many_channels: return "too many channels";
    case VORBIS_unexpected_eof: return "truncated";
    case VORBIS_invalid_setup: return "invalid setup header";
    case VORBIS_invalid_stream: return "invalid stream";
    case VORBIS_missing_capture_pattern: return "not an Ogg stream";
    case VORBIS_invalid_first_page: return "invalid first page";
    case VORBIS_bad_packet_type: return "not a Vorbis stream";
    case VORBIS_ogg_skeleton_not_supported: return "Ogg skeleton streams are not supported";
    default: return "invalid Ogg page";
  }
}

[[noreturn]] void Refuse(const char* reason) { throw EWaveStreamError(Format(SInvalidOggVorbis, reason)); }

// The decoder stops quietly where a file ends early. A whole stream is a run of pages
// that fills the file to its end, the last one marked as the stream's end.
bool WholeStream(const uint8_t* data, size_t size) {
  constexpr size_t kPageHeader = 27;
  bool ended = false;
  for (size_t at = 0; at < size;) {
    if (size - at < kPageHeader || std::memcmp(data + at, "OggS", 4) != 0) return false;
    const size_t segments = data[at + 26];
    if (size - at - kPageHeader < segments) return false;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += data[at + kPageHeader + i];
    const size_t page = kPageHeader + segments + body;
    if (size - at < page) return false;
    ended = (data[at + 5] & 0x04) != 0;
    at += page;
  }
  return ended;
}

// The stream's second packet, the comment header, as the pages carry it; empty when
// the file ends first.
std::vector<uint8_t> CommentPacket(const uint8_t* data, size_t size) {
  std::vector<uint8_t> packet;
  int packets = 0;
  for (size_t at = 0; at + 27 <= size && std::memcmp(data + at, "OggS", 4) == 0;) {
    const size_t segments = data[at + 26];
    if (size - at - 27 < segments) break;
    size_t body = at + 27 + segments;
    for (size_t i = 0; i < segments; ++i) {
      const size_t lacing = data[at + 27 + i];
      if (size - body < lacing) return {};
      if (packets == 1) packet.insert(packet.end(), data + body, data + body + lacing);
      body += lacing;
      if (lacing < 255 && ++packets == 2) return packet;
    }
    at = body;
  }
  return {};
}

// The decoder takes the comment header's lengths and count as they stand and
// allocates and writes by them (a length of 2^32 - 1 writes before the block it
// allocated, a count of 2^29 past it): each must fit in what is left of the packet.
bool CommentsWithinPacket(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> packet = CommentPacket(data, size);
  size_t at = 7;  // type 3, "vorbis"
  const auto length = [&](uint64_t& value) {
    if (packet.size() < at + 4) return false;
    value = uint64_t{packet[at]} | uint64_t{packet[at + 1]} << 8 | uint64_t{packet[at + 2]} << 16 |
            uint64_t{packet[at + 3]} << 24;
    at += 4;
    return true;
  };
  uint64_t vendor = 0, count = 0;
  if (!length(vendor) || vendor > packet.size() - at) return false;
  at += vendor;
  if (!length(count) || count > (packet.size() - at) / 4) return false;
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t comment = 0;
    if (!length(comment) || comment > packet.size() - at) return false;
    at += comment;
  }
  return true;
}

// A decoded value as a 16-bit sample, rounded to the nearest. The decoder's own
// conversion overflows an int on the huge values a damaged stream can decode to; here
// they are clipped as loud ones are (and a value that is no number is silence).
int16_t SampleOf(float value) {
  const float scaled = value * 32768.0f;
  if (scaled != scaled) return 0;
  if (scaled <= -32768.0f) return -32768;
  if (scaled >= 32767.0f) return 32767;
  return static_cast<int16_t>(std::lrint(scaled));
}

}  // namespace

bool IsOggStream(const uint8_t* head, size_t size) { return size >= 4 && std::memcmp(head, "OggS", 4) == 0; }

void ReadOggVorbis(TWave& wave, const uint8_t* data, size_t size, int64_t maxSampleBytes) {
  if (size > static_cast<size_t>(INT_MAX)) Refuse("too long");
  if (!CommentsWithinPacket(data, size)) Refuse("invalid comment header");
  TDecoderMemory memory;  // outlives the decoder: freed after it is closed
  int error = 0;
  std::unique_ptr<stb_vorbis, TVorbisClose> vorbis(
      stb_vorbis_open_memory(data, static_cast<int>(size), &error, nullptr));
  if (!vorbis) Refuse(memory.Exceeded() ? "too large" : Reason(error));
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
  if (info.channels <= 0 || info.sample_rate == 0 || info.sample_rate > INT32_MAX / 4 / 16)
    Refuse("invalid stream");
  const int channels = info.channels;

  std::vector<int16_t> samples;
  std::vector<float> block(static_cast<size_t>(4096 * channels));
  for (;;) {
    const int frames = stb_vorbis_get_samples_float_interleaved(vorbis.get(), channels, block.data(),
                                                                static_cast<int>(block.size()));
    if (frames <= 0) break;
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    if (static_cast<int64_t>((samples.size() + count) * sizeof(int16_t)) > maxSampleBytes) Refuse("too long");
    std::transform(block.begin(), block.begin() + static_cast<ptrdiff_t>(count), std::back_inserter(samples),
                   SampleOf);
  }
  // The decoder stops at the end and at damage alike; only damage leaves an error.
  error = stb_vorbis_get_error(vorbis.get());
  if (error != VORBIS__no_error && error != VORBIS_need_more_data)
    Refuse(memory.Exceeded() ? "too large" : Reason(error));
  if (!WholeStream(data, size)) Refuse(Reason(VORBIS_unexpected_eof));

  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = info.sample_rate;
  format.nBlockAlign = static_cast<WORD>(channels * 2);
  format.nAvgBytesPerSec = info.sample_rate * format.nBlockAlign;
  format.wBitsPerSample = 16;
  TWave read;
  read.ResizeFormat(16);
  std::memcpy(read.FormatRecord(), &format, 16);
  read.ResizeSamples(static_cast<int32_t>(samples.size() * sizeof(int16_t)));
  if (!samples.empty()) std::memcpy(read.SampleBytes(), samples.data(), samples.size() * sizeof(int16_t));
  wave.Assign(&read);
}
