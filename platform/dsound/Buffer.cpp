// Sound buffers: their samples, cursors, controls and the lock across the wrap.
#include <algorithm>
#include <cstring>

#include <vantir/platform/dsound/AudioOutput.h>
#include <vantir/platform/dsound/Objects.h>

namespace dsound {

// Accepts only PCM with one or two channels, 8 or 16 bits, a rate within
// DSBFREQUENCY_MIN..DSBFREQUENCY_MAX and a block alignment equal to channels times bytes per
// sample (stereo 16-bit must say 4). out is written only on success, and nAvgBytesPerSec passes
// through unchecked.
bool ReadPcmFormat(const WAVEFORMATEX* format, WAVEFORMATEX& out) {
  if (!format) return false;
  WAVEFORMATEX f;
  std::memcpy(static_cast<void*>(&f), format, kPcmFormatSize);  // cbSize is not part of a PCM record
  f.cbSize = 0;
  if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f.nChannels != 1 && f.nChannels != 2) return false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
  if (f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX) return false;
  if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) return false;
  out = f;
  return true;
}

// The buffer holds a reference on its device for its whole life, dropped in the destructor; the
// voice shares the sample memory, which is how the mixer reaches the samples.
TSoundBuffer::TSoundBuffer(TSoundDevice* device, DWORD flags,
                           std::shared_ptr<TSampleMemory> memory, const WAVEFORMATEX& format)
    : device_(device), flags_(flags), memory_(std::move(memory)), format_(format) {
  device_->AddRef();
  voice_.Memory = memory_;
  BufferCreated(this);
}

TSoundBuffer::~TSoundBuffer() {
  {
    // The voice must leave the mixer's list, under its lock, before this TVoice member is
    // destroyed, or Render would walk a list that still points at it.
    std::lock_guard<std::mutex> hold(Mixer().Lock());
    Mixer().Stop(voice_);
  }
  BufferDestroyed(this);
  device_->Release();
}

ULONG TSoundBuffer::Release() {
  // The count is taken before deletion, so the returned value never reads the freed object.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT TSoundBuffer::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!(riid == IID_IUnknown) && !(riid == IID_IDirectSoundBuffer)) return E_NOINTERFACE;
  *object = static_cast<IDirectSoundBuffer*>(this);
  AddRef();
  return S_OK;
}

TSoundBuffer* TSoundBuffer::Duplicate() const {
  // The copy shares memory_, so samples and the Lost flag are common to both; volume, pan and
  // frequency are copied, while position and playing state start fresh. A bad_alloc from new
  // reaches the caller.
  auto* copy = new TSoundBuffer(device_, flags_, memory_, format_);
  copy->volume_ = volume_;
  copy->pan_ = pan_;
  std::lock_guard<std::mutex> hold(Mixer().Lock());
  copy->voice_.Frequency = voice_.Frequency;
  SetVoiceGains(copy->voice_, volume_, pan_);
  return copy;
}

void TSoundBuffer::MarkLost() {
  // Mixer().Stop runs under Mixer().Lock(), and Lost is written under it, so the caller holds that
  // lock.
  memory_->Lost = true;
  Mixer().Stop(voice_);
}

DWORD TSoundBuffer::PlayCursorBytes() const {
  // Only whole frames count: Position 100.75 frames with nBlockAlign 4 gives byte 400.
  return static_cast<DWORD>(voice_.Position >> 32) * format_.nBlockAlign;
}

HRESULT TSoundBuffer::GetCaps(DSBCAPS* caps) {
  if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
  caps->dwFlags = flags_ | DSBCAPS_LOCSOFTWARE;
  // The primary has no memory of its own; its size is a tenth of a second at four bytes per frame,
  // so 48000 Hz gives 19200.
  caps->dwBufferBytes = IsPrimary() ? static_cast<DWORD>(Mixer().Rate() / 10 * 4) : Size();
  caps->dwUnlockTransferRate = 0;
  caps->dwPlayCpuOverhead = 0;
  return DS_OK;
}

HRESULT TSoundBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
  if (IsPrimary()) return DSERR_PRIOLEVELNEEDED;
  PollOutput();
  DWORD play;
  uint32_t frequency;
  {
    std::lock_guard<std::mutex> hold(Mixer().Lock());
    play = PlayCursorBytes();
    // A Frequency of 0 means the buffer plays at its memory's own rate.
    frequency = voice_.Frequency ? voice_.Frequency : memory_->Rate;
  }
  if (playCursor) *playCursor = play;
  if (writeCursor) {
    // Samples the output already holds are past changing: the write cursor leads
    // the play cursor by them.
    const int latency = Output() ? Output()->LatencyFrames() : 0;
    // The output's latency is in output frames and is scaled to this buffer's rate: 1024 frames at
    // 44100 for a 22050 Hz buffer lead by 512 frames, 1024 bytes at nBlockAlign 2, wrapped by the
    // buffer size.
    const uint64_t lead = static_cast<uint64_t>(latency) * frequency / Mixer().Rate();
    *writeCursor = static_cast<DWORD>((play + lead * format_.nBlockAlign) % Size());
  }
  return DS_OK;
}

HRESULT TSoundBuffer::GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* written) {
  // With no format record the call only reports the size needed.
  if (!format) {
    if (!written) return DSERR_INVALIDPARAM;
    *written = sizeof(WAVEFORMATEX);
    return DS_OK;
  }
  if (sizeAllocated < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
  *format = IsPrimary() ? device_->PrimaryFormat() : format_;
  if (written) *written = sizeof(WAVEFORMATEX);
  return DS_OK;
}

HRESULT TSoundBuffer::GetVolume(LONG* volume) {
  if (!volume) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  *volume = volume_;
  return DS_OK;
}

HRESULT TSoundBuffer::GetPan(LONG* pan) {
  if (!pan) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  *pan = pan_;
  return DS_OK;
}

HRESULT TSoundBuffer::GetFrequency(DWORD* frequency) {
  if (!frequency) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  std::lock_guard<std::mutex> hold(Mixer().Lock());
  *frequency = voice_.Frequency ? voice_.Frequency : format_.nSamplesPerSec;
  return DS_OK;
}

HRESULT TSoundBuffer::GetStatus(DWORD* status) {
  if (!status) return DSERR_INVALIDPARAM;
  if (IsPrimary()) {
    *status = primaryPlaying_ ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
    return DS_OK;
  }
  PollOutput();
  std::lock_guard<std::mutex> hold(Mixer().Lock());
  DWORD s = 0;
  if (voice_.Playing) s |= DSBSTATUS_PLAYING | (voice_.Looping ? DSBSTATUS_LOOPING : 0);
  if (memory_->Lost) s |= DSBSTATUS_BUFFERLOST;
  *status = s;
  return DS_OK;
}

HRESULT TSoundBuffer::Initialize(IDirectSound*, const DSBUFFERDESC*) {
  return DSERR_ALREADYINITIALIZED;
}

HRESULT TSoundBuffer::Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes,
                           void** second, DWORD* secondBytes, DWORD flags) {
  // The outputs are cleared first, so each failure below leaves them null and zero.
  if (!first || !firstBytes) return DSERR_INVALIDPARAM;
  *first = nullptr;
  *firstBytes = 0;
  if (second) *second = nullptr;
  if (secondBytes) *secondBytes = 0;
  if (IsPrimary())
    return device_->Level() == DSSCL_WRITEPRIMARY ? DSERR_UNSUPPORTED : DSERR_PRIOLEVELNEEDED;
  if (memory_->Lost) return DSERR_BUFFERLOST;
  const DWORD size = Size();
  // The write cursor replaces the caller's offset; the play cursor is discarded.
  if (flags & DSBLOCK_FROMWRITECURSOR) {
    DWORD play = 0;
    GetCurrentPosition(&play, &offset);
  }
  if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  uint8_t* data = memory_->Bytes.data();
  // A lock that crosses the end splits in two: size 1000, offset 900, 300 bytes gives 100 bytes at
  // 900 and 200 from the start.
  const DWORD head = std::min(bytes, size - offset);
  *first = data + offset;
  *firstBytes = head;
  if (head < bytes) {
    if (!second || !secondBytes) return DSERR_INVALIDPARAM;
    *second = data;
    *secondBytes = bytes - head;
  }
  // Each successful Lock must be matched by one Unlock.
  ++locks_;
  return DS_OK;
}

HRESULT TSoundBuffer::Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) {
  if (IsPrimary()) return DSERR_INVALIDCALL;
  const uint8_t* begin = memory_->Bytes.data();
  const uint8_t* end = begin + Size();
  // A null region passes whatever its count; a non-null one must start inside the memory and end
  // by its end.
  auto inside = [&](void* p, DWORD n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return !p || (b >= begin && n <= static_cast<size_t>(end - b));
  };
  if (!first || !inside(first, firstBytes) || !inside(second, secondBytes))
    return DSERR_INVALIDPARAM;
  // The regions are checked before the count, so bad pointers fail even when nothing is locked.
  if (locks_ == 0) return DSERR_INVALIDCALL;
  --locks_;
  return DS_OK;
}

HRESULT TSoundBuffer::Play(DWORD, DWORD, DWORD flags) {
  PollOutput();  // time already passed does not count for what changes now
  if (IsPrimary()) {
    // The output always plays; a looping primary only keeps it from pausing.
    if (!(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
    primaryPlaying_ = true;
    return DS_OK;
  }
  std::lock_guard<std::mutex> hold(Mixer().Lock());
  if (memory_->Lost) return DSERR_BUFFERLOST;
  voice_.Looping = (flags & DSBPLAY_LOOPING) != 0;
  // Start does nothing to a voice already playing, so a second Play only changes Looping and keeps
  // the position.
  Mixer().Start(voice_);
  return DS_OK;
}

HRESULT TSoundBuffer::Stop() {
  if (IsPrimary()) {
    primaryPlaying_ = false;
    return DS_OK;
  }
  PollOutput();
  std::lock_guard<std::mutex> hold(Mixer().Lock());
  // The mixer's Stop keeps the position, so a later Play resumes where this left off.
  Mixer().Stop(voice_);
  return DS_OK;
}

HRESULT TSoundBuffer::SetCurrentPosition(DWORD position) {
  PollOutput();
  if (IsPrimary()) return DSERR_INVALIDCALL;
  if (position >= Size()) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> hold(Mixer().Lock());
  // The byte offset is rounded down to a whole frame with no fraction: 1001 at nBlockAlign 4
  // becomes frame 250, byte 1000.
  voice_.Position = static_cast<uint64_t>(position / format_.nBlockAlign) << 32;
  return DS_OK;
}

HRESULT TSoundBuffer::SetFormat(const WAVEFORMATEX* format) {
  if (!IsPrimary()) return DSERR_INVALIDCALL;
  if (device_->Level() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  WAVEFORMATEX f;
  if (!ReadPcmFormat(format, f)) return DSERR_BADFORMAT;
  // GetFormat on the primary answers with this record from then on.
  device_->SetPrimaryFormat(f);
  return DS_OK;
}

HRESULT TSoundBuffer::SetVolume(LONG volume) {
  PollOutput();
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  // volume_ is only read by this object, but the gains are read by the mixer, so they change under
  // its lock.
  volume_ = volume;
  std::lock_guard<std::mutex> hold(Mixer().Lock());
  SetVoiceGains(voice_, volume_, pan_);
  return DS_OK;
}

HRESULT TSoundBuffer::SetPan(LONG pan) {
  PollOutput();
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  pan_ = pan;
  std::lock_guard<std::mutex> hold(Mixer().Lock());
  SetVoiceGains(voice_, volume_, pan_);
  return DS_OK;
}

HRESULT TSoundBuffer::SetFrequency(DWORD frequency) {
  PollOutput();
  // The primary has no frequency even when its flags would allow one.
  if (!(flags_ & DSBCAPS_CTRLFREQUENCY) || IsPrimary()) return DSERR_CONTROLUNAVAIL;
  if (frequency != DSBFREQUENCY_ORIGINAL &&
      (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
    return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> hold(Mixer().Lock());
  // DSBFREQUENCY_ORIGINAL is stored as 0, which GetFrequency and the mixer read as the format's
  // own rate.
  voice_.Frequency = frequency;
  return DS_OK;
}

HRESULT TSoundBuffer::Restore() {
  if (IsPrimary()) return DS_OK;
  std::lock_guard<std::mutex> hold(Mixer().Lock());
  if (memory_->Lost) {
    // The memory is refilled with silence (0x80 for 8-bit) and the voice stays stopped; the caller
    // must write and play it again.
    std::fill(memory_->Bytes.begin(), memory_->Bytes.end(),
              static_cast<uint8_t>(format_.wBitsPerSample == 8 ? 0x80 : 0));
    memory_->Lost = false;
  }
  return DS_OK;
}

}  // namespace dsound
