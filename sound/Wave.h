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
  // A RIFF WAVE file (.wav) or an Ogg Vorbis file (.ogg, by its contents), which reads
  // as 16-bit PCM. A file that cannot be read leaves the wave as it was, and the error
  // names the file; an empty file reads as an empty wave, as an empty stored block does.
  void LoadFromFile(const std::string& fileName);
  // Writes the whole form first, so a wave that fails to write leaves no half file.
  void SaveToFile(const std::string& fileName);
  // Negative sizes count as 0. The samples keep their bytes as far as they reach.
  void ResizeSamples(int32_t n);
  void ResizeFormat(int32_t n);
  // From another wave, or none (which clears); anything else is refused.
  void Assign(TPersistent* source) override;
  void CopyFrom(TPersistent* source) { Assign(source); }

  // The writable bytes count as a change (see Changes); a const wave reads them.
  uint8_t* SampleBytes() {
    ++changes_;
    return sampleBytes_.get();
  }
  const uint8_t* SampleBytes() const { return sampleBytes_.get(); }
  int32_t SampleByteCount() const { return sampleByteCount_; }
  uint8_t* FormatRecord() {
    ++changes_;
    return formatRecord_.get();
  }
  const uint8_t* FormatRecord() const { return formatRecord_.get(); }
  int32_t FormatRecordSize() const { return formatRecordSize_; }
  // Grows with every change of the format or the samples (and every writable access to
  // their bytes), so that a sound buffer filled from the wave knows when it is stale.
  uint32_t Changes() const { return changes_; }
  // Bytes the sample buffer holds room for (whole blocks).
  int32_t SampleCapacity() const;

 protected:
  void DefineProperties(TFiler& filer) override;

 private:
  std::unique_ptr<uint8_t[]> sampleBytes_;
  std::unique_ptr<uint8_t[]> formatRecord_;
  int32_t formatRecordSize_ = 0;
  int32_t sampleByteCount_ = 0;
  uint32_t changes_ = 0;
};
