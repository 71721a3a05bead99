/*
 * Wraps the DirectSound device and its buffers. A device looks up its creating entry in the
 * platform library and keeps every buffer made on it: each buffer adds itself to BufferList when
 * constructed and leaves it when destroyed, and the device deletes any still there. A buffer holds
 * at most one interface, swapped through AttachInterface, which also refreshes Caps and the copied
 * format; creating, loading and duplicating all end there. Results are stored with SetLastResult,
 * and a buffer's Check hands it to the device's CheckLostBuffer.
 */
#include <vantir/sound/DirectSoundObjects.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <vantir/components/DXClass.h>
#include <vantir/components/DXConsts.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/sound/Wave.h>

VANTIR_DEFINE_CLASS(TDirectSound, TDirectX, [](auto&) {})
VANTIR_DEFINE_CLASS(TDirectSoundBuffer, TDirectX, [](auto&) {})

// ---- TDirectSound ----

TDirectSound::TDirectSound(const GUID* deviceId) {
  using TCreate = HRESULT(const GUID*, IDirectSound**, IUnknown*);
  // The entry is looked up by name in the library.
  auto* create = ResolveLibraryEntryAs<TCreate>(SDirectSoundLibrary, "DirectSoundCreate");
  IDirectSound* device = nullptr;
  SetLastResult(create(deviceId, &device, nullptr));
  if (LastResult() != DS_OK) {
    // A failed call may still have handed back an object, so it is released.
    if (device) device->Release();
    throw EDirectSoundError(Format(SCannotInitialize, SDirectSound));
  }
  device_ = device;
}

TDirectSound::~TDirectSound() {
  // Each buffer leaves the list when freed.
  while (BufferList.Count() > 0) delete BufferList.Last();
  if (device_) device_->Release();
}

IDirectSound* TDirectSound::RequireInterface() const {
  if (!device_) throw EDirectSoundError(Format(SNotCreated, SDirectSoundInterface));
  return device_;
}

void TDirectSound::CheckLostBuffer(TDirectSoundBuffer* buffer) {
  // InLostRestore blocks re-entry: buffer calls made during RestoreLostBuffers that find a lost
  // buffer start no second recovery.
  if (buffer->LastResult() != DSERR_BUFFERLOST || InLostRestore) return;
  InLostRestore = true;
  try {
    RestoreLostBuffers();
  } catch (...) {
    // Cleared on failure too, or no later loss would ever be recovered.
    InLostRestore = false;
    throw;
  }
  InLostRestore = false;
}

// ---- TDirectSoundBuffer ----

TDirectSoundBuffer::TDirectSoundBuffer(TDirectSound* device) : device_(device) {
  // Registering ties the buffer to the device, so a device destroyed first deletes this buffer.
  device_->BufferList.Add(this);
}

TDirectSoundBuffer::~TDirectSoundBuffer() {
  AttachInterface(nullptr);
  device_->BufferList.Remove(this);
}

IDirectSoundBuffer* TDirectSoundBuffer::RequireInterface() const {
  if (!buffer_) throw EDirectSoundBufferError(Format(SNotCreated, SDirectSoundBufferInterface));
  return buffer_;
}

void TDirectSoundBuffer::AttachInterface(IDirectSoundBuffer* interface) {
  // Attaching the pointer already held returns early, so its reference is not released.
  if (interface == buffer_) return;
  if (buffer_) buffer_->Release();
  buffer_ = interface;
  // Everything read from the old interface, the lock included, is reset before the new one is
  // queried.
  Caps = DSBCAPS{};
  bufferFormat_.reset();
  bufferFormatSize_ = 0;
  LockDepth = 0;
  if (!buffer_) return;
  Caps.dwSize = sizeof(DSBCAPS);
  SetLastResult(buffer_->GetCaps(&Caps));
  DWORD size = 0;
  // The first call only reports the size; the second fills a zeroed block of that size, since a
  // format record may be longer than WAVEFORMATEX.
  SetLastResult(buffer_->GetFormat(nullptr, 0, &size));
  if (LastResult() == DS_OK && size > 0) {
    bufferFormat_.reset(new uint8_t[size]());
    bufferFormatSize_ = static_cast<int32_t>(size);
    SetLastResult(buffer_->GetFormat(reinterpret_cast<WAVEFORMATEX*>(bufferFormat_.get()), size, nullptr));
  }
}

bool TDirectSoundBuffer::CreateFromDesc(const DSBUFFERDESC& desc) {
  AttachInterface(nullptr);
  IDirectSoundBuffer* created = nullptr;
  // The creation result is recorded on the device, not on this buffer.
  device_->SetLastResult(device_->RequireInterface()->CreateSoundBuffer(&desc, &created, nullptr));
  // On failure the buffer stays without an interface.
  if (device_->LastResult() != DS_OK) return false;
  AttachInterface(created);
  return true;
}

void TDirectSoundBuffer::CreateSecondary(const WAVEFORMATEX* format, DWORD length) {
  DSBUFFERDESC desc;
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_CTRLDEFAULT;
  // Sticky focus wins when both flags are set.
  if (device_->UseStickyFocus)
    desc.dwFlags |= DSBCAPS_STICKYFOCUS;
  else if (device_->UseGlobalFocus)
    desc.dwFlags |= DSBCAPS_GLOBALFOCUS;
  desc.dwBufferBytes = length;
  desc.lpwfxFormat = format;
  if (!CreateFromDesc(desc)) throw EDirectSoundBufferError(Format(SCannotCreate, TranslateText(SSoundBuffer)));
}

void TDirectSoundBuffer::LoadFromMemory(const WAVEFORMATEX* format, const void* samples,
                                        DWORD length) {
  CreateSecondary(format, length);
  // Null samples leave a created buffer of that length unfilled.
  if (!samples) return;
  if (!LockRegion(0, length)) {
    AttachInterface(nullptr);
    throw EDirectSoundBufferError(Format(SCannotLock, TranslateText(SSoundBuffer)));
  }
  const auto* bytes = static_cast<const uint8_t*>(samples);
  // A lock may come back in two parts; the second continues the samples where the first ended.
  std::memcpy(LockRecord.First, bytes, LockRecord.FirstLength);
  if (LockRecord.Second) std::memcpy(LockRecord.Second, bytes + LockRecord.FirstLength, LockRecord.SecondLength);
  UnlockRegion();
}

void TDirectSoundBuffer::LoadFromWave(const TWave& wave) {
  // The device reads the 16 bytes of a PCM record (format tag to bits per sample; the
  // size of any extra data is not part of it). A shorter record (bad data) is padded
  // with zeros to that, so that it is refused rather than read past.
  std::vector<uint8_t> format(std::max<size_t>(wave.FormatRecordSize(), kPcmFormatSize));
  // Example: a 14-byte record becomes 16 bytes with two trailing zeros; an 18-byte record is
  // copied as it is.
  if (wave.FormatRecordSize() > 0) std::memcpy(format.data(), wave.FormatRecord(), wave.FormatRecordSize());
  LoadFromMemory(reinterpret_cast<const WAVEFORMATEX*>(format.data()), wave.SampleBytes(),
                 static_cast<DWORD>(wave.SampleByteCount()));
}

void TDirectSoundBuffer::Assign(TPersistent* source) {
  if (!source) {
    AttachInterface(nullptr);
  } else if (auto* wave = dynamic_cast<TWave*>(source)) {
    LoadFromWave(*wave);
  } else if (auto* buffer = dynamic_cast<TDirectSoundBuffer*>(source)) {
    DuplicateOf(*buffer);
  } else {
    TDirectX::Assign(source);
  }
}

void TDirectSoundBuffer::DuplicateOf(TDirectSoundBuffer& source) {
  // Duplicating a buffer with no interface leaves this one without an interface too.
  if (!source.buffer_) {
    AttachInterface(nullptr);
    return;
  }
  IDirectSoundBuffer* copy = nullptr;
  device_->SetLastResult(device_->RequireInterface()->DuplicateSoundBuffer(source.buffer_, &copy));
  // A failed copy is left without an interface, as one never made: keeping the old
  // one (lost, after a loss) would start the recovery again at its next play.
  AttachInterface(device_->LastResult() == DS_OK ? copy : nullptr);
}

bool TDirectSoundBuffer::LockRegion(DWORD offset, DWORD length) {
  // Only one lock at a time: a second LockRegion before UnlockRegion fails.
  if (!buffer_ || LockDepth >= 1) return false;
  TLockRecord r;
  SetLastResult(buffer_->Lock(offset, length, &r.First, &r.FirstLength, &r.Second, &r.SecondLength, 0));
  if (LastResult() != DS_OK) return false;
  LockRecord = r;
  LockDepth = 1;
  return true;
}

void TDirectSoundBuffer::UnlockRegion() {
  if (!buffer_ || LockDepth != 1) return;
  LockDepth = 0;
  SetLastResult(buffer_->Unlock(LockRecord.First, LockRecord.FirstLength, LockRecord.Second,
                                LockRecord.SecondLength));
}

DWORD TDirectSoundBuffer::StatusFlags() {
  DWORD status = 0;
  SetLastResult(RequireInterface()->GetStatus(&status));
  return status;
}

void TDirectSoundBuffer::StartBuffer(bool Loop) {
  // With Loop false the buffer plays once, to its end.
  SetLastResult(RequireInterface()->Play(0, 0, Loop ? DSBPLAY_LOOPING : 0));
}

void TDirectSoundBuffer::StopBuffer() { SetLastResult(RequireInterface()->Stop()); }

void TDirectSoundBuffer::SetPlayPosition(DWORD n) {
  SetLastResult(RequireInterface()->SetCurrentPosition(n));
}

void TDirectSoundBuffer::SetRate(int32_t n) {
  // A rate of 0 is passed through as is, which the header reads as the format's own rate.
  SetLastResult(RequireInterface()->SetFrequency(static_cast<DWORD>(n)));
}

void TDirectSoundBuffer::SetPanPosition(int32_t n) { SetLastResult(RequireInterface()->SetPan(n)); }

void TDirectSoundBuffer::SetAttenuation(int32_t n) {
  // Per the header, 0 here is full volume.
  SetLastResult(RequireInterface()->SetVolume(n));
}
