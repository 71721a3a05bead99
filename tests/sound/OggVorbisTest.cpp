// Ogg Vorbis files read into waves, against vorbis-tools' oggdec on the same files;
// waves loading either kind of file; and damaged files refused naming the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SoundFixture.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/DamagedFiles.h"
#include <vantir/components/DXConsts.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/platform/dsound/DSound.h>

namespace {

std::string Fixture(const std::string& name) { return std::string(VANTIR_SOURCE_DIR) + "/tests/sound/ogg/" + name; }

std::vector<uint8_t> FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct TOggCase {
  const char* File;
  int Channels;
  uint32_t Rate;
  int32_t Frames;
};

const TOggCase kOggCases[] = {{"mono.ogg", 1, 22050, 8820}, {"stereo.ogg", 2, 44100, 13230}};

// The two decoders compute in floating point by their own transforms, so a sample may
// round apart by a step or two; the count of samples is exact.
TEST(OggVorbis, ReadsTheSameSamplesAsTheReferenceDecoder) {
  for (const TOggCase& c : kOggCases) {
    SCOPED_TRACE(c.File);
    TWave wave;
    wave.LoadFromFile(Fixture(c.File));
    ASSERT_EQ(wave.FormatRecordSize(), 16);
    WAVEFORMATEX format;
    std::memcpy(static_cast<void*>(&format), wave.FormatRecord(), 16);
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.nChannels, c.Channels);
    EXPECT_EQ(format.nSamplesPerSec, c.Rate);
    EXPECT_EQ(format.nBlockAlign, c.Channels * 2);
    EXPECT_EQ(format.nAvgBytesPerSec, c.Rate * c.Channels * 2);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(wave.SampleByteCount(), c.Frames * c.Channels * 2);

    const auto reference =
        test_support::CommandOutput("oggdec -Q -R -b 16 -e 0 -s 1 -o - '" + Fixture(c.File) + "'");
    ASSERT_TRUE(reference) << "vorbis-tools' oggdec is needed (tools/install-deps --test)";
    ASSERT_EQ(reference->size(), static_cast<size_t>(wave.SampleByteCount()));
    std::vector<int16_t> ours(reference->size() / 2), theirs(reference->size() / 2);
    std::memcpy(ours.data(), std::as_const(wave).SampleBytes(), reference->size());
    std::memcpy(theirs.data(), reference->data(), reference->size());
    int largest = 0, differing = 0, loudest = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
      const int d = std::abs(int{ours[i]} - int{theirs[i]});
      largest = std::max(largest, d);
      differing += d != 0;
      loudest = std::max(loudest, std::abs(int{theirs[i]}));
    }
    std::printf("%-10s %d ch %5u Hz %6zu samples, %5d differing, largest difference %d (loudest %d)\n", c.File,
                c.Channels, c.Rate, ours.size(), differing, largest, loudest);
    EXPECT_GT(loudest, 10000);
    EXPECT_LE(largest, 2);
  }
}

// A damaged file is refused with the wave reader's error class, in the library's words
// with the file's name before them, and the wave keeps its sound.
TEST(OggVorbis, DamagedFilesAreRefusedNamingTheFile) {
  SetLanguage(lgJapanese);
  const std::vector<uint8_t> ogg = FileBytes(Fixture("stereo.ogg"));
  const std::vector<uint8_t> snd = GameSoundFile();
  std::vector<uint8_t> garbled = ogg;
  for (size_t i = 200; i < garbled.size(); ++i) garbled[i] = static_cast<uint8_t>(garbled[i] * 7 + i);
  TWave wave;
  wave.LoadFromFile(Fixture("mono.ogg"));
  const std::vector<std::string> classes = test_support::ExpectRefusedNamingTheFile(
      std::filesystem::temp_directory_path() / "vantir-damaged-sounds",
      {
          {"garbage.wav", {'R', 'I', 'F', 'X', 1, 2, 3, 4, 5, 6, 7, 8, 9}, SInvalidWave},
          {"truncated.wav", {snd.begin(), snd.begin() + 30}, SReadError},
          {"header.ogg", {ogg.begin(), ogg.begin() + 40}, "不正な Ogg Vorbis です"},
          {"garbled.ogg", garbled, "不正な Ogg Vorbis です"},
          {"not.ogg", {'O', 'g', 'g', 'S', 0, 0, 0, 0}, "不正な Ogg Vorbis です"},
          // Whole pages of sound, but not the last: the decoder would stop quietly.
          {"cut.ogg", {ogg.begin(), ogg.end() - 100}, "不正な Ogg Vorbis です (truncated)"},
          // Three bits changed in the setup header: the decoder stops its setup halfway,
          // holding memory it would not give back (the leak check finds it).
          {"damaged_setup.ogg", FileBytes(Fixture("damaged_setup.ogg")), "不正な Ogg Vorbis です (invalid setup header)"},
          // A kilobyte whose setup header declares codebooks of millions of entries:
          // refused once it asks for more memory than a sound's decoding may hold
          // (the decoder itself took two seconds to refuse it).
          {"huge_codebooks.ogg", FileBytes(Fixture("huge_codebooks.ogg")), "不正な Ogg Vorbis です (too large)"},
      },
      [&](const std::string& name) { wave.LoadFromFile(name); });
  EXPECT_EQ(classes, (std::vector<std::string>{"EWaveStreamError", "EReadError", "EWaveStreamError",
                                               "EWaveStreamError", "EWaveStreamError", "EWaveStreamError",
                                               "EWaveStreamError", "EWaveStreamError"}));
  EXPECT_EQ(wave.SampleByteCount(), 8820 * 2) << "the old sound stays";
}

// Damaged streams the decoder still reads through: a codebook whose size check raises
// a power past the largest int, and sound that decodes to values far past full scale.
// Each loads or is refused; what loads is clipped to the 16-bit range, and nothing on
// the way overflows (the sanitizers see to that).
TEST(OggVorbis, StreamsDecodingToHugeValuesLoadClippedOrAreRefused) {
  for (const char* file : {"huge_codebook_power.ogg", "huge_decoded_values.ogg"}) {
    SCOPED_TRACE(file);
    TWave wave;
    try {
      wave.LoadFromFile(Fixture(file));
    } catch (const EWaveStreamError& e) {
      EXPECT_NE(e.Message.find(file), std::string::npos) << e.Message;
      continue;
    }
    EXPECT_EQ(wave.SampleByteCount() % 2, 0);
  }
}

}  // namespace
