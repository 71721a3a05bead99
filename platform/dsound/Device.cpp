// The sound device: buffer creation and duplication, cooperative level, capabilities.
#include <new>

#include <vantir/platform/dsound/Objects.h>

namespace dsound {

namespace {

// The primary buffer's format until SetFormat changes it: the mixer's output.
WAVEFORMATEX OutputFormat() {
  // Always 16-bit at the mixer's rate and channels: 48000 Hz stereo gives nBlockAlign 4 and 192000
  // bytes a second.
  WAVEFORMATEX f;
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(Mixer().Channels());
  f.nSamplesPerSec = static_cast<DWORD>(Mixer().Rate());
  f.wBitsPerSample = 16;
  f.nBlockAlign = static_cast<WORD>(f.nChannels * 2);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  return f;
}

}  // namespace

// The primary format is taken from the mixer when the device is made and changes afterwards only
// through the primary's SetFormat.
TSoundDevice::TSoundDevice() : primaryFormat_(OutputFormat()) {}

TSoundDevice::~TSoundDevice() { ReleaseOutput(); }

ULONG TSoundDevice::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT TSoundDevice::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!(riid == IID_IUnknown) && !(riid == IID_IDirectSound)) return E_NOINTERFACE;
  *object = static_cast<IDirectSound*>(this);
  AddRef();
  return S_OK;
}

// Each call makes a new object, primary or not; a secondary buffer gets its own sample memory,
// while a primary has none and stands for the output.
HRESULT TSoundDevice::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                        IUnknown* outer) {
  if (!buffer) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (!desc || desc->dwSize < kMinBufferDescSize) return DSERR_INVALIDPARAM;
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    // A primary buffer may carry neither a size nor a format.
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    // The primary buffer takes no controls of secondary buffers' kind.
    *buffer = new TSoundBuffer(this, desc->dwFlags & ~DSBCAPS_CTRLFREQUENCY, nullptr,
                               primaryFormat_);
    return DS_OK;
  }
  WAVEFORMATEX format;
  // The format is checked before the size, so a bad record yields DSERR_BADFORMAT even with a bad
  // size.
  if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
  if (!ReadPcmFormat(desc->lpwfxFormat, format)) return DSERR_BADFORMAT;
  if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
    return DSERR_INVALIDPARAM;
  try {
    auto memory = std::make_shared<TSampleMemory>();
    // Silence until written: 0x80 is the middle of 8-bit samples.
    memory->Bytes.assign(desc->dwBufferBytes, format.wBitsPerSample == 8 ? 0x80 : 0);
    memory->Channels = format.nChannels;
    memory->BitsPerSample = format.wBitsPerSample;
    memory->BlockAlign = format.nBlockAlign;
    memory->Rate = format.nSamplesPerSec;
    // Frames round down: 1001 bytes at nBlockAlign 4 give 250 frames, and the trailing byte is
    // never played.
    memory->Frames = desc->dwBufferBytes / format.nBlockAlign;
    *buffer = new TSoundBuffer(this, desc->dwFlags, std::move(memory), format);
  } catch (const std::bad_alloc&) {
    // Any of make_shared, assign or new may throw here; the caller gets a null buffer.
    return DSERR_OUTOFMEMORY;
  }
  return DS_OK;
}

HRESULT TSoundDevice::GetCaps(DSCAPS* caps) {
  // dwSize must match exactly; the record is then zeroed, so every hardware count reads 0.
  if (!caps || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
  *caps = DSCAPS{};
  caps->dwSize = sizeof(DSCAPS);
  caps->dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT |
                  DSCAPS_PRIMARY16BIT | DSCAPS_CONTINUOUSRATE | DSCAPS_EMULDRIVER |
                  DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT |
                  DSCAPS_SECONDARY16BIT;
  caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
  caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
  caps->dwPrimaryBuffers = 1;
  return DS_OK;
}

HRESULT TSoundDevice::DuplicateSoundBuffer(IDirectSoundBuffer* original,
                                           IDirectSoundBuffer** duplicate) {
  if (!duplicate) return DSERR_INVALIDPARAM;
  *duplicate = nullptr;
  TSoundBuffer* source = TSoundBuffer::Find(original);
  // An interface this module did not make is not found and is rejected.
  if (!source) return DSERR_INVALIDPARAM;
  if (source->IsPrimary()) return DSERR_INVALIDCALL;
  try {
    *duplicate = source->Duplicate();
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  return DS_OK;
}

HRESULT TSoundDevice::SetCooperativeLevel(HWND window, DWORD level) {
  // Levels 1 to 4 are accepted; later calls compare level_ to gate Compact, SetFormat and locking
  // the primary.
  if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  window_ = window;
  level_ = level;
  return DS_OK;
}

HRESULT TSoundDevice::Compact() {
  return level_ >= DSSCL_PRIORITY ? DS_OK : DSERR_PRIOLEVELNEEDED;
}

HRESULT TSoundDevice::GetSpeakerConfig(DWORD* config) {
  if (!config) return DSERR_INVALIDPARAM;
  *config = speakerConfig_;
  return DS_OK;
}

HRESULT TSoundDevice::SetSpeakerConfig(DWORD config) {
  // Any value is accepted and kept unchecked for GetSpeakerConfig.
  speakerConfig_ = config;
  return DS_OK;
}

HRESULT TSoundDevice::Initialize(const GUID*) { return DSERR_ALREADYINITIALIZED; }

}  // namespace dsound
