// The wave reader over arbitrary bytes: the RIFF chunk list, the format record and
// the sample data; whatever was accepted writes back and reads back the same, and a
// sound buffer made from it is made or refused without reading past the record.
#include <cstdint>
#include <cstdlib>

#include <vantir/platform/DirectX.h>
#include <vantir/sound/Wave.h>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void ReadFrom(TWave& wave, const uint8_t* data, size_t size) {
  TMemoryStream s;
  if (size) s.WriteBuffer(data, static_cast<int64_t>(size));
  s.SetPosition(0);
  wave.ReadWave(s);
}

void WriteBack(TWave& wave) {
  TMemoryStream first;
  wave.WriteWave(first);
  if (wave.FormatRecordSize() == 0 || wave.SampleByteCount() == 0) {
    Check(first.Size() == 0);
    return;
  }
  TWave again;
  ReadFrom(again, first.Bytes().data(), first.Bytes().size());
  Check(again.FormatRecordSize() == wave.FormatRecordSize());
  Check(again.SampleByteCount() == wave.SampleByteCount());
  TMemoryStream second;
  again.WriteWave(second);
  Check(first.Bytes() == second.Bytes());
}

// The device reads the first 16 bytes of a record: the caller pads shorter ones.
void MakeBuffer(TWave& wave, IDirectSound* device) {
  if (!device || wave.SampleByteCount() == 0) return;
  uint8_t format[sizeof(WAVEFORMATEX)] = {};
  for (int32_t i = 0; i < wave.FormatRecordSize() && i < static_cast<int32_t>(sizeof format); ++i)
    format[i] = wave.FormatRecord()[i];
  DSBUFFERDESC desc;
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_CTRLDEFAULT;
  desc.dwBufferBytes = static_cast<DWORD>(wave.SampleByteCount());
  desc.lpwfxFormat = reinterpret_cast<const WAVEFORMATEX*>(format);
  IDirectSoundBuffer* buffer = nullptr;
  if (device->CreateSoundBuffer(&desc, &buffer, nullptr) == DS_OK) buffer->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IDirectSound* device = [] {
    IDirectSound* d = nullptr;
    DirectSoundCreate(nullptr, &d, nullptr);
    return d;
  }();
  TWave wave;
  try {
    ReadFrom(wave, data, size);
  } catch (const Exception&) {
    return 0;  // refused with a clear error
  }
  WriteBack(wave);
  MakeBuffer(wave, device);
  return 0;
}
