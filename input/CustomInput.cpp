/*
 * Holds what every device shares. Each device registers with its owning component on construction
 * and leaves its list on destruction. It re-opens when Enabled or ForceFeedback changes outside
 * loading, and takes its cooperative level from its own force-feedback settings and the owner's
 * ActiveOnly. ReadDeviceState is the read step for a subclass's PollDevice.
 */
#include <vantir/input/CustomInput.h>

#include <cstring>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/input/CustomDXInput.h>

VANTIR_DEFINE_CLASS(TForceFeedbackEffects, TPersistent, [](auto&) {})
VANTIR_DEFINE_CLASS(TCustomInput, TPersistent, [](auto& c) {
  c.Property("BindInputStates", &TCustomInput::BindInputStates);
  c.Property("Effects", &TCustomInput::Effects);
  c.Property("Enabled", &TCustomInput::Enabled, &TCustomInput::SetEnabled);
  c.Property("ForceFeedback", &TCustomInput::ForceFeedback, &TCustomInput::SetForceFeedback);
})

void TForceFeedbackEffects::DefineProperties(TFiler& filer) {
  // The effects are kept as raw bytes: reading takes everything from the current position to the
  // stream's end, and the property is written only when there is something to write.
  filer.DefineBinaryProperty(
      "Effects",
      [this](TStream& s) {
        StoredEffects.resize(static_cast<size_t>(s.Size() - s.Position()));
        if (!StoredEffects.empty()) s.ReadBuffer(StoredEffects.data(), static_cast<int64_t>(StoredEffects.size()));
      },
      [this](TStream& s) {
        if (!StoredEffects.empty()) s.WriteBuffer(StoredEffects.data(), static_cast<int64_t>(StoredEffects.size()));
      },
      !StoredEffects.empty());
}

TCustomInput::TCustomInput(TCustomDXInput* owner) : owner_(owner), effects_(new TForceFeedbackEffects) {
  owner_->RegisterDevice(this);
}

TCustomInput::~TCustomInput() {
  // Named explicitly: from the destructor a virtual call could not reach a derived class anyway,
  // and a subclass closes its own part in its own destructor.
  TCustomInput::CloseDevice();
  delete effects_;
  // Leaving the owner's list last keeps it free of a destroyed device, and the owner's destructor
  // relies on this to end its loop.
  owner_->UnregisterDevice(this);
}

TPersistent* TCustomInput::GetOwner() { return owner_; }

void TCustomInput::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  // During loading the owner's Loaded reopens every device, so changes are not applied one by one.
  if (!owner_->IsLoading()) OpenDevice();
}

void TCustomInput::SetForceFeedback(bool value) {
  if (value == forceFeedback_) return;
  forceFeedback_ = value;
  if (!owner_->IsLoading()) OpenDevice();
}

void TCustomInput::CloseDevice() {
  // Unacquire comes before the releases, and device2_ is released before device_.
  if (device_) device_->Unacquire();
  opened_ = false;
  deviceButtons_ = 0;
  // (The effects would release their platform effects here; they have none.)
  if (device2_) device2_->Release();
  device2_ = nullptr;
  if (device_) device_->Release();
  device_ = nullptr;
  forceFeedbackCapable_ = false;
  // A closed device reports no input.
  States = {};
}

void TCustomInput::OpenDevice() {
  opened_ = true;
  // (The effects would create their platform effects here.)
}

DWORD TCustomInput::CooperationFlags() {
  // Exclusive access comes only when the device can do force feedback and it is wanted;
  // foreground-only access follows the owner's ActiveOnly.
  const DWORD share = forceFeedbackCapable_ && forceFeedback_ ? DISCL_EXCLUSIVE : DISCL_NONEXCLUSIVE;
  return share | (owner_->ActiveOnly() ? DISCL_FOREGROUND : DISCL_BACKGROUND);
}

void TCustomInput::ApplyCooperation(HWND window) {
  // A device opened without DirectInput has no level to set.
  if (!device_) return;
  // A level cannot change while the device is acquired; the next read acquires it again.
  device_->Unacquire();
  device_->SetCooperativeLevel(window, CooperationFlags());
}

bool TCustomInput::ShutOut() const { return owner_->ActiveOnly() && !owner_->OwnerFormInFront(); }

void TCustomInput::Reacquire() {
  // Acquire is not attempted while ActiveOnly holds and the form is not in front.
  if (ShutOut()) return;
  if (device_) device_->Acquire();
  // (The effects would resume here.)
}

bool TCustomInput::ReadDeviceState(DWORD size, void* buffer) {
  // Zeroed first, so a failed read leaves no stale state behind.
  std::memset(buffer, 0, size);
  if (!device_) return false;
  HRESULT result = device_->GetDeviceState(size, buffer);
  // Lost or not-acquired access gets exactly one Acquire and a second read; any other failure
  // returns false at once.
  if (result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED) {
    device_->Acquire();
    result = device_->GetDeviceState(size, buffer);
  }
  return result == DI_OK;
}
