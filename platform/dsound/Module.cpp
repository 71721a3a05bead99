// The module's entry, the shared audio output and the live buffers.
#include <algorithm>
#include <vector>

#include <vantir/platform/windows/Host.h>
#include <vantir/platform/base/Library.h>
#include <vantir/platform/dsound/AudioOutput.h>
#include <vantir/platform/dsound/Objects.h>

namespace dsound {

namespace {

// Shared by every device in the module: the output is open exactly while users is above zero, and
// buffers lists every live TSoundBuffer as raw pointers, added by BufferCreated and removed by
// BufferDestroyed.
struct TModuleState {
  std::unique_ptr<TAudioOutput> output;
  int users = 0;
  std::vector<TSoundBuffer*> buffers;
};

TModuleState& State() {
  static TModuleState state;
  return state;
}

}  // namespace

bool AcquireOutput() {
  auto& s = State();
  // Only the first user opens the output. The mixer takes the output's rate and channels before
  // Start, so mixing begins in the output's format. If opening fails, users stays 0 and the next
  // call tries again.
  if (s.users == 0) {
    s.output = Host().OpenAudioOutput(Mixer());
    if (!s.output) return false;
    Mixer().SetOutputFormat(s.output->Rate(), s.output->Channels());
    s.output->Start();
  }
  ++s.users;
  return true;
}

void ReleaseOutput() {
  auto& s = State();
  // A release with no matching acquire is ignored, so the count never goes below zero.
  if (s.users == 0) return;
  if (--s.users == 0) s.output.reset();
}

TAudioOutput* Output() { return State().output.get(); }

void PollOutput() {
  if (TAudioOutput* output = Output()) output->Poll();
}

void BufferCreated(TSoundBuffer* buffer) { State().buffers.push_back(buffer); }

void BufferDestroyed(TSoundBuffer* buffer) {
  auto& v = State().buffers;
  // Erase-remove drops every entry equal to buffer, so a pointer registered twice is also cleared.
  v.erase(std::remove(v.begin(), v.end(), buffer), v.end());
}

TSoundBuffer* TSoundBuffer::Find(IUnknown* object) {
  if (!object) return nullptr;
  for (TSoundBuffer* b : State().buffers)
    if (static_cast<IUnknown*>(static_cast<IDirectSoundBuffer*>(b)) == object) return b;
  return nullptr;
}

}  // namespace dsound

using namespace dsound;

// A host without a sound output of its own has none.
std::unique_ptr<TAudioOutput> THost::OpenAudioOutput(TSoundMixer&) { return nullptr; }

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** directSound, IUnknown* outer) {
  if (!directSound) return DSERR_INVALIDPARAM;
  *directSound = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  // Only the default output exists.
  if (device && !(*device == GUID{})) return DSERR_NODRIVER;
  // The output is acquired before the device is made, so no device exists without an open output.
  if (!AcquireOutput()) return DSERR_NODRIVER;
  *directSound = new TSoundDevice();
  return DS_OK;
}

void RegisterDirectSoundModule() {
  RegisterModule("DSound.dll", {{"DirectSoundCreate", ToFarProc(&DirectSoundCreate)}});
}

void DSoundLoseBuffer(IUnknown* buffer) {
  TSoundBuffer* b = TSoundBuffer::Find(buffer);
  // Unknown interfaces and primary buffers are left alone.
  if (!b || b->IsPrimary()) return;
  PollOutput();
  std::lock_guard<std::mutex> hold(Mixer().Lock());
  for (TSoundBuffer* other : State().buffers)
    if (other->Memory() == b->Memory()) other->MarkLost();
}

void DSoundLoseAllBuffers() {
  PollOutput();
  std::lock_guard<std::mutex> hold(Mixer().Lock());
  for (TSoundBuffer* b : State().buffers)
    if (!b->IsPrimary()) b->MarkLost();
}

int DSoundBufferCount() { return static_cast<int>(State().buffers.size()); }
