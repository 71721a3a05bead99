#pragma once
// Streams over the sample data of a RIFF WAVE: the position rules of a wave stream,
// one that owns its format record, and TWaveStream, which reads and writes the RIFF
// form lying in another stream.
#include <cstdint>
#include <memory>

#include <vantir/framework/Streams.h>
#include <vantir/framework/SysUtils.h>

VANTIR_EXCEPTION(EWaveStreamError, Exception);

// A stream whose position (WavePosition) runs over sample data only, 0 at its first
// byte; where that data lies is left to derived streams.
class TCustomWaveStream : public TStream {
  VANTIR_CLASS(TCustomWaveStream)
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t) override {}  // the size follows the samples written

  virtual int32_t LengthHint() { return -1; }
  virtual uint8_t* FormatBuffer() = 0;
  virtual int32_t FormatLength() { return 0; }
  // -1: unbounded.
  virtual int32_t SampleDataLength() { return -1; }
  virtual int32_t ReadSampleData(void*, int32_t) { return 0; }
  virtual void ResizeFormatBuffer(int32_t n) = 0;
  virtual int32_t WriteSampleData(const void*, int32_t) { return 0; }

  int32_t WavePosition = 0;
};

class TCustomWaveStream2 : public TCustomWaveStream {
  VANTIR_CLASS(TCustomWaveStream2)
 public:
  uint8_t* FormatBuffer() override { return formatBuffer_.get(); }
  int32_t FormatLength() override { return formatLength_; }
  void ResizeFormatBuffer(int32_t n) override;

 private:
  std::unique_ptr<uint8_t[]> formatBuffer_;
  int32_t formatLength_ = 0;
};

// The sample data of a RIFF WAVE in BaseStream (not owned), beginning at the base
// stream's position when made. Opened once, for reading or for writing; a stream
// opened for writing completes the RIFF headers when it is finished.
class TWaveStream : public TCustomWaveStream2 {
  VANTIR_CLASS(TWaveStream)
 public:
  explicit TWaveStream(TStream* baseStream);
  // Finishes the RIFF form when open for writing and not finished yet; a failure
  // there is lost, so writers call FinishRiff themselves.
  ~TWaveStream() override;
  TWaveStream(const TWaveStream&) = delete;
  TWaveStream& operator=(const TWaveStream&) = delete;

  // false: read the RIFF form's chunks; true: write the headers for FormatBuffer.
  void OpenStream(bool WriteMode);
  // Completes the RIFF and "data" lengths of a stream open for writing.
  void FinishRiff();

  int32_t SampleDataLength() override;
  int32_t ReadSampleData(void* buffer, int32_t count) override;
  int32_t WriteSampleData(const void* buffer, int32_t count) override;

  int32_t DataStart = 0;
  int32_t DataHeaderOffset = 0;
  bool IsOpen = false;
  int32_t StartOffset = 0;
  bool ReadMode = false;
  int32_t DataLength = 0;
  TStream* BaseStream;

 private:
  void ReadChunks();
  bool finished_ = false;
};
