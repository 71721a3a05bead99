/*
 * Keeps the named sounds of a wave list in step with the device of the bound sound component, and
 * plays them. The list registers a listener on that component: seOpened readies every item,
 * seClosing releases them, seReload refills them and seDestroying unbinds the list. An item fills
 * a main buffer from its wave in ReloadItem and plays single shots on duplicates of it picked by
 * ChooseBuffer, at most MaxPlayingCount at once; looped sounds restart the main buffer. itemReady_
 * gates the item's buffers: they are made only while it is set, and ReleaseBuffers frees them as
 * it clears it.
 */
#include <vantir/sound/DXWaveList.h>

#include <vantir/components/DXConsts.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/platform/windows/MMSystem.h>

VANTIR_DEFINE_CLASS(TWaveCollectionItem, THashCollectionItem, [](auto& c) {
  c.Property("Looped", &TWaveCollectionItem::Looped, &TWaveCollectionItem::SetLooped);
  // Both are set through SetLooped and SetMaxPlayingCount, so a stored negative count becomes 0,
  // meaning no limit.
  c.Property("MaxPlayingCount", &TWaveCollectionItem::MaxPlayingCount,
             &TWaveCollectionItem::SetMaxPlayingCount);
  c.Property("Wave", &TWaveCollectionItem::Wave);
})
VANTIR_DEFINE_CLASS(TWaveCollection, THashCollection, [](auto&) {})
VANTIR_DEFINE_CLASS(TCustomDXWaveList, TComponent, [](auto&) {})
VANTIR_DEFINE_CLASS(TDXWaveList, TCustomDXWaveList, [](auto& c) {
  c.Property("DXSound", &TCustomDXWaveList::DXSound, &TCustomDXWaveList::SetDXSound);
  c.Property("Items", &TCustomDXWaveList::Items);
})

// ---- TWaveCollectionItem ----

TWaveCollectionItem::TWaveCollectionItem(TCollection* collection)
    : THashCollectionItem(collection), wave_(new TWave()) {}

TWaveCollectionItem::~TWaveCollectionItem() {
  // Buffers go before the wave; deleting each buffer also takes it off its device's BufferList.
  ReleaseBuffers();
  delete wave_;
}

TWaveCollection* TWaveCollectionItem::Waves() const {
  return static_cast<TWaveCollection*>(Collection());
}

void TWaveCollectionItem::FreeExtraBuffers() {
  // Deleting from the end means each Delete drops the last slot without shifting the rest.
  while (extraBuffers_.Count() > 0) {
    delete extraBuffers_.Last();
    extraBuffers_.Delete(extraBuffers_.Count() - 1);
  }
}

void TWaveCollectionItem::ReadyItem() {
  // Releasing first drops any buffers left from an earlier device before the flag is set anew.
  ReleaseBuffers();
  itemReady_ = Waves() && Waves()->SoundReady();
}

void TWaveCollectionItem::ReleaseBuffers() {
  // A second call frees nothing, since the flag is already clear.
  if (!itemReady_) return;
  itemReady_ = false;
  FreeExtraBuffers();
  delete mainBuffer_;
  mainBuffer_ = nullptr;
}

void TWaveCollectionItem::ReloadItem() {
  // An empty wave leaves the buffers as they are, so a buffer of length 0 is never asked for.
  if (wave_->SampleByteCount() == 0) return;
  if (!itemReady_ && Waves() && Waves()->SoundReady()) ReadyItem();
  if (!itemReady_) return;
  // The main buffer object is made once; each LoadFromWave gives it a new interface.
  if (!mainBuffer_) mainBuffer_ = new TDirectSoundBuffer(Waves()->SoundComponent->SoundDevice());
  mainBuffer_->LoadFromWave(*wave_);
  // StartPlayback compares this against the wave's later Changes() to spot edits made after
  // filling.
  loadedChanges_ = wave_->Changes();
  mainBuffer_->SetRate(PlayRate);
  mainBuffer_->SetPanPosition(PanPosition);
  mainBuffer_->SetAttenuation(Attenuation);
  // The copies still share the samples just replaced. A copy that plays keeps them to
  // its end: a reload (asked for, or after another item's loss) must not cut it off.
  // The others become copies of the new main buffer, keeping their places in the list:
  // lost ones would refuse every play and start the recovery again, idle ones would
  // play an older wave.
  for (int i = 0; i < extraBuffers_.Count(); ++i) {
    TDirectSoundBuffer* copy = extraBuffers_[i];
    // BufferInterface is tested first because StatusFlags raises when there is none.
    const bool playsOn = copy->BufferInterface() && (copy->StatusFlags() & DSBSTATUS_BUFFERLOST) == 0 &&
                         copy->IsPlaying();
    if (!playsOn) copy->DuplicateFrom(mainBuffer_);
  }
}

TDirectSoundBuffer* TWaveCollectionItem::MainBufferOf() {
  // Fills the main buffer on first use; the result is null when the item is not ready or its wave
  // is empty.
  if (itemReady_ && !mainBuffer_) ReloadItem();
  return mainBuffer_;
}

TDirectSoundBuffer* TWaveCollectionItem::DuplicateMain() {
  TDirectSoundBuffer* main = MainBufferOf();
  if (!main) return nullptr;
  // The constructor puts the copy on the device's BufferList, and deleting it on failure takes it
  // off again before the error goes on.
  auto* copy = new TDirectSoundBuffer(Waves()->SoundComponent->SoundDevice());
  try {
    copy->DuplicateFrom(main);
  } catch (...) {
    delete copy;
    throw;
  }
  return copy;
}

TDirectSoundBuffer* TWaveCollectionItem::ChooseBuffer() {
  // An idle copy is preferred, in list order, over making a new one.
  for (int i = 0; i < extraBuffers_.Count(); ++i) {
    TDirectSoundBuffer* copy = extraBuffers_[i];
    // A copy whose making failed is tried again before it is played.
    if (!copy->BufferInterface()) copy->DuplicateFrom(MainBufferOf());
    if (copy->BufferInterface() && !copy->IsPlaying()) return copy;
  }
  // Example: with a limit of 2 and both copies busy, the code falls through, returns the first
  // copy and moves it last, so the next play cuts off the other.
  if (maxPlayingCount_ == 0 || extraBuffers_.Count() < maxPlayingCount_) {
    TDirectSoundBuffer* copy = DuplicateMain();
    if (copy) extraBuffers_.Add(copy);
    return copy;
  }
  // Every allowed copy plays: the oldest is cut off and goes to the end.
  TDirectSoundBuffer* oldest = extraBuffers_.First();
  extraBuffers_.Move(0, extraBuffers_.Count() - 1);
  return oldest;
}

void TWaveCollectionItem::StartPlayback(bool Wait) {
  // A wave given or changed while the device is open plays as it is now: an item made
  // after the device opened readies itself, and stale buffers are refilled.
  if (Waves() && Waves()->SoundReady() && (!itemReady_ || (mainBuffer_ && loadedChanges_ != wave_->Changes()))) {
    if (wave_->SampleByteCount() == 0) ReadyItem();  // the old samples go with their buffers
    ReloadItem();
  }
  // Not ready means no open device, and the call plays nothing.
  if (!itemReady_) return;
  if (looped_) {
    TDirectSoundBuffer* main = MainBufferOf();
    if (!main) throw EDirectSoundBufferError(Format(SNotCreated, SDirectSoundBufferInterface));
    // A loop always restarts the single main buffer from 0, so a looped sound never overlaps
    // itself.
    main->StopBuffer();
    main->SetPlayPosition(0);
    main->StartBuffer(true);
    return;
  }
  TDirectSoundBuffer* buffer = ChooseBuffer();
  if (!buffer) return;
  buffer->StopBuffer();
  buffer->SetPlayPosition(0);
  // Set on every play so the item's current PlayRate, PanPosition and Attenuation reach copies
  // made earlier too.
  buffer->SetRate(PlayRate);
  buffer->SetPanPosition(PanPosition);
  buffer->SetAttenuation(Attenuation);
  buffer->StartBuffer(false);
  // Polls every 10 ms, blocking the calling thread until the copy stops.
  if (Wait) {
    while (buffer->IsPlaying()) Sleep(10);
  }
}

void TWaveCollectionItem::StopPlayback() {
  // Stops the main buffer and every copy; nothing happens when the item is not ready.
  if (!itemReady_) return;
  if (!mainBuffer_) throw EDirectSoundBufferError(Format(SNotCreated, SDirectSoundBufferInterface));
  mainBuffer_->StopBuffer();
  for (int i = 0; i < extraBuffers_.Count(); ++i) extraBuffers_[i]->StopBuffer();
}

void TWaveCollectionItem::SetLooped(bool value) {
  if (value == looped_) return;
  // Stopping first ends a loop on the main buffer that would otherwise keep sounding once the flag
  // changes.
  StopPlayback();
  looped_ = value;
}

void TWaveCollectionItem::SetMaxPlayingCount(int32_t value) {
  if (value < 0) value = 0;
  if (value == maxPlayingCount_) return;
  maxPlayingCount_ = value;
  // Every copy is freed; ChooseBuffer makes new ones on demand under the new limit.
  if (itemReady_) FreeExtraBuffers();
}

void TWaveCollectionItem::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TWaveCollectionItem*>(source);
  if (!other) {
    THashCollectionItem::Assign(source);
    return;
  }
  // The buffers are released before the fields change and rebuilt only if the item was ready, so a
  // copied wave reaches the device at once.
  const bool wasReady = itemReady_;
  ReleaseBuffers();
  looped_ = other->looped_;
  SetName(other->Name());
  maxPlayingCount_ = other->maxPlayingCount_;
  PlayRate = other->PlayRate;
  PanPosition = other->PanPosition;
  Attenuation = other->Attenuation;
  wave_->CopyFrom(other->wave_);
  if (wasReady) ReloadItem();
}

// ---- TWaveCollection ----

TWaveCollection::TWaveCollection(TCustomDXWaveList* ownerList)
    : THashCollection(TWaveCollectionItem::StaticClass(), ownerList), ownerList_(ownerList) {}

TWaveCollectionItem* TWaveCollection::FindByName(const std::string& name) const {
  const int index = IndexOfName(name);
  // IndexOfName gives a negative index for a missing name, turned into an exception instead of a
  // null result.
  if (index < 0) throw EWaveCollectionError(Format(SWaveNotFound, name));
  return Items(index);
}

void TWaveCollection::ReadyAllItems(TCustomDXSound* sound) {
  // SoundComponent is set only after releasing, because ReadyItem checks SoundReady through it.
  ReleaseAllItems();
  SoundComponent = sound;
  for (int i = 0; i < Count(); ++i) Items(i)->ReadyItem();
}

void TWaveCollection::ReleaseAllItems() {
  for (int i = 0; i < Count(); ++i) Items(i)->ReleaseBuffers();
  // Clearing it makes SoundReady false, so later plays find no device and do nothing.
  SoundComponent = nullptr;
}

void TWaveCollection::ReloadAllItems() {
  for (int i = 0; i < Count(); ++i) Items(i)->ReloadItem();
}

// ---- TCustomDXWaveList ----

TCustomDXWaveList::TCustomDXWaveList(TComponent* owner)
    : TComponent(owner), items_(new TWaveCollection(this)) {}

TCustomDXWaveList::~TCustomDXWaveList() {
  // Unbinding removes the listener, so the component no longer calls into this list once it is
  // freed.
  SetDXSound(nullptr);
  delete items_;
}

void TCustomDXWaveList::SetDXSound(TCustomDXSound* value) {
  if (dxSound_) {
    // The old component is left before the new one is joined; setting the same component again
    // removes and re-adds the same pair.
    dxSound_->RemoveListener(&SoundEventHandler, this);
    RemoveFreeNotification(dxSound_);
  }
  dxSound_ = value;
  if (dxSound_) {
    FreeNotification(dxSound_);
    dxSound_->AddListener(&SoundEventHandler, this);
  }
}

void TCustomDXWaveList::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // A component freed without sending seDestroying is unbound here as well.
  if (operation == opRemove && component == dxSound_) SetDXSound(nullptr);
}

void TCustomDXWaveList::SoundEventHandler(TObject* target, TCustomDXSound* sound,
                                          TSoundEvent event) {
  // target is the list that registered itself in SetDXSound, so the cast holds.
  auto* list = static_cast<TCustomDXWaveList*>(target);
  switch (event) {
    case seDestroying: list->SetDXSound(nullptr); break;
    case seOpened: list->items_->ReadyAllItems(sound); break;
    case seClosing: list->items_->ReleaseAllItems(); break;
    case seReload: list->items_->ReloadAllItems(); break;
    // Items are readied only once the device is open (seOpened), so opening needs nothing.
    case seOpening: break;
  }
}
