#pragma once
// The software DirectSound's objects (private to platform/dsound).
#include <memory>

#include <vantir/platform/dsound/DSound.h>
#include <vantir/platform/dsound/Mixer.h>

class TAudioOutput;

namespace dsound {

class TSoundDevice;

// Validates a PCM format record (8 or 16 bits, one or two channels, a rate within
// the frequency limits, a matching block alignment) and copies its first 16 bytes.
bool ReadPcmFormat(const WAVEFORMATEX* format, WAVEFORMATEX& out);

class TSoundBuffer final : public IDirectSoundBuffer {
 public:
  // A primary buffer has no memory; a secondary one plays memory (shared with its
  // duplicates). Holds a reference to its device.
  TSoundBuffer(TSoundDevice* device, DWORD flags, std::shared_ptr<TSampleMemory> memory,
               const WAVEFORMATEX& format);
  TSoundBuffer(const TSoundBuffer&) = delete;
  TSoundBuffer& operator=(const TSoundBuffer&) = delete;

  // This module's buffer behind an interface, or nullptr.
  static TSoundBuffer* Find(IUnknown* object);
  // A copy sharing the samples, stopped at position 0, with this buffer's frequency,
  // volume and pan.
  TSoundBuffer* Duplicate() const;
  bool IsPrimary() const { return memory_ == nullptr; }
  const std::shared_ptr<TSampleMemory>& Memory() const { return memory_; }
  // Under the mixer's lock: the samples are gone and the buffer stops.
  void MarkLost();

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;

  HRESULT GetCaps(DSBCAPS* caps) override;
  HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
  HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* written) override;
  HRESULT GetVolume(LONG* volume) override;
  HRESULT GetPan(LONG* pan) override;
  HRESULT GetFrequency(DWORD* frequency) override;
  HRESULT GetStatus(DWORD* status) override;
  HRESULT Initialize(IDirectSound* device, const DSBUFFERDESC* desc) override;
  HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second,
               DWORD* secondBytes, DWORD flags) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD position) override;
  HRESULT SetFormat(const WAVEFORMATEX* format) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT Stop() override;
  HRESULT Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) override;
  HRESULT Restore() override;

 private:
  ~TSoundBuffer();
  DWORD Size() const { return memory_ ? static_cast<DWORD>(memory_->Bytes.size()) : 0; }
  DWORD PlayCursorBytes() const;  // under the mixer's lock

  ULONG refs_ = 1;
  TSoundDevice* device_;
  DWORD flags_;
  std::shared_ptr<TSampleMemory> memory_;
  WAVEFORMATEX format_;
  TVoice voice_;
  LONG volume_ = 0;
  LONG pan_ = 0;
  int locks_ = 0;
  bool primaryPlaying_ = false;
};

class TSoundDevice final : public IDirectSound {
 public:
  // Holds the host's audio output open for as long as it lives.
  TSoundDevice();
  TSoundDevice(const TSoundDevice&) = delete;
  TSoundDevice& operator=(const TSoundDevice&) = delete;

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;

  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                            IUnknown* outer) override;
  HRESULT GetCaps(DSCAPS* caps) override;
  HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original,
                               IDirectSoundBuffer** duplicate) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
  HRESULT Compact() override;
  HRESULT GetSpeakerConfig(DWORD* config) override;
  HRESULT SetSpeakerConfig(DWORD config) override;
  HRESULT Initialize(const GUID* device) override;

  DWORD Level() const { return level_; }
  const WAVEFORMATEX& PrimaryFormat() const { return primaryFormat_; }
  void SetPrimaryFormat(const WAVEFORMATEX& format) { primaryFormat_ = format; }

 private:
  ~TSoundDevice();

  ULONG refs_ = 1;
  DWORD level_ = 0;
  HWND window_ = nullptr;
  DWORD speakerConfig_ = 0;
  WAVEFORMATEX primaryFormat_;
};

// The host's audio output, shared by all devices: opened by the first, closed after
// the last. Acquire answers false when the host has none.
bool AcquireOutput();
void ReleaseOutput();
// The open output (nullptr when none); Poll it before reading a buffer's state.
TAudioOutput* Output();
void PollOutput();

// The live buffers, for lost-buffer simulation and counting.
void BufferCreated(TSoundBuffer* buffer);
void BufferDestroyed(TSoundBuffer* buffer);

}  // namespace dsound
