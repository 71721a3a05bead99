// The sound component and the wave list over the headless host: opening and closing,
// listeners, copies that overlap, looping, lost buffers, failures and what is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "SoundFixture.h"
#include <vantir/components/DXClass.h>
#include <vantir/components/DXConsts.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/StoredForms.h>
#include <vantir/platform/base/Library.h>

namespace {

// Skips the game file's 44-byte header (RIFF 12, format chunk 24, data chunk header 8) and takes
// the rest as interleaved 16-bit values: 48000 bytes of 48000 Hz stereo give 24000 values, 12000
// frames, a quarter of a second.
std::vector<int16_t> SoundSamples() {
  const std::vector<uint8_t> file = GameSoundFile();
  std::vector<int16_t> samples((file.size() - 44) / 2);
  std::memcpy(samples.data(), file.data() + 44, samples.size() * 2);
  return samples;
}

TEST_F(SoundTest, OpeningReadiesAndFillsTheItems) {
  std::vector<std::string> log;
  sound->OnInitializing = [&](TObject*) { log.push_back("OnInitializing"); };
  sound->OnInitialize = [&](TObject*) { log.push_back("OnInitialize"); };
  sound->OnRestore = [&](TObject*) { log.push_back("OnRestore"); };
  sound->OnFinalize = [&](TObject*) { log.push_back("OnFinalize"); };
  // Opening calls the three handlers in this order; OnFinalize waits for the close.
  Open();
  EXPECT_EQ(log, (std::vector<std::string>{"OnInitializing", "OnInitialize", "OnRestore"}));
  ASSERT_TRUE(item->ItemReady());
  ASSERT_NE(item->MainBuffer(), nullptr);
  // The main buffer is sized to the wave's 48000 sample bytes, and its format is a plain
  // WAVEFORMATEX with no extra bytes.
  EXPECT_EQ(item->MainBuffer()->Caps.dwBufferBytes, 48000u);
  EXPECT_EQ(item->MainBuffer()->BufferFormatSize(), static_cast<int32_t>(sizeof(WAVEFORMATEX)));
  EXPECT_NE(sound->PrimaryBuffer()->BufferInterface(), nullptr);
  EXPECT_EQ(sound->OwnerForm(), form);
  sound->CloseDevice();
  EXPECT_EQ(log.back(), "OnFinalize");
  EXPECT_FALSE(item->ItemReady());
  EXPECT_EQ(item->MainBuffer(), nullptr);
  // Closing releases every buffer the items held, copies included, so the device keeps none.
  EXPECT_EQ(DSoundBufferCount(), 0);
}

TEST_F(SoundTest, PlayingSoundsTheWaveAndOverlapsMix) {
  Open();
  const std::vector<int16_t> snd = SoundSamples();
  item->StartPlayback(false);
  const std::vector<int16_t> first = host.RenderAudio(6000);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), snd.begin())) << "heard as it is stored";
  item->StartPlayback(false);  // a second copy starts 6000 frames later
  const std::vector<int16_t> rest = host.RenderAudio(12000);
  // Values are interleaved, two per frame. The first copy is 6000 frames in, so it is at value
  // 12000 while the second starts at value 0; a copy past the 24000 stored values adds silence,
  // and the mix is clamped to the 16-bit range.
  for (size_t i = 0; i < rest.size(); ++i) {
    const int a = 12000 + i < snd.size() ? snd[12000 + i] : 0;
    const int b = i < snd.size() ? snd[i] : 0;
    ASSERT_EQ(rest[i], std::clamp(a + b, -32768, 32767)) << i;
  }
  // The second copy plays the whole sound within these 12000 frames, and the sound reaches 29359,
  // the peak the other tests check.
  EXPECT_GE(*std::max_element(rest.begin(), rest.end()), 29359);
}

TEST_F(SoundTest, CopiesGrowToWhatOverlapsAndAreReused) {
  Open();
  // With no ended copy to take, each play adds one, so three plays at once leave three copies.
  for (int i = 0; i < 3; ++i) item->StartPlayback(false);
  ASSERT_EQ(item->ExtraBuffers().Count(), 3);
  TDirectSoundBuffer* first = item->ExtraBuffers()[0];
  host.Advance(300);  // all three have ended
  // The first ended copy is taken again rather than a fourth made, and the later ones stay idle.
  item->StartPlayback(false);
  EXPECT_EQ(item->ExtraBuffers().Count(), 3);
  EXPECT_TRUE(first->IsPlaying());
  EXPECT_FALSE(item->ExtraBuffers()[1]->IsPlaying());
  EXPECT_FALSE(item->MainBuffer()->IsPlaying()) << "the main buffer only holds the samples";
}

TEST_F(SoundTest, ALimitCutsOffTheOldestCopy) {
  Open();
  item->SetMaxPlayingCount(2);
  item->StartPlayback(false);
  host.Advance(100);
  item->StartPlayback(false);
  TDirectSoundBuffer* oldest = item->ExtraBuffers()[0];
  TDirectSoundBuffer* newer = item->ExtraBuffers()[1];
  host.Advance(100);
  item->StartPlayback(false);
  // At the limit the oldest copy is stopped, started again from the beginning and moved to the
  // end, so the list stays ordered by when each copy last started.
  ASSERT_EQ(item->ExtraBuffers().Count(), 2);
  EXPECT_EQ(item->ExtraBuffers()[0], newer);
  EXPECT_EQ(item->ExtraBuffers()[1], oldest);
  host.Advance(200);  // restarted: it plays on after the newer one has ended
  // The sound lasts 250 ticks: the newer copy started at 100 ended at 350, while the restarted
  // one, started at 200, runs until 450, past the 400 reached here.
  EXPECT_TRUE(oldest->IsPlaying());
  EXPECT_FALSE(newer->IsPlaying());

  item->SetMaxPlayingCount(-3);  // counts as 0: the copies go
  EXPECT_EQ(item->MaxPlayingCount(), 0);
  EXPECT_EQ(item->ExtraBuffers().Count(), 0);
  item->StartPlayback(false);
  // A limit of 0 does not block play: a copy is made again.
  EXPECT_EQ(item->ExtraBuffers().Count(), 1);
}

TEST_F(SoundTest, LoopedSoundsPlayOnTheMainBufferFromTheStart) {
  Open();
  item->SetLooped(true);
  item->StartPlayback(false);
  TDirectSoundBuffer* main = item->MainBuffer();
  // A looped sound plays on the main buffer itself, with the looping flag, rather than on a copy.
  EXPECT_EQ(main->StatusFlags(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  host.RenderAudio(20000);  // past its end: it wraps
  DWORD play = 0;
  main->BufferInterface()->GetCurrentPosition(&play, nullptr);
  // 20000 frames over a 12000-frame buffer wrap to frame 8000; at 4 bytes a frame (two 16-bit
  // channels) the play cursor is at byte 32000.
  EXPECT_EQ(play, (20000 % 12000) * 4u);
  item->StartPlayback(false);
  main->BufferInterface()->GetCurrentPosition(&play, nullptr);
  // Playing a looped sound again rewinds the main buffer instead of adding a copy.
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(item->ExtraBuffers().Count(), 0);
  item->SetLooped(false);
  // Turning looping off stops the main buffer.
  EXPECT_FALSE(main->IsPlaying());
}

TEST_F(SoundTest, WaitingReturnsWhenTheSoundHasEnded) {
  Open();
  const uint32_t before = host.TickCount();
  item->StartPlayback(true);
  // Waiting returns after the 250 ticks that 12000 frames take at 48000 a second, with up to 20
  // ticks of slack.
  EXPECT_GE(host.TickCount() - before, 250u);
  EXPECT_LE(host.TickCount() - before, 270u);
  // The wait was on the copy that played, and that copy has ended.
  EXPECT_FALSE(item->ExtraBuffers()[0]->IsPlaying());
}

TEST_F(SoundTest, BindingFollowsTheSoundComponent) {
  Open();
  auto* late = new TDXWaveList(form);
  auto* other = static_cast<TWaveCollectionItem*>(late->Items()->Add());
  other->Wave()->CopyFrom(item->Wave());
  // Binding the sound component readies the items of a list made after the device opened.
  late->SetDXSound(sound);
  EXPECT_TRUE(other->ItemReady());
  EXPECT_NE(other->MainBuffer(), nullptr);
  late->SetDXSound(nullptr);
  // Unbinding releases the items' buffers.
  EXPECT_FALSE(other->ItemReady());
  late->SetDXSound(sound);
  delete sound;  // the lists let go of it
  sound = nullptr;
  // Freeing the sound component clears it from every list bound to it and releases their buffers.
  EXPECT_EQ(late->DXSound(), nullptr);
  EXPECT_EQ(list->DXSound(), nullptr);
  EXPECT_FALSE(other->ItemReady());
  EXPECT_EQ(DSoundBufferCount(), 0);
}

TEST_F(SoundTest, WithoutADeviceTheGameRunsSilent) {
  host.SetAudio(false);
  sound->Loaded();  // the failure to open is swallowed
  EXPECT_FALSE(sound->DeviceOpen());
  TWaveCollectionItem* found = list->Items()->FindByName("SND");
  // Names are found whatever their case: "SND" finds "snd".
  EXPECT_EQ(found, item);
  found->StartPlayback(false);
  found->StartPlayback(true);
  // Neither a plain play nor a waiting one does anything without a device, and no buffer is made.
  EXPECT_EQ(DSoundBufferCount(), 0);
  try {
    // Called directly, opening raises the error that Loaded swallowed.
    sound->OpenDevice();
    ADD_FAILURE();
  } catch (const EDirectSoundError& e) {
    EXPECT_EQ(std::string(e.what()), "DirectSound を初期化できません");
  }
  try {
    list->Items()->FindByName("bang");
    ADD_FAILURE();
  } catch (const EWaveCollectionError& e) {
    EXPECT_EQ(std::string(e.what()), "Wave 'bang' が見つかりません");
  }
}

TEST_F(SoundTest, AMissingLibraryOrFormIsNoSilentMatter) {
  ReleaseLoadedLibraries();
  WithdrawModule("DSound.dll");
  try {
    // A missing library is not the device's failure, so Loaded passes it on instead of swallowing
    // it; the EDirectSoundError handler comes first so that only another class reaches the general
    // one.
    sound->Loaded();
    ADD_FAILURE();
  } catch (const EDirectSoundError&) {
    ADD_FAILURE() << "not the device's error";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "DSound.dll を読み込めません");
  }
  ReleaseLoadedLibraries();
  // With the library back, a component with no owner form fails because it finds no form.
  RegisterDirectSoundModule();
  TDXSound loose(nullptr);
  try {
    loose.OpenDevice();
    ADD_FAILURE();
  } catch (const EDXSoundError& e) {
    EXPECT_EQ(std::string(e.what()), SFormNotFound);
  }
}

TEST_F(SoundTest, BuffersWithoutInterfacesAndBadFormatsFail) {
  Open();
  // An item without samples: no main buffer, a plain play does nothing, a loop fails.
  auto* silent = static_cast<TWaveCollectionItem*>(list->Items()->Add());
  // Readied with no samples, the item gets no main buffer, and a plain play returns quietly.
  silent->ReadyItem();
  silent->StartPlayback(false);
  EXPECT_EQ(silent->MainBuffer(), nullptr);
  silent->SetLooped(false);
  try {
    // Looping needs the main buffer, so turning it on with none raises the buffer error; turning
    // it off did not.
    silent->SetLooped(true);
    ADD_FAILURE();
  } catch (const EDirectSoundBufferError& e) {
    EXPECT_EQ(std::string(e.what()), "IDirectSoundBuffer は作成されていません");
  }
  // A format the device refuses.
  auto* bad = static_cast<TWaveCollectionItem*>(list->Items()->Add());
  // A two-byte format record the device does not accept: reloading reports that the buffer could
  // not be made.
  ReadInto(*bad->Wave(), TRiffBuilder().Header().Chunk("fmt ", {3, 0}).Chunk("data", {1, 2, 3, 4}).bytes);
  try {
    bad->ReloadItem();
    ADD_FAILURE();
  } catch (const EDirectSoundBufferError& e) {
    EXPECT_EQ(std::string(e.what()), "サウンドバッファ を作成できません");
  }
  // A buffer never given an interface: reading its status raises, while locking a region just
  // answers false.
  TDirectSoundBuffer empty(sound->SoundDevice());
  EXPECT_THROW(empty.StatusFlags(), EDirectSoundBufferError);
  EXPECT_FALSE(empty.LockRegion(0, 4));
}

TEST_F(SoundTest, ALostBufferReloadsEveryItemAndRestoresOnce) {
  Open();
  item->StartPlayback(false);
  int restores = 0;
  sound->OnRestore = [&](TObject*) { ++restores; };
  // A stale buffer that is lost too: a call on it during the refill fails the same way.
  auto* stale = new TDirectSoundBuffer(sound->SoundDevice());
  stale->DuplicateFrom(item->MainBuffer());
  // The listener is a lambda without captures, so it reaches the stale buffer through a static.
  static TDirectSoundBuffer* staleBuffer;
  staleBuffer = stale;
  sound->AddListener(
      [](TObject*, TCustomDXSound*, TSoundEvent event) {
        if (event == seReload) staleBuffer->StartBuffer(false);
      },
      nullptr);
  // Counted only from here, so the loss below accounts for every restore.
  restores = 0;
  // After every buffer is lost, the reload that follows calls the listener, whose play on the
  // stale buffer fails as lost too; OnRestore still runs only once.
  DSoundLoseAllBuffers();
  item->StartPlayback(false);  // the copy's play finds it lost
  EXPECT_EQ(restores, 1);
  EXPECT_EQ(stale->LastResult(), DSERR_BUFFERLOST);
  // The device has left its restoring state once the refill is done.
  EXPECT_FALSE(sound->SoundDevice()->InLostRestore);
  // Everything the item holds is sound again.
  host.RenderAudio(12000);
  item->StartPlayback(false);
  EXPECT_EQ(item->ExtraBuffers()[0]->LastResult(), DS_OK);
  EXPECT_TRUE(item->ExtraBuffers()[0]->IsPlaying());
  // Frame 8033's first channel is expected to hold the sound's 29359 peak, so the refilled copy
  // plays the stored samples.
  EXPECT_EQ(host.RenderAudio(10000)[2 * 8033], 29359);
  // Playing the refilled copies causes no second restore.
  EXPECT_EQ(restores, 1);
}

TEST_F(SoundTest, AReloadLetsPlayingCopiesPlayOn) {
  Open();
  item->StartPlayback(false);
  item->StartPlayback(false);
  host.Advance(300);  // both have ended
  // Both copies ended, so this play takes the first one again and leaves the second idle.
  item->StartPlayback(false);
  TDirectSoundBuffer* playing = item->ExtraBuffers()[0];
  TDirectSoundBuffer* idle = item->ExtraBuffers()[1];
  IDirectSoundBuffer* idleBefore = idle->BufferInterface();
  host.RenderAudio(3000);
  // After 3000 frames the reload refills the items while the playing copy runs on.
  sound->ReloadBuffers();
  EXPECT_TRUE(playing->IsPlaying()) << "cut off by the reload";
  EXPECT_NE(idle->BufferInterface(), idleBefore) << "an idle copy shares the new samples";
  const std::vector<int16_t> snd = SoundSamples();
  const std::vector<int16_t> heard = host.RenderAudio(3000);
  // 3000 frames in is value 6000, where the playing copy picks up after the reload.
  EXPECT_TRUE(std::equal(heard.begin(), heard.end(), snd.begin() + 6000)) << "heard on from where it was";
}

TEST_F(SoundTest, AFailedCopyIsLeftWithoutAnInterfaceAndMadeAgainWhenPlayed) {
  Open();
  item->StartPlayback(false);
  TDirectSoundBuffer* copy = item->ExtraBuffers()[0];
  ASSERT_NE(copy->BufferInterface(), nullptr);
  // Duplicating the device's primary buffer fails, and the copy is left without an interface
  // rather than keeping its old one.
  copy->DuplicateFrom(sound->PrimaryBuffer());  // the device copies no primary buffer
  EXPECT_NE(sound->SoundDevice()->LastResult(), DS_OK);
  EXPECT_EQ(copy->BufferInterface(), nullptr);
  host.Advance(300);
  // Played again, the same copy object gets a new interface, so no copy is added.
  item->StartPlayback(false);
  EXPECT_EQ(item->ExtraBuffers().Count(), 1);
  EXPECT_TRUE(copy->IsPlaying());
}

TEST_F(SoundTest, OptionsWhileOpenChangeFocusButNotExclusiveUse) {
  sound->SetOptions(TDXSoundOptions{soExclusive});
  Open();
  // Exclusive use stays as it was when opened; sticky focus reaches the device at once.
  sound->SetOptions(TDXSoundOptions{soStickyFocus});
  EXPECT_TRUE(sound->ActiveOptions().Contains(soExclusive));
  EXPECT_TRUE(sound->SoundDevice()->UseStickyFocus);
  auto* later = static_cast<TWaveCollectionItem*>(list->Items()->Add());
  later->Wave()->CopyFrom(item->Wave());
  later->ReloadItem();
  EXPECT_TRUE(later->MainBuffer()->Caps.dwFlags & DSBCAPS_STICKYFOCUS);
  // Buffers made before the change keep their flags; only later ones get sticky focus.
  EXPECT_FALSE(item->MainBuffer()->Caps.dwFlags & DSBCAPS_STICKYFOCUS);
  sound->CloseDevice();
  // Closing drops exclusive use from the active options.
  EXPECT_FALSE(sound->ActiveOptions().Contains(soExclusive));
}

TEST_F(SoundTest, AssigningAnItemCopiesItAndRefillsWhenReady) {
  Open();
  auto* copy = static_cast<TWaveCollectionItem*>(list->Items()->Add());
  // The copy is readied first, so assigning refills its main buffer from the new wave.
  copy->ReadyItem();
  item->SetMaxPlayingCount(4);
  copy->Assign(item);
  EXPECT_EQ(copy->Name(), "snd");
  EXPECT_EQ(copy->MaxPlayingCount(), 4);
  ASSERT_NE(copy->MainBuffer(), nullptr);
  EXPECT_EQ(copy->MainBuffer()->Caps.dwBufferBytes, 48000u);
}

// Largest absolute value; widening each value to int first lets -32768 give 32768.
int Loudest(const std::vector<int16_t>& samples) {
  int loudest = 0;
  for (int16_t v : samples) loudest = std::max(loudest, std::abs(int{v}));
  return loudest;
}

// What a program does in FormCreate when the device opened with the form: an item
// added and given its wave then, and a wave changed after it was played, play as they
// are now, without a ReloadItem of the program's.
TEST_F(SoundTest, WavesGivenWhileTheDeviceIsOpenPlayAsGiven) {
  Open();
  auto* shot = static_cast<TWaveCollectionItem*>(list->Items()->Add());
  shot->SetName("shot");
  TWave wave;
  ReadInto(wave, GameSoundFile());
  shot->SetWave(&wave);
  shot->StartPlayback(false);
  // An item added and given a wave while the device is open is heard without a reload of its own.
  EXPECT_EQ(Loudest(host.RenderAudio(12000)), 29359) << "an item added while open";

  item->StartPlayback(false);
  EXPECT_EQ(Loudest(host.RenderAudio(12000)), 29359);
  int16_t* samples = reinterpret_cast<int16_t*>(item->Wave()->SampleBytes());
  // The samples are halved in place, after the item had already been played.
  for (int32_t i = 0; i < item->Wave()->SampleByteCount() / 2; ++i) samples[i] = static_cast<int16_t>(samples[i] / 2);
  item->StartPlayback(false);
  // Integer halving of the 29359 peak gives 14679, heard on the next play without a reload.
  EXPECT_EQ(Loudest(host.RenderAudio(12000)), 29359 / 2) << "a wave changed after it played";

  item->Wave()->ClearWave();
  item->StartPlayback(false);
  // Clearing the wave makes the next play silent.
  EXPECT_EQ(Loudest(host.RenderAudio(12000)), 0) << "an emptied wave plays nothing";
}

// The game's stored arrangement, read and written back.
class TSoundForm : public TForm {
  VANTIR_CLASS(TSoundForm)
 public:
  using TForm::TForm;
  // Filled from the stored text through the field names given in the class definition below.
  TDXWaveList* DXWaveList = nullptr;
  TDXSound* DXSound = nullptr;
};

}  // namespace

// The stored text's object names match these field names, so reading the form fills the two
// pointers.
VANTIR_DEFINE_CLASS(TSoundForm, TForm, [](auto& c) {
  c.Field("DXWaveList", &TSoundForm::DXWaveList);
  c.Field("DXSound", &TSoundForm::DXSound);
})

namespace {

// Two upper-case hex digits per byte, high half first, the form the stored text below uses for the
// wave between braces.
std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

TEST(SoundStored, TheGameFormLoadsOpensAndWritesBack) {
  THeadlessHost host;
  SetHost(&host);
  const std::string text = "object SoundForm: TSoundForm\n"
                           "  object DXWaveList: TDXWaveList\n"
                           "    DXSound = DXSound\n"
                           "    Items = <\n"
                           "      item\n"
                           "        Name = 'snd'\n"
                           "        Looped = False\n"
                           "        MaxPlayingCount = 0\n"
                           "        Wave.WAVE = {" + Hex(GameSoundFile()) + "}\n"
                           "      end>\n"
                           "  end\n"
                           "  object DXSound: TDXSound\n"
                           "    AutoInitialize = True\n"
                           "    Options = []\n"
                           "  end\n"
                           "end\n";
  auto* form = new TSoundForm(nullptr);
  // AutoInitialize = True opens the device as the form loads, and the wave is read from its hex.
  ReadComponentText(form, text);
  ASSERT_NE(form->DXSound, nullptr);
  EXPECT_TRUE(form->DXSound->DeviceOpen());
  TWaveCollectionItem* snd = form->DXWaveList->Items()->FindByName("snd");
  // 48000 sample bytes: the hex holds the whole game file.
  EXPECT_EQ(snd->Wave()->SampleByteCount(), 48000);
  EXPECT_NE(snd->MainBuffer(), nullptr);
  const std::string written = WriteComponentText(form);
  EXPECT_NE(written.find("Wave.WAVE = {"), std::string::npos);
  // The first 64 hex digits (32 bytes) are enough to show the wave is written back as it was read.
  EXPECT_NE(written.find(Hex(GameSoundFile()).substr(0, 64)), std::string::npos);
  EXPECT_NE(written.find("DXSound = DXSound"), std::string::npos);
  FreeComponent(form);
  // Freeing the form releases every buffer the device made.
  EXPECT_EQ(DSoundBufferCount(), 0);
  SetHost(nullptr);
}

}  // namespace
