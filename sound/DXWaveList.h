#pragma once
// Named sounds: a wave list owns a collection of items, each holding a wave. While
// the bound sound component's device is open, every item keeps a main buffer filled
// with its samples and plays duplicates of it (sharing the samples), so that one
// sound can overlap itself.
#include <cstdint>
#include <string>

#include <vantir/components/HashCollection.h>
#include <vantir/framework/Component.h>
#include <vantir/framework/Lists.h>
#include <vantir/sound/DXSound.h>
#include <vantir/sound/Wave.h>

VANTIR_EXCEPTION(EWaveCollectionError, Exception);

class TWaveCollection;
class TCustomDXWaveList;

// A named sound of a wave list: its wave and the buffers it plays on.
class TWaveCollectionItem : public THashCollectionItem {
  VANTIR_CLASS(TWaveCollectionItem)
 public:
  explicit TWaveCollectionItem(TCollection* collection);
  ~TWaveCollectionItem() override;

  // Plays the sound once on a free copy (or loops it on the main buffer). Wait:
  // returns only when the copy has stopped. While the device is open, the wave plays
  // as it is at this call: an item added after the device opened readies itself, and a
  // wave given or changed since the buffers were filled refills them first (ReloadItem).
  // Without an open device, or with an empty wave, nothing plays.
  void StartPlayback(bool Wait);
  void StopPlayback();

  bool Looped() const { return looped_; }
  void SetLooped(bool value);
  // 0: no limit on overlapping copies.
  int32_t MaxPlayingCount() const { return maxPlayingCount_; }
  void SetMaxPlayingCount(int32_t value);
  TWave* Wave() const { return wave_; }
  void SetWave(TWave* value) { wave_->CopyFrom(value); }

  void Assign(TPersistent* source) override;

  // Set from code only; applied to every buffer before it plays (0: the format's
  // rate, centre, full volume).
  int32_t PlayRate = 0;
  int32_t PanPosition = 0;
  int32_t Attenuation = 0;

  // True while the item may hold buffers on the open device: set by ReadyItem when the
  // list's sound component is open, cleared by ReleaseBuffers.
  bool ItemReady() const { return itemReady_; }
  // The buffer filled with the wave's samples (none until the first ReloadItem);
  // looped sounds play on it, the others on ExtraBuffers, its copies.
  TDirectSoundBuffer* MainBuffer() const { return mainBuffer_; }
  const TList<TDirectSoundBuffer>& ExtraBuffers() const { return extraBuffers_; }

  // Frees the item's buffers and makes it ready when the list's device is open. The
  // device's opening does it for every item of the list.
  void ReadyItem();
  // Frees the main buffer and every copy; the item is not ready afterwards.
  void ReleaseBuffers();
  // Fills the main buffer from the wave now (readying the item first when the device is
  // open), with PlayRate, PanPosition and Attenuation; idle copies follow it, copies
  // still playing finish their old samples. Nothing for an empty wave or without an
  // open device. StartPlayback does it by itself when the wave changed; call it to
  // take the cost of filling before the first play.
  void ReloadItem();
  TDirectSoundBuffer* MainBufferOf();
  TDirectSoundBuffer* DuplicateMain();

 private:
  TWaveCollection* Waves() const;
  void FreeExtraBuffers();
  TDirectSoundBuffer* ChooseBuffer();

  TDirectSoundBuffer* mainBuffer_ = nullptr;
  TList<TDirectSoundBuffer> extraBuffers_;
  bool itemReady_ = false;
  bool looped_ = false;
  int32_t maxPlayingCount_ = 0;
  TWave* wave_;
  uint32_t loadedChanges_ = 0;  // the wave's Changes() when the main buffer was filled
};

// The sounds of a wave list, found by name (FindByName).
class TWaveCollection : public THashCollection {
  VANTIR_CLASS(TWaveCollection)
 public:
  explicit TWaveCollection(TCustomDXWaveList* ownerList);

  TWaveCollectionItem* Items(int index) const {
    return static_cast<TWaveCollectionItem*>(THashCollection::Items(index));
  }
  // The item of that name (letter case aside); EWaveCollectionError when none.
  TWaveCollectionItem* FindByName(const std::string& name) const;

  void ReadyAllItems(TCustomDXSound* sound);
  void ReleaseAllItems();
  void ReloadAllItems();
  bool SoundReady() const { return SoundComponent && SoundComponent->DeviceOpen(); }

  TCustomDXSound* SoundComponent = nullptr;
  TCustomDXWaveList* OwnerList() const { return ownerList_; }

 private:
  TCustomDXWaveList* ownerList_;
};

// A wave list: named sounds, played through a sound component.
class TCustomDXWaveList : public TComponent {
  VANTIR_CLASS(TCustomDXWaveList)
 public:
  explicit TCustomDXWaveList(TComponent* owner);
  ~TCustomDXWaveList() override;

  TCustomDXSound* DXSound() const { return dxSound_; }
  void SetDXSound(TCustomDXSound* value);
  TWaveCollection* Items() const { return items_; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  static void SoundEventHandler(TObject* target, TCustomDXSound* sound, TSoundEvent event);

  TCustomDXSound* dxSound_ = nullptr;
  TWaveCollection* items_;
};

// The wave list with its published properties, as stored forms name it.
class TDXWaveList : public TCustomDXWaveList {
  VANTIR_CLASS(TDXWaveList)
 public:
  using TCustomDXWaveList::TCustomDXWaveList;
};
