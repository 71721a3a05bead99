#pragma once
// Unit Wave: one sound in memory (TWave: the format record and the sample bytes of a
// RIFF WAVE) and the streams that read and write the RIFF form.
#include <cstdint>
#include <memory>
#include <string>

#include <vantir/framework/Persistent.h>
#include <vantir/sound/WaveStream.h>

// One sound in memory: the format record and the sample bytes of a RIFF WAVE.
class TWave : public TPersistent {
  VANTIR_CLASS(TWave)
 public:
  // The sample buffer grows and shrinks in blocks of this many bytes.
  static constexpr int32_t kSampleBlock = 8096;

  TWave() = default;
  ~TWave() override;
  TWave(const TWave&) = delete;
  TWave& operator=(const TWave&) = delete;

  void ClearWave();
  // The stored property "WAVE": the RIFF form, or nothing for a wave without format
  // or samples.
  void ReadWave(TStream& stream);
  void WriteWave(TStream& stream);
  // A RIFF WAVE file (.wav). A file that cannot be read leaves the wave as it was;
  // an empty file reads as an empty wave, as an empty stored block does.
  void LoadFromFile(const std::string& fileName);
  // Writes the whole form first, so a wave that fails to write leaves no half file.
  void SaveToFile(const std::string& fileName);
  // Negative sizes count as 0. The samples keep their bytes as far as they reach.
  void ResizeSamples(int32_t n);
  void ResizeFormat(int32_t n);
  // From another wave, or none (which clears); anything else is refused.
  void Assign(TPersistent* source) override;
  void CopyFrom(TPersistent* source) { Assign(source); }

  uint8_t* SampleBytes() const { return sampleBytes_.get(); }
  int32_t SampleByteCount() const { return sampleByteCount_; }
  uint8_t* FormatRecord() const { return formatRecord_.get(); }
  int32_t FormatRecordSize() const { return formatRecordSize_; }
  // Bytes the sample buffer holds room for (whole blocks).
  int32_t SampleCapacity() const;

 protected:
  void DefineProperties(TFiler& filer) override;

 private:
  std::unique_ptr<uint8_t[]> sampleBytes_;
  std::unique_ptr<uint8_t[]> formatRecord_;
  int32_t formatRecordSize_ = 0;
  int32_t sampleByteCount_ = 0;
};
