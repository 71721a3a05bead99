#pragma once
// The sound component: opens the sound device for the form it sits on, keeps the
// primary buffer, and tells its listeners (the wave lists) when the device opens,
// closes or has lost its buffers.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <vantir/framework/Canvas.h>
#include <vantir/framework/Component.h>
#include <vantir/framework/Sets.h>
#include <vantir/framework/TypInfo.h>
#include <vantir/sound/DirectSoundObjects.h>

VANTIR_EXCEPTION(EDXSoundError, Exception);

class TForm;
class TControlSubClass;
class TCustomDXSound;

enum TDXSoundOption { soGlobalFocus, soStickyFocus, soExclusive };
using TDXSoundOptions = TSet<TDXSoundOption>;
VANTIR_ENUM_NAMES(TDXSoundOption, "soGlobalFocus", "soStickyFocus", "soExclusive")

enum TSoundEvent { seDestroying, seOpening, seOpened, seClosing, seReload };
VANTIR_ENUM_NAMES(TSoundEvent, "seDestroying", "seOpening", "seOpened", "seClosing", "seReload")

// A listener: a plain function with the object it serves, so that the pair can be
// found again to remove it.
using TSoundNotifyHandler = void (*)(TObject* target, TCustomDXSound* sound, TSoundEvent event);

// The device of a sound component: recovering lost buffers reloads the component's.
class TDXSoundDirectSound : public TDirectSound {
  VANTIR_CLASS(TDXSoundDirectSound)
 public:
  TDXSoundDirectSound(TCustomDXSound* owner, const GUID* deviceId)
      : TDirectSound(deviceId), owner_(owner) {}
  TCustomDXSound* Owner() const { return owner_; }

 protected:
  void RestoreLostBuffers() override;

 private:
  TCustomDXSound* owner_;
};

// The sound component: opens the sound device when its form has loaded.
class TCustomDXSound : public TComponent {
  VANTIR_CLASS(TCustomDXSound)
 public:
  explicit TCustomDXSound(TComponent* owner);
  ~TCustomDXSound() override;
  void BeforeDestruction() override;

  void OpenDevice();
  void CloseDevice();
  void ReloadBuffers();

  void AddListener(TSoundNotifyHandler handler, TObject* target);
  void RemoveListener(TSoundNotifyHandler handler, TObject* target);

  bool DeviceOpen() const { return deviceOpen_; }
  TDXSoundDirectSound* SoundDevice() const { return soundDevice_; }
  TDirectSoundBuffer* PrimaryBuffer() const { return primaryBuffer_; }
  TForm* OwnerForm() const { return ownerForm_; }

  TDXSoundOptions Options() const { return options_; }
  void SetOptions(TDXSoundOptions value);
  TDXSoundOptions ActiveOptions() const { return activeOptions_; }

  bool AutoInitialize = true;
  std::optional<GUID> DeviceId;  // none: the default device
  TNotifyEvent OnFinalize;
  TNotifyEvent OnInitialize;
  TNotifyEvent OnInitializing;
  TNotifyEvent OnRestore;

  void Loaded() override;

 protected:
  virtual void DoFinalize();
  virtual void DoInitialize();
  virtual void DoInitializing();
  virtual void DoRestore();

 private:
  struct TListener {
    TSoundNotifyHandler Handler;
    TObject* Target;
  };
  void NotifyListeners(TSoundEvent event);
  void BindToForm(TForm* form);
  void SetCooperativeLevel();

  bool openEventFired_ = false;
  TDXSoundDirectSound* soundDevice_ = nullptr;
  TForm* ownerForm_ = nullptr;
  bool deviceOpen_ = false;
  bool deviceBuilt_ = false;
  bool destroyed_ = false;
  std::vector<TListener> listeners_;
  TDXSoundOptions activeOptions_;
  TDXSoundOptions options_;
  TDirectSoundBuffer* primaryBuffer_ = nullptr;
  TControlSubClass* formHook_ = nullptr;
};

// The sound component with its published properties, as stored forms name it.
class TDXSound : public TCustomDXSound {
  VANTIR_CLASS(TDXSound)
 public:
  using TCustomDXSound::TCustomDXSound;
};
