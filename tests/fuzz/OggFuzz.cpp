// The Ogg Vorbis reader over arbitrary bytes: a stream decodes into a PCM wave of
// whole sample frames within the limit given, or is refused with a clear error; the
// wave keeps its old sound when refused.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <vantir/framework/SysUtils.h>
#include <vantir/platform/dsound/DSound.h>
#include <vantir/sound/OggVorbis.h>
#include <vantir/sound/Wave.h>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int64_t kLimit = 8 << 20;
  TWave wave;
  wave.ResizeFormat(3);
  try {
    ReadOggVorbis(wave, data, size, kLimit);
  } catch (const Exception&) {
    Check(wave.FormatRecordSize() == 3 && wave.SampleByteCount() == 0);
    return 0;  // refused with a clear error
  }
  Check(wave.FormatRecordSize() == 16);
  WAVEFORMATEX format;
  std::memcpy(static_cast<void*>(&format), wave.FormatRecord(), 16);
  Check(format.wFormatTag == WAVE_FORMAT_PCM && format.wBitsPerSample == 16);
  Check(format.nChannels >= 1 && format.nBlockAlign == format.nChannels * 2);
  Check(format.nAvgBytesPerSec == format.nSamplesPerSec * format.nBlockAlign);
  Check(wave.SampleByteCount() <= kLimit && wave.SampleByteCount() % format.nBlockAlign == 0);
  return 0;
}
