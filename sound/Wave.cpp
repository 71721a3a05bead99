/*
 * Keeps one sound as two owned buffers, a format record and the sample bytes, and moves them to
 * and from the RIFF form through a TWaveStream laid over another stream. ReadWave and WriteWave
 * serve the stored property, and WriteWave is also the path of SaveToFile. LoadFromFile reads the
 * whole file into memory, chooses the Ogg decoder or the RIFF reader by the first bytes, and swaps
 * the result in only after reading succeeds. Every change to either buffer raises changes_.
 */
#include <vantir/sound/Wave.h>

#include <algorithm>
#include <cstring>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Consts.h>
#include <vantir/framework/Files.h>
#include <vantir/framework/Streams.h>
#include <vantir/sound/OggVorbis.h>

VANTIR_DEFINE_CLASS(TWave, TPersistent, [](auto&) {})

namespace {

// Rounds a byte count up to whole blocks: 0 gives 0, 1 gives 1, and kSampleBlock + 1 gives 2.
int32_t Blocks(int32_t bytes) { return (bytes + TWave::kSampleBlock - 1) / TWave::kSampleBlock; }

}  // namespace

TWave::~TWave() { ClearWave(); }

// Frees both buffers and zeroes both sizes together, so neither size can outlive its buffer; this
// counts as a change even on an empty wave.
void TWave::ClearWave() {
  ++changes_;
  sampleBytes_.reset();
  formatRecord_.reset();
  formatRecordSize_ = 0;
  sampleByteCount_ = 0;
}

int32_t TWave::SampleCapacity() const { return Blocks(sampleByteCount_) * kSampleBlock; }

void TWave::ResizeSamples(int32_t n) {
  ++changes_;
  n = std::max(n, 0);
  // The buffer is reallocated only when the block count changes, so the capacity stays whole
  // blocks and a resize within the same block copies nothing.
  const int32_t blocks = Blocks(n);
  if (blocks != Blocks(sampleByteCount_)) {
    std::unique_ptr<uint8_t[]> resized;
    if (blocks > 0) {
      // The new buffer starts zeroed, and the copy keeps only the bytes that both the old size and
      // the new size cover.
      resized.reset(new uint8_t[static_cast<size_t>(blocks) * kSampleBlock]());
      if (sampleBytes_)
        std::memcpy(resized.get(), sampleBytes_.get(), std::min(n, sampleByteCount_));
    }
    sampleBytes_ = std::move(resized);
  }
  sampleByteCount_ = n;
}

void TWave::ResizeFormat(int32_t n) {
  ++changes_;
  n = std::max(n, 0);
  if (n == formatRecordSize_) return;
  // The format record is sized exactly, not in blocks; a size of 0 frees it.
  std::unique_ptr<uint8_t[]> resized(n > 0 ? new uint8_t[static_cast<size_t>(n)]() : nullptr);
  if (n > 0 && formatRecord_)
    std::memcpy(resized.get(), formatRecord_.get(), std::min(n, formatRecordSize_));
  formatRecord_ = std::move(resized);
  formatRecordSize_ = n;
}

void TWave::ReadWave(TStream& stream) {
  // Clearing first means a read that fails partway leaves this wave empty; LoadFromFile reads into
  // a temporary wave so its own target is not touched.
  ClearWave();
  TWaveStream wave(&stream);
  wave.OpenStream(false);
  ResizeFormat(wave.FormatLength());
  if (formatRecordSize_ > 0) std::memcpy(formatRecord_.get(), wave.FormatBuffer(), formatRecordSize_);
  // A "data" chunk claiming more than the stream holds fails before anything is
  // allocated for it.
  const int32_t length = wave.SampleDataLength();
  if (static_cast<int64_t>(length) > stream.Size() - wave.DataStart) throw EReadError(SReadError);
  ResizeSamples(length);
  // Rewinds to sample 0; ReadBuffer then goes through TWaveStream, which reads from DataStart in
  // the base stream.
  wave.Seek(0, soFromBeginning);
  if (length > 0) wave.ReadBuffer(sampleBytes_.get(), length);
}

void TWave::WriteWave(TStream& stream) {
  // A wave without a format or without samples writes nothing, and an empty block reads back as an
  // empty wave.
  if (formatRecordSize_ <= 0 || sampleByteCount_ <= 0) return;
  TWaveStream wave(&stream);
  wave.ResizeFormatBuffer(formatRecordSize_);
  std::memcpy(wave.FormatBuffer(), formatRecord_.get(), formatRecordSize_);
  wave.OpenStream(true);
  wave.WriteBuffer(sampleBytes_.get(), sampleByteCount_);
  // Finished here rather than in the destructor, so a write failure reaches the caller.
  wave.FinishRiff();
}

void TWave::LoadFromFile(const std::string& fileName) {
  ReadingFile(fileName, [&] {
    TMemoryStream bytes;
    {
      TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
      bytes.CopyFrom(file, 0);
    }
    TWave read;
    if (IsOggStream(bytes.Bytes().data(), bytes.Bytes().size())) {
      ReadOggVorbis(read, bytes.Bytes().data(), bytes.Bytes().size());
    } else {
      // TWaveStream takes its StartOffset from the base stream's position when it is made, so the
      // memory stream must be rewound first.
      bytes.SetPosition(0);
      read.ReadWave(bytes);
    }
    // Runs only after the read has succeeded; the old buffers pass to read and are freed with it.
    std::swap(sampleBytes_, read.sampleBytes_);
    std::swap(formatRecord_, read.formatRecord_);
    std::swap(sampleByteCount_, read.sampleByteCount_);
    std::swap(formatRecordSize_, read.formatRecordSize_);
    ++changes_;
  });
}

void TWave::SaveToFile(const std::string& fileName) {
  // The whole form is built in memory before the file is created.
  TMemoryStream form;
  WriteWave(form);
  TFileStream file(fileName, fmCreate);
  file.WriteBuffer(form.Memory(), form.Size());
}

void TWave::Assign(TPersistent* source) {
  if (!source) {
    ClearWave();
    return;
  }
  if (source == this) return;
  if (auto* other = dynamic_cast<TWave*>(source)) {
    // Sizes both buffers first and then copies; a self-assign has already returned before a resize
    // could discard its own bytes.
    ++changes_;
    ResizeSamples(other->sampleByteCount_);
    ResizeFormat(other->formatRecordSize_);
    if (sampleByteCount_ > 0) std::memcpy(sampleBytes_.get(), other->sampleBytes_.get(), sampleByteCount_);
    if (formatRecordSize_ > 0) std::memcpy(formatRecord_.get(), other->formatRecord_.get(), formatRecordSize_);
    return;
  }
  // Sources that are not waves are passed to the base class.
  TPersistent::Assign(source);
}

void TWave::DefineProperties(TFiler& filer) {
  TPersistent::DefineProperties(filer);
  filer.DefineBinaryProperty(
      "WAVE", [this](TStream& s) { ReadWave(s); }, [this](TStream& s) { WriteWave(s); }, true);
}
