// Waves in memory and their RIFF form: reading chunk lists, writing back, the
// sample blocks, the wave stream's position rules and its failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "SoundFixture.h"
#include <vantir/components/DXConsts.h>
#include <vantir/framework/Consts.h>

namespace {

// A 16-byte PCM format record for 22050 Hz mono 8-bit, so each data byte in the cases below is one
// sample.
const std::vector<uint8_t> kFormat = PcmFormat(22050, 1, 8);

TEST(Wave, ReadsChunkListsWhateverSurroundsFormatAndData) {
  const std::vector<uint8_t> odd = {1, 2, 3};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t formatSize, sampleCount;
    uint8_t firstSample;
  } cases[] = {
      {"empty block", {}, 0, 0, 0},
      {"plain", TRiffBuilder().Header().Chunk("fmt ", kFormat).Chunk("data", {7, 8}).bytes, 16, 2, 7},
      {"odd extra chunk first",
       TRiffBuilder().Header().Chunk("LIST", odd).Chunk("fmt ", kFormat).Chunk("data", {9}).bytes, 16, 1, 9},
      {"extra between, odd data, trailing zero byte",
       TRiffBuilder().Header().Chunk("fmt ", kFormat).Chunk("fact", odd).Chunk("data", {5, 6, 7}).Raw(std::string(1, '\0')).bytes,
       16, 3, 5},
      {"later chunks replace earlier",
       TRiffBuilder().Header().Chunk("fmt ", {1, 2}).Chunk("data", {1}).Chunk("fmt ", kFormat).Chunk("data", {4, 4}).bytes,
       16, 2, 4},
      {"no format, no data", TRiffBuilder().Header().Chunk("junk", odd).bytes, 0, 0, 0},
      {"odd format record", TRiffBuilder().Header().Chunk("fmt ", {1, 0, 1}).Chunk("data", {3}).bytes, 3, 1, 3},
  };
  // Empty input reads as an empty wave without failing; chunks other than format and data are
  // skipped, pad byte included when their length is odd; a trailing zero byte is tolerated; a
  // later format or data chunk replaces an earlier one; and a format record of odd length keeps
  // that length.
  for (const Case& c : cases) {
    TWave wave;
    ReadInto(wave, c.bytes);
    EXPECT_EQ(wave.FormatRecordSize(), c.formatSize) << c.name;
    EXPECT_EQ(wave.SampleByteCount(), c.sampleCount) << c.name;
    // SampleBytes is read only when there is a sample to read.
    if (c.sampleCount > 0) {
      EXPECT_EQ(wave.SampleBytes()[0], c.firstSample) << c.name;
    }
  }
}

TEST(Wave, GameSoundReadsAndWritesBackByteForByte) {
  const std::vector<uint8_t> file = GameSoundFile();
  // The game file is a 44-byte header and 48000 sample bytes.
  ASSERT_EQ(file.size(), 44u + 48000u);
  TWave wave;
  ReadInto(wave, file);
  ASSERT_EQ(wave.FormatRecordSize(), 16);
  EXPECT_EQ(std::vector<uint8_t>(wave.FormatRecord(), wave.FormatRecord() + 16), PcmFormat(48000, 2, 16));
  ASSERT_EQ(wave.SampleByteCount(), 48000);
  const std::vector<uint8_t> back = Written(wave);
  EXPECT_EQ(back, file);
  // The RIFF length counts from after its own length field: 4 ("WAVE") + 24 (format chunk) + 8
  // (data header) + 48000 = 48036, which fits in the two low bytes.
  EXPECT_EQ(back[4] | back[5] << 8, 48036);
}

// Files by name: the game's sound saves and loads back; a file that is no wave, or a
// folder, fails naming it and leaves the wave as it was.
TEST(Wave, FilesSaveAndLoadByNameAndFailuresKeepTheWave) {
  // The process id keeps the folder apart from other runs of these tests.
  const auto dir = std::filesystem::temp_directory_path() / ("wave_files_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string saved = (dir / "snd.wav").string(), bad = (dir / "bad.wav").string();
  TWave wave;
  ReadInto(wave, GameSoundFile());
  wave.SaveToFile(saved);
  TWave loaded;
  loaded.LoadFromFile(saved);
  EXPECT_EQ(Written(loaded), GameSoundFile());

  // A RIFF whose form type is not WAVE.
  std::ofstream(bad) << "RIFF....AVI LIST";
  EXPECT_THROW(loaded.LoadFromFile(bad), EWaveStreamError);
  try {
    // A folder fails on opening, with its path in the message.
    loaded.LoadFromFile(dir.string());
    ADD_FAILURE() << "a folder read as a wave";
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message.find(dir.string()), std::string::npos) << e.Message;
  }
  // Neither failure touched the wave that had loaded before.
  EXPECT_EQ(Written(loaded), GameSoundFile());
  std::filesystem::remove_all(dir);
}

TEST(Wave, OddSamplesWriteAPadByteCountedInTheRiffLength) {
  TWave wave;
  ReadInto(wave, TRiffBuilder().Header().Chunk("fmt ", {1, 0, 1}).Chunk("data", {1, 2, 3}).bytes);
  const std::vector<uint8_t> back = Written(wave);
  // 12 + (8 + 3 + 1) + (8 + 3 + 1)
  ASSERT_EQ(back.size(), 36u);
  // The RIFF length leaves out its own id and length: 36 - 8 = 28.
  EXPECT_EQ(back[4], 28);
  EXPECT_EQ(back[23], 0);  // the format's pad
  EXPECT_EQ(back[28], 3);  // "data" length without its pad
  // The data's pad byte ends the file.
  EXPECT_EQ(back[35], 0);
  TWave again;
  ReadInto(again, back);
  // Reading the padded form back and writing it again gives the same bytes.
  EXPECT_EQ(Written(again), back);
  TWave empty;
  // A wave with neither format nor samples writes no bytes at all.
  EXPECT_TRUE(Written(empty).empty());
}

TEST(Wave, BadDataFailsClearly) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
    int32_t formatLeft;
  } cases[] = {
      {"not RIFF", TRiffBuilder().Raw("RIFX").Length(4).Raw("WAVE").bytes, SInvalidWave, 0},
      {"not WAVE", TRiffBuilder().Raw("RIFF").Length(4).Raw("AVI ").bytes, SInvalidWave, 0},
      {"short header", TRiffBuilder().Raw("RIFF").Length(4).bytes, SReadError, 0},
      {"short format", TRiffBuilder().Header().Raw("fmt ").Length(16).Raw("abc").bytes, SReadError, 0},
      {"huge format", TRiffBuilder().Header().Raw("fmt ").Length(0xFFFFFFF0u).bytes, SReadError, 0},
      {"short data", TRiffBuilder().Header().Chunk("fmt ", kFormat).Raw("data").Length(10).Raw("abc").bytes,
       SReadError, 16},
      {"oversized data", TRiffBuilder().Header().Chunk("fmt ", kFormat).Raw("data").Length(0x7FFFFFF0u).bytes,
       SReadError, 16},
  };
  // Each bad header or chunk raises with its message; a format chunk read whole before the failure
  // stays (16 bytes), and huge lengths fail as a short read rather than being allocated.
  for (const Case& c : cases) {
    TWave wave;
    try {
      ReadInto(wave, c.bytes);
      ADD_FAILURE() << c.name << " read";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
    EXPECT_EQ(wave.FormatRecordSize(), c.formatLeft) << c.name;
    // Nothing was allocated for a length the stream does not hold.
    EXPECT_EQ(wave.SampleByteCount(), 0) << c.name;
    EXPECT_EQ(wave.SampleBytes(), nullptr) << c.name;
  }
}

TEST(Wave, SampleBufferGrowsInBlocksOf8096) {
  TWave wave;
  struct Step {
    int32_t size, capacity;
  } steps[] = {{1, 8096}, {8096, 8096}, {8097, 16192}, {-5, 0}, {20000, 24288}};
  wave.ResizeSamples(3);
  wave.SampleBytes()[2] = 42;
  const uint8_t* block = wave.SampleBytes();
  // 3 bytes and 8096 bytes both fit in one block, so the buffer does not move.
  wave.ResizeSamples(8096);
  EXPECT_EQ(wave.SampleBytes(), block) << "same block count, same buffer";
  // Capacity rounds the size up to whole blocks of 8096 and keeps them when shrinking: 8097 takes
  // two blocks (16192), 20000 three (24288); a negative size counts as 0 and frees the blocks.
  for (const Step& s : steps) {
    wave.ResizeSamples(s.size);
    EXPECT_EQ(wave.SampleByteCount(), std::max(s.size, 0));
    EXPECT_EQ(wave.SampleCapacity(), s.capacity) << s.size;
  }
  // Freed to nothing, then grown past one block from three bytes, to show the bytes already set
  // are carried over.
  wave.ResizeSamples(0);
  wave.ResizeSamples(3);
  wave.SampleBytes()[2] = 42;
  wave.ResizeSamples(9000);
  EXPECT_EQ(wave.SampleBytes()[2], 42) << "growing keeps the bytes";
}

TEST(Wave, CopyFromTakesAnotherWaveOrClears) {
  TWave source;
  ReadInto(source, GameSoundFile());
  TWave copy;
  copy.CopyFrom(&source);
  EXPECT_EQ(Written(copy), GameSoundFile());
  // Copying a wave onto itself keeps its samples.
  copy.CopyFrom(&copy);
  EXPECT_EQ(copy.SampleByteCount(), 48000);
  TPersistent notAWave;
  // Anything other than a wave is refused.
  EXPECT_THROW(copy.CopyFrom(&notAWave), EConvertError);
  // Copying from null clears both the format and the samples.
  copy.CopyFrom(nullptr);
  EXPECT_EQ(copy.SampleByteCount(), 0);
  EXPECT_EQ(copy.FormatRecord(), nullptr);
}

TEST(WaveStream, PositionsStayWithinTheSampleData) {
  TMemoryStream base;
  const auto bytes = TRiffBuilder().Header().Chunk("fmt ", kFormat).Chunk("data", {1, 2, 3, 4}).bytes;
  base.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  base.SetPosition(0);
  TWaveStream wave(&base);
  EXPECT_THROW(wave.Read(nullptr, 1), EWaveStreamError);  // not open yet: no data length
  wave.OpenStream(false);
  EXPECT_THROW(wave.OpenStream(false), EWaveStreamError);
  // Positions clamp to the 4 sample bytes: 10 from the start gives 4, 10 back gives 0, 1 back from
  // the end gives 3.
  EXPECT_EQ(wave.Seek(10, soFromBeginning), 4);
  EXPECT_EQ(wave.Seek(-10, soFromCurrent), 0);
  EXPECT_EQ(wave.Seek(-1, soFromEnd), 3);
  uint8_t buffer[8] = {};
  // From 3 only one byte is left to read, the last sample, 4.
  EXPECT_EQ(wave.Read(buffer, 8), 1);
  EXPECT_EQ(buffer[0], 4);
  // Overwriting in place is allowed, extending is not.
  wave.Seek(2, soFromBeginning);
  const uint8_t more[4] = {9, 9, 9, 9};
  // From 2 only 2 of the 4 bytes fit; the rest is dropped and the base stream keeps its size.
  EXPECT_EQ(wave.Write(more, 4), 2);
  EXPECT_EQ(base.Size(), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(base.Bytes()[bytes.size() - 1], 9);
}

TEST(WaveStream, WritingNeedsAFormatAndAnOpenStream) {
  TMemoryStream base;
  TWaveStream wave(&base);
  try {
    // Opening to write with an empty format record fails.
    wave.OpenStream(true);
    ADD_FAILURE();
  } catch (const EWaveStreamError& e) {
    EXPECT_STREQ(e.what(), SInvalidWaveFormat);
  }
  const uint8_t sample = 1;
  try {
    TWaveStream closed(&base);
    closed.ResizeFormatBuffer(16);
    // Writing sample data before OpenStream fails.
    closed.WriteSampleData(&sample, 1);
    ADD_FAILURE();
  } catch (const EWaveStreamError& e) {
    EXPECT_STREQ(e.what(), SWaveStreamNotOpen);
  }
  try {
    TWaveStream twice(&base);
    twice.ResizeFormatBuffer(16);
    twice.OpenStream(true);
    // A second open fails.
    twice.OpenStream(true);
    ADD_FAILURE();
  } catch (const EWaveStreamError& e) {
    EXPECT_STREQ(e.what(), SWaveStreamAlreadyOpen);
  }
}

TEST(WaveStream, WritingAfterOtherDataStartsTheRiffThere) {
  TMemoryStream base;
  // The RIFF begins at the base stream's current position, after these 4 bytes.
  base.WriteBuffer("head", 4);
  {
    TWaveStream wave(&base);
    wave.ResizeFormatBuffer(16);
    std::memcpy(wave.FormatBuffer(), kFormat.data(), 16);
    wave.OpenStream(true);
    const uint8_t samples[5] = {1, 2, 3, 4, 5};
    // Five bytes, an odd count, so finishing adds a pad byte.
    wave.WriteBuffer(samples, 5);
  }  // finished when freed
  // 4 bytes before, 44 of header, 5 samples and the pad.
  ASSERT_EQ(base.Size(), 4 + 44 + 5 + 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(base.Bytes().data()), 8), "headRIFF");
  // The RIFF length counts the pad: 4 ("WAVE") + 8 + 16 (format) + 8 + 5 + 1 = 42.
  EXPECT_EQ(base.Bytes()[8], 4 + 8 + 16 + 8 + 6);
  // Finishing leaves the base stream at its end.
  EXPECT_EQ(base.Position(), base.Size());
  base.SetPosition(4);
  TWave wave;
  // Read from where the RIFF starts, the 5 samples come back without the pad.
  wave.ReadWave(base);
  EXPECT_EQ(wave.SampleByteCount(), 5);
}

}  // namespace
