#pragma once
// Wrappers of the platform's DirectSound objects: the device and its buffers.
// Platform failures are recorded in LastResult; only missing objects and failures
// that leave a wrapper unusable raise. A buffer call that finds its buffer lost
// starts the device's lost-buffer recovery.
#include <cstdint>
#include <memory>

#include <vantir/components/DirectX.h>
#include <vantir/framework/Lists.h>
#include <vantir/platform/DirectX.h>

VANTIR_EXCEPTION(EDirectSoundError, EDirectXError);
VANTIR_EXCEPTION(EDirectSoundBufferError, EDirectSoundError);

class TDirectSoundBuffer;
class TWave;

// The sound device.
class TDirectSound : public TDirectX {
  VANTIR_CLASS(TDirectSound)
 public:
  // deviceId nullptr: the default device. Raises when "DSound.dll" or its entry is
  // missing, and EDirectSoundError when the device cannot be made.
  explicit TDirectSound(const GUID* deviceId);
  // Frees the buffers still on the device, the last first.
  ~TDirectSound() override;
  TDirectSound(const TDirectSound&) = delete;
  TDirectSound& operator=(const TDirectSound&) = delete;

  IDirectSound* DeviceInterface() const { return device_; }
  // The interface, or EDirectSoundError when there is none.
  IDirectSound* RequireInterface() const;
  // Runs RestoreLostBuffers when buffer's last call found it lost, never re-entering.
  void CheckLostBuffer(TDirectSoundBuffer* buffer);

  TList<TDirectSoundBuffer> BufferList;
  bool UseGlobalFocus = false;
  bool InLostRestore = false;
  bool UseStickyFocus = false;

 protected:
  virtual void RestoreLostBuffers() {}

 private:
  IDirectSound* device_ = nullptr;
};

// A sound buffer: samples the mixer plays, at a rate, pan and volume of their own.
class TDirectSoundBuffer : public TDirectX {
  VANTIR_CLASS(TDirectSoundBuffer)
 public:
  explicit TDirectSoundBuffer(TDirectSound* device);
  ~TDirectSoundBuffer() override;
  TDirectSoundBuffer(const TDirectSoundBuffer&) = delete;
  TDirectSoundBuffer& operator=(const TDirectSoundBuffer&) = delete;

  struct TLockRecord {
    void* First = nullptr;
    void* Second = nullptr;
    DWORD FirstLength = 0;
    DWORD SecondLength = 0;
  };

  TDirectSound* Device() const { return device_; }
  IDirectSoundBuffer* BufferInterface() const { return buffer_; }
  // The interface, or EDirectSoundBufferError when there is none.
  IDirectSoundBuffer* RequireInterface() const;
  // Holds interface (taking over its reference) in place of the one held, and reads
  // its capabilities and format.
  void AttachInterface(IDirectSoundBuffer* interface);

  bool CreateFromDesc(const DSBUFFERDESC& desc);
  void CreateSecondary(const WAVEFORMATEX* format, DWORD length);
  void LoadFromMemory(const WAVEFORMATEX* format, const void* samples, DWORD length);
  void LoadFromWave(const TWave& wave);
  // From a wave: LoadFromWave; from a buffer: a duplicate; none: no interface.
  void Assign(TPersistent* source) override;
  void DuplicateFrom(TPersistent* source) { Assign(source); }

  bool LockRegion(DWORD offset, DWORD length);
  void UnlockRegion();

  DWORD StatusFlags();
  bool IsPlaying() { return (StatusFlags() & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) != 0; }
  void StartBuffer(bool Loop);
  void StopBuffer();
  void SetPlayPosition(DWORD n);
  void SetRate(int32_t n);
  void SetPanPosition(int32_t n);
  void SetAttenuation(int32_t n);

  DSBCAPS Caps;
  const uint8_t* BufferFormat() const { return bufferFormat_.get(); }
  int32_t BufferFormatSize() const { return bufferFormatSize_; }
  TLockRecord LockRecord;
  int32_t LockDepth = 0;

 protected:
  void Check() override { device_->CheckLostBuffer(this); }

 private:
  void DuplicateOf(TDirectSoundBuffer& source);

  TDirectSound* device_;
  IDirectSoundBuffer* buffer_ = nullptr;
  std::unique_ptr<uint8_t[]> bufferFormat_;
  int32_t bufferFormatSize_ = 0;
};
