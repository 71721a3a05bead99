/*
 * Manages a sound device and its primary buffer for the first form found among the component's
 * owners. OpenDevice tells listeners seOpening, runs OnInitializing, builds the device and buffer,
 * and binds to the form. It then tells seOpened, runs OnInitialize and reloads buffers.
 * CloseDevice reverses this with OnFinalize and seClosing before tearing down, even when a handler
 * throws. BeforeDestruction runs at most once, telling listeners seDestroying and dropping them.
 */
#include <vantir/sound/DXSound.h>

#include <vantir/components/ControlSubClass.h>
#include <vantir/components/DXClass.h>
#include <vantir/components/DXConsts.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Forms.h>

VANTIR_DEFINE_CLASS(TDXSoundDirectSound, TDirectSound, [](auto&) {})
VANTIR_DEFINE_CLASS(TCustomDXSound, TComponent, [](auto&) {})
VANTIR_DEFINE_CLASS(TDXSound, TCustomDXSound, [](auto& c) {
  c.Property("AutoInitialize", &TCustomDXSound::AutoInitialize).Default = 1;
  c.Property("Options", &TCustomDXSound::Options, &TCustomDXSound::SetOptions).Default = 0;
  c.Property("OnFinalize", &TCustomDXSound::OnFinalize);
  c.Property("OnInitialize", &TCustomDXSound::OnInitialize);
  c.Property("OnInitializing", &TCustomDXSound::OnInitializing);
  c.Property("OnRestore", &TCustomDXSound::OnRestore);
})

void TDXSoundDirectSound::RestoreLostBuffers() { owner_->ReloadBuffers(); }

TCustomDXSound::TCustomDXSound(TComponent* owner) : TComponent(owner) {}

// Skipped when BeforeDestruction already ran and set destroyed_.
TCustomDXSound::~TCustomDXSound() {
  // Freed without its owner's pre-destruction step: close here.
  if (!destroyed_) {
    try {
      BeforeDestruction();
    } catch (const Exception&) {
      // A destructor cannot pass it on.
    }
  }
}

void TCustomDXSound::BeforeDestruction() {
  if (destroyed_) return;
  destroyed_ = true;
  // Listeners hear seDestroying and are dropped even when closing throws.
  auto tell = [this] {
    NotifyListeners(seDestroying);
    listeners_.clear();
  };
  try {
    CloseDevice();
  } catch (...) {
    tell();
    throw;
  }
  tell();
}

// ---- events ----

void TCustomDXSound::DoFinalize() {
  if (OnFinalize) OnFinalize(this);
}
void TCustomDXSound::DoInitialize() {
  if (OnInitialize) OnInitialize(this);
}
void TCustomDXSound::DoInitializing() {
  if (OnInitializing) OnInitializing(this);
}
void TCustomDXSound::DoRestore() {
  if (OnRestore) OnRestore(this);
}

// ---- opening and closing ----

void TCustomDXSound::Loaded() {
  TComponent::Loaded();
  // Nothing opens at design time or when AutoInitialize is off.
  if (!AutoInitialize || IsDesigning()) return;
  try {
    OpenDevice();
  } catch (const EDirectSoundError&) {
    // No sound device: the program runs silent.
  }
}

void TCustomDXSound::OpenDevice() {
  // Opening again first closes the current device.
  CloseDevice();
  TForm* form = nullptr;
  // The search starts at this component itself and stops at the first TForm owner.
  for (TComponent* c = this; c && !form; c = c->Owner()) form = dynamic_cast<TForm*>(c);
  if (!form) throw EDXSoundError(SFormNotFound);
  NotifyListeners(seOpening);
  DoInitializing();
  // Set before anything is built so the CloseDevice in the catch tears down whatever part was
  // made.
  deviceBuilt_ = true;
  try {
    soundDevice_ = new TDXSoundDirectSound(this, DeviceId ? &*DeviceId : nullptr);
    soundDevice_->UseGlobalFocus = activeOptions_.Contains(soGlobalFocus);
    primaryBuffer_ = new TDirectSoundBuffer(soundDevice_);
    DSBUFFERDESC desc;
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (!primaryBuffer_->CreateFromDesc(desc))
      throw EDXSoundError(Format(SCannotCreate, TranslateText(SPrimaryBuffer)));
    deviceOpen_ = true;
    BindToForm(form);
  } catch (...) {
    CloseDevice();
    throw;
  }
  NotifyListeners(seOpened);
  // Records that OnInitialize ran; CloseDevice calls DoFinalize only when it did.
  openEventFired_ = true;
  DoInitialize();
  ReloadBuffers();
}

void TCustomDXSound::BindToForm(TForm* form) {
  ownerForm_ = form;
  // Rebinding drops the previous form's hook first, so one hook is ever installed.
  delete formHook_;
  formHook_ = nullptr;
  formHook_ = new TControlSubClass(
      form,
      [](TObject* data, TMessage& message, const TWndMethod& previous) {
        // The previous handler runs first so that on WM_CREATE the window already has its new
        // handle.
        previous(message);
        // A window made anew has a new handle for the device.
        if (message.Msg == WM_CREATE) static_cast<TCustomDXSound*>(data)->SetCooperativeLevel();
      },
      this);
  SetCooperativeLevel();
}

void TCustomDXSound::SetCooperativeLevel() {
  if (!deviceOpen_ || !ownerForm_ || !soundDevice_) return;
  const DWORD level = activeOptions_.Contains(soExclusive) ? DSSCL_EXCLUSIVE : DSSCL_NORMAL;
  soundDevice_->RequireInterface()->SetCooperativeLevel(ownerForm_->Handle(), level);
}

void TCustomDXSound::CloseDevice() {
  // A second close, or one before any open, does nothing.
  if (!deviceBuilt_) return;
  delete formHook_;
  formHook_ = nullptr;
  // Whatever the events and listeners do, the device is closed afterwards.
  auto close = [this] {
    deviceOpen_ = deviceBuilt_ = false;
    // With deviceOpen_ now false, SetOptions copies options_ into activeOptions_, so an exclusive
    // change made while open applies at the next open.
    SetOptions(options_);
    delete primaryBuffer_;
    primaryBuffer_ = nullptr;
    delete soundDevice_;
    soundDevice_ = nullptr;
  };
  try {
    if (openEventFired_) {
      openEventFired_ = false;
      try {
        DoFinalize();
      } catch (...) {
        // Listeners still get seClosing if OnFinalize throws, and close() below still runs.
        NotifyListeners(seClosing);
        throw;
      }
    }
    NotifyListeners(seClosing);
  } catch (...) {
    close();
    throw;
  }
  close();
}

void TCustomDXSound::ReloadBuffers() {
  if (!deviceOpen_) return;
  NotifyListeners(seReload);
  DoRestore();
}

void TCustomDXSound::SetOptions(TDXSoundOptions value) {
  options_ = value;
  if (!deviceOpen_) {
    activeOptions_ = options_;
    return;
  }
  // Exclusive use is settled when the device opens.
  TDXSoundOptions active = value;
  // While open, soExclusive keeps its state from opening: set it on a non-exclusive open device
  // and activeOptions_ still lacks it until reopening.
  active.Exclude(soExclusive);
  if (activeOptions_.Contains(soExclusive)) active.Include(soExclusive);
  activeOptions_ = active;
  if (soundDevice_) {
    soundDevice_->UseGlobalFocus = activeOptions_.Contains(soGlobalFocus);
    soundDevice_->UseStickyFocus = activeOptions_.Contains(soStickyFocus);
  }
}

// ---- listeners ----

void TCustomDXSound::AddListener(TSoundNotifyHandler handler, TObject* target) {
  // Removing first means a pair is never listed twice; when open, the old entry hears seClosing
  // and the new one then hears seOpened and seReload, catching up as if it had been there.
  RemoveListener(handler, target);
  listeners_.push_back(TListener{handler, target});
  if (deviceOpen_) {
    handler(target, this, seOpened);
    handler(target, this, seReload);
  }
}

void TCustomDXSound::RemoveListener(TSoundNotifyHandler handler, TObject* target) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (it->Handler != handler || it->Target != target) continue;
    listeners_.erase(it);
    if (deviceOpen_) handler(target, this, seClosing);
    return;
  }
}

void TCustomDXSound::NotifyListeners(TSoundEvent event) {
  // Last first, by index: a listener may remove itself while being told.
  for (size_t i = listeners_.size(); i-- > 0;) {
    // A handler may remove more than itself; entries that no longer exist are skipped, and the
    // copy keeps the call valid after its own erasure.
    if (i >= listeners_.size()) continue;
    const TListener l = listeners_[i];
    l.Handler(l.Target, this, event);
  }
}
