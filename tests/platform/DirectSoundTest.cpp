// The software DirectSound over the headless host's output: buffers, duplicates, the
// lock across the wrap, playing, cursors, controls, lost buffers and the mix itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <vantir/platform/DirectX.h>
#include <vantir/platform/base/Library.h>
#include <vantir/platform/headless/HeadlessHost.h>

namespace {

// Derives the block align as channels × bits / 8 and the byte rate from it: Pcm(44100, 2, 16)
// gives 4 bytes per frame and 176400 bytes per second.
WAVEFORMATEX Pcm(int rate, int channels, int bits) {
  WAVEFORMATEX f;
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(channels);
  f.nSamplesPerSec = static_cast<DWORD>(rate);
  f.wBitsPerSample = static_cast<WORD>(bits);
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  return f;
}

// Every test starts with a 48 kHz stereo output on the headless host and one device opened over
// it; TearDown then demands that every buffer was released and that the output closed, so a test
// that leaks a buffer fails there.
class DirectSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host goes in before the device is created, since creation fails when the host's output
    // is disabled.
    SetHost(&host);
    host.SetAudio(true, 48000, 2);
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  }
  void TearDown() override {
    // Releasing the device first lets the next two checks see the buffer count at zero and the
    // output closed; tests that release ds themselves either clear it or replace it, so it is not
    // released twice.
    if (ds) ds->Release();
    EXPECT_EQ(DSoundBufferCount(), 0);
    EXPECT_FALSE(host.AudioOpen());
    SetHost(nullptr);
  }

  // A secondary buffer with every control, filled with samples.
  IDirectSoundBuffer* Make(const WAVEFORMATEX& format, const std::vector<uint8_t>& bytes) {
    // DSBCAPS_CTRLDEFAULT is what lets tests call SetVolume, SetPan and SetFrequency; the caller
    // owns the returned buffer and must release it or TearDown's count check fails.
    DSBUFFERDESC desc;
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_CTRLDEFAULT;
    desc.dwBufferBytes = static_cast<DWORD>(bytes.size());
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    Fill(b, 0, bytes);
    return b;
  }
  static void Fill(IDirectSoundBuffer* b, DWORD offset, const std::vector<uint8_t>& bytes) {
    void* p1;
    void* p2;
    DWORD n1, n2;
    // A lock may come back in two parts when it crosses the end of the buffer: the first n1 bytes
    // go to p1 and the rest, starting at bytes + n1, to p2.
    ASSERT_EQ(b->Lock(offset, static_cast<DWORD>(bytes.size()), &p1, &n1, &p2, &n2, 0), DS_OK);
    std::memcpy(p1, bytes.data(), n1);
    if (p2) std::memcpy(p2, bytes.data() + n1, n2);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  }
  static std::vector<uint8_t> Mono16(const std::vector<int16_t>& samples) {
    // Copies the samples in host byte order, two bytes each; the same helper serves for
    // interleaved stereo, where pairs of values become left and right.
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
  }
  static DWORD Status(IDirectSoundBuffer* b) {
    // Starts at 0 so a failed GetStatus reads as stopped.
    DWORD s = 0;
    EXPECT_EQ(b->GetStatus(&s), DS_OK);
    return s;
  }

  THeadlessHost host;
  IDirectSound* ds = nullptr;
};

TEST_F(DirectSoundTest, ModuleAndDeviceOpenOnlyWithAnOutput) {
  // The loader hands out the built-in module for this name, and its export is the very function
  // the tests link against.
  HMODULE module = LoadLibraryA("dsound.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetProcAddress(module, "DirectSoundCreate"), ToFarProc(&DirectSoundCreate));
  FreeLibrary(module);

  IDirectSound* second = nullptr;
  // Only the default device exists: any other GUID fails and leaves the out pointer null.
  GUID other{1, 2, 3, {}};
  EXPECT_EQ(DirectSoundCreate(&other, &second, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(second, nullptr);

  // Cleared so TearDown does not release it a second time.
  ds->Release();
  ds = nullptr;
  EXPECT_FALSE(host.AudioOpen());  // the last device closes the output
  // With the host's output disabled, even the default device cannot be created.
  host.SetAudio(false);
  EXPECT_EQ(DirectSoundCreate(nullptr, &second, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(second, nullptr);
}

TEST_F(DirectSoundTest, BufferCreationChecksItsDescription) {
  const WAVEFORMATEX good = Pcm(22050, 1, 8);
  WAVEFORMATEX float32 = Pcm(22050, 1, 32);
  float32.wFormatTag = 3;
  WAVEFORMATEX misaligned = Pcm(22050, 2, 16);
  misaligned.nBlockAlign = 2;
  const WAVEFORMATEX tooFast = Pcm(400000, 1, 16);
  // The size 20 is accepted while 16 is refused; a non-PCM tag, a block align of 2 for 16-bit
  // stereo (4 expected) and a 400 kHz rate are bad formats; a primary buffer must come with zero
  // bytes and no format.
  struct Case {
    DWORD size, flags, bytes;
    const WAVEFORMATEX* format;
    HRESULT expected;
  } cases[] = {
      {sizeof(DSBUFFERDESC), 0, 1000, &good, DS_OK},
      {20, DSBCAPS_CTRLDEFAULT, 1000, &good, DS_OK},
      {16, 0, 1000, &good, DSERR_INVALIDPARAM},
      {sizeof(DSBUFFERDESC), 0, 1000, nullptr, DSERR_INVALIDPARAM},
      {sizeof(DSBUFFERDESC), 0, 2, &good, DSERR_INVALIDPARAM},
      {sizeof(DSBUFFERDESC), 0, 1000, &float32, DSERR_BADFORMAT},
      {sizeof(DSBUFFERDESC), 0, 1000, &misaligned, DSERR_BADFORMAT},
      {sizeof(DSBUFFERDESC), 0, 1000, &tooFast, DSERR_BADFORMAT},
      {sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, nullptr, DS_OK},
      {sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 1000, nullptr, DSERR_INVALIDPARAM},
  };
  for (const Case& c : cases) {
    DSBUFFERDESC desc;
    desc.dwSize = c.size;
    desc.dwFlags = c.flags;
    desc.dwBufferBytes = c.bytes;
    desc.lpwfxFormat = c.format;
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), c.expected) << c.size << " " << c.bytes;
    // A buffer comes back exactly when creation succeeds; on failure the out pointer stays null.
    EXPECT_EQ(b != nullptr, c.expected == DS_OK);
    if (b) b->Release();
  }
}

TEST_F(DirectSoundTest, CapsAndFormatDescribeTheBuffer) {
  WAVEFORMATEX f = Pcm(44100, 2, 16);
  f.cbSize = 0x7777;  // not part of a PCM record
  IDirectSoundBuffer* b = Make(f, std::vector<uint8_t>(4000));
  DSBCAPS caps;
  caps.dwSize = sizeof caps;
  ASSERT_EQ(b->GetCaps(&caps), DS_OK);
  EXPECT_EQ(caps.dwBufferBytes, 4000u);
  EXPECT_EQ(caps.dwFlags & DSBCAPS_CTRLDEFAULT, DSBCAPS_CTRLDEFAULT);
  DWORD size = 0;
  // A null format asks only for the size, which is that of a plain WAVEFORMATEX.
  ASSERT_EQ(b->GetFormat(nullptr, 0, &size), DS_OK);
  ASSERT_EQ(size, sizeof(WAVEFORMATEX));
  WAVEFORMATEX back;
  ASSERT_EQ(b->GetFormat(&back, size, nullptr), DS_OK);
  EXPECT_EQ(back.nSamplesPerSec, 44100u);
  EXPECT_EQ(back.nBlockAlign, 4);
  // GetFormat reports no extra bytes whatever cbSize the caller put in.
  EXPECT_EQ(back.cbSize, 0);
  b->Release();
}

TEST_F(DirectSoundTest, LockCoversTheLengthInTwoRegionsAcrossTheWrap) {
  IDirectSoundBuffer* b = Make(Pcm(8000, 1, 8), std::vector<uint8_t>(100, 0x80));
  void* p1;
  void* p2;
  DWORD n1, n2;
  // With 100 bytes, 30 from offset 90 splits into the 10 bytes up to the end and 20 more from the
  // start; p2 is the start of the buffer, so p1 lies 90 bytes past it.
  ASSERT_EQ(b->Lock(90, 30, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 10u);
  EXPECT_EQ(n2, 20u);
  EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 90);
  EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  // DSBLOCK_ENTIREBUFFER ignores the given length of 0 and hands out all 100 bytes in one part.
  ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(n1, 100u);
  EXPECT_EQ(p2, nullptr);
  EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  EXPECT_EQ(b->Unlock(p1, n1, nullptr, 0), DSERR_INVALIDCALL);  // nothing locked
  // Offset 100 is one past the last byte and 101 bytes exceed the buffer, so both are refused.
  EXPECT_EQ(b->Lock(100, 1, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 101, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  b->Release();
}

TEST_F(DirectSoundTest, OnceStopsAtTheEndAndRewindsLoopingWraps) {
  // 480 frames at the output's own rate: 10 ms.
  IDirectSoundBuffer* b = Make(Pcm(48000, 1, 16), Mono16(std::vector<int16_t>(480, 1000)));
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
  // The source rate equals the output's, so 300 output frames consume 300 source frames; the
  // cursor counts bytes, 300 × 2 = 600.
  auto mix = host.RenderAudio(300);
  DWORD play = 0, write = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 600u);
  // Only 180 frames remain (480 − 300); the output is interleaved stereo, so mix[2 * i] is the
  // left sample of frame i and frame 179 is the last with sound.
  mix = host.RenderAudio(300);
  EXPECT_EQ(mix[2 * 179], 1000);
  EXPECT_EQ(mix[2 * 180], 0);  // ended after 480 frames
  EXPECT_EQ(Status(b), 0u);
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  // A buffer that reaches its end stops and its play cursor goes back to 0.
  EXPECT_EQ(play, 0u);

  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(Status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  // 1000 frames wrap the 480-frame buffer twice with no gap.
  mix = host.RenderAudio(1000);
  EXPECT_TRUE(std::all_of(mix.begin(), mix.end(), [](int16_t s) { return s == 1000; }));
  ASSERT_EQ(b->Stop(), DS_OK);
  // Looping 1000 frames ends at frame 1000 − 2 × 480 = 40, which is 80 bytes.
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 2u * (1000 % 480));  // stopping keeps the position
  // A stopped buffer adds nothing: 10 frames of stereo silence are 20 zeros.
  EXPECT_EQ(host.RenderAudio(10), std::vector<int16_t>(20, 0));
  b->Release();
}

TEST_F(DirectSoundTest, StatusFollowsTheVirtualClock) {
  // 48000 bytes of 16-bit stereo at 48 kHz are 12000 frames.
  IDirectSoundBuffer* b = Make(Pcm(48000, 2, 16), std::vector<uint8_t>(48000 * 4 / 4));  // 250 ms
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  // Only the host's clock moves here, with nothing rendered, yet the end is still detected: 200 is
  // inside the buffer's length and 260 past it.
  host.Advance(200);
  EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
  host.Advance(60);
  EXPECT_EQ(Status(b), 0u);
  b->Release();
}

TEST_F(DirectSoundTest, DuplicatesShareSamplesButNotTheirState) {
  IDirectSoundBuffer* main = Make(Pcm(48000, 1, 16), Mono16(std::vector<int16_t>(100, 500)));
  // Volume is in hundredths of a decibel.
  ASSERT_EQ(main->SetVolume(-600), DS_OK);
  IDirectSoundBuffer* copy = nullptr;
  // The duplicate starts with the original's volume, but changing it afterwards touches only the
  // copy.
  ASSERT_EQ(ds->DuplicateSoundBuffer(main, &copy), DS_OK);
  LONG volume = 0;
  ASSERT_EQ(copy->GetVolume(&volume), DS_OK);
  EXPECT_EQ(volume, -600);
  ASSERT_EQ(copy->SetVolume(0), DS_OK);
  Fill(main, 0, Mono16(std::vector<int16_t>(100, 2000)));  // the copy hears it too
  ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
  // Playing the copy leaves the original stopped.
  EXPECT_EQ(Status(main), 0u);
  auto mix = host.RenderAudio(1);
  // At volume 0 the copy plays the original's new samples unchanged.
  EXPECT_EQ(mix[0], 2000);
  main->Release();  // the copy keeps the samples alive
  mix = host.RenderAudio(1);
  EXPECT_EQ(mix[0], 2000);
  IDirectSoundBuffer* primary = nullptr;
  DSBUFFERDESC desc;
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  IDirectSoundBuffer* none = nullptr;
  // A primary buffer cannot be duplicated.
  EXPECT_EQ(ds->DuplicateSoundBuffer(primary, &none), DSERR_INVALIDCALL);
  primary->Release();
  copy->Release();
}

TEST_F(DirectSoundTest, MixScalesByVolumeAndPanAndClipsTheSum) {
  const auto loud = Mono16(std::vector<int16_t>(64, 20000));
  IDirectSoundBuffer* a = Make(Pcm(48000, 1, 16), loud);
  IDirectSoundBuffer* b = Make(Pcm(48000, 1, 16), loud);
  // -600 scales by 10^(-6/20) ≈ 0.5012, so 20000 becomes about 10024; a negative pan lowers the
  // right side by the same factor and a full right pan silences the left; two buffers at 20000 sum
  // to 40000, past the 16-bit maximum, so the sum is clipped to 32767.
  struct Case {
    LONG volumeA, panA;
    bool playB;
    int16_t left, right;
  } cases[] = {
      {0, 0, false, 20000, 20000},
      {-600, 0, false, 10024, 10024},       // -6 dB: about half
      {0, -600, false, 20000, 10024},       // to the left: the right side drops
      {0, DSBPAN_RIGHT, false, 0, 20000},   // fully right
      {DSBVOLUME_MIN, 0, false, 0, 0},      // silent
      {0, 0, true, 32767, 32767},           // 40000 clips
  };
  for (const Case& c : cases) {
    ASSERT_EQ(a->SetVolume(c.volumeA), DS_OK);
    ASSERT_EQ(a->SetPan(c.panA), DS_OK);
    // Each case rewinds both buffers, since the previous case played them to their end; b's volume
    // is never changed and it plays only in the last case.
    a->SetCurrentPosition(0);
    b->SetCurrentPosition(0);
    a->Play(0, 0, 0);
    if (c.playB) b->Play(0, 0, 0);
    // 64 frames cover each whole buffer; mix[20] and mix[21] are the left and right samples of
    // frame 10, and the checks allow 2 units of rounding.
    auto mix = host.RenderAudio(64);
    EXPECT_NEAR(mix[20], c.left, 2) << c.volumeA << " " << c.panA;
    EXPECT_NEAR(mix[21], c.right, 2) << c.volumeA << " " << c.panA;
  }
  // Volume above 0 and pan past DSBPAN_RIGHT are refused.
  EXPECT_EQ(a->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(a->SetPan(10001), DSERR_INVALIDPARAM);
  a->Release();
  b->Release();
}

TEST_F(DirectSoundTest, ConvertsFormatsAndResamplesLinearly) {
  // A ramp at 24 kHz, half the output's rate: every other output frame falls between.
  std::vector<int16_t> ramp = {0, 1000, 2000, 3000, 4000};
  IDirectSoundBuffer* slow = Make(Pcm(24000, 1, 16), Mono16(ramp));
  slow->Play(0, 0, 0);
  // At half the output rate each source frame spans two output frames; the odd ones are midpoints,
  // so frame 1 is (0 + 1000) / 2 = 500, and frame 9, past the last sample, keeps 4000.
  auto mix = host.RenderAudio(10);
  const int16_t expected[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4000};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(mix[2 * i], expected[i]) << i;

  // 8-bit stereo: 0x80 is silence, each step is 256; a frequency change doubles speed.
  IDirectSoundBuffer* bytes = Make(Pcm(24000, 2, 8), {0x90, 0x70, 0xA0, 0x60, 0xB0, 0x50, 0xC0, 0x40});
  // Raising the rate to 48000 plays one source frame per output frame.
  ASSERT_EQ(bytes->SetFrequency(48000), DS_OK);
  DWORD frequency = 0;
  ASSERT_EQ(bytes->GetFrequency(&frequency), DS_OK);
  EXPECT_EQ(frequency, 48000u);
  // slow used up its 5 frames in the 10 output frames above and has stopped, so this mix holds
  // only the 8-bit buffer.
  bytes->Play(0, 0, 0);
  mix = host.RenderAudio(4);
  // 0x90 is 16 steps above silence, 16 × 256 = 4096 on the left, and 0x70 gives the opposite on
  // the right; mix[6] is frame 3's left sample, 0xC0, 64 steps up.
  EXPECT_EQ(mix[0], 16 * 256);
  EXPECT_EQ(mix[1], -16 * 256);
  EXPECT_EQ(mix[6], 64 * 256);
  // A rate of 50 is refused.
  EXPECT_EQ(bytes->SetFrequency(50), DSERR_INVALIDPARAM);
  slow->Release();
  bytes->Release();
}

TEST_F(DirectSoundTest, MonoOutputAveragesTheChannels) {
  // The output closes with the last device and reopens with one channel when the device is created
  // again; TearDown releases the new ds.
  ds->Release();
  host.SetAudio(true, 48000, 1);
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  // The two values form one stereo frame, left 1000 and right 3000, which the mono output mixes to
  // their mean, 2000.
  IDirectSoundBuffer* b = Make(Pcm(48000, 2, 16), Mono16({1000, 3000}));
  b->Play(0, 0, 0);
  EXPECT_EQ(host.RenderAudio(1), std::vector<int16_t>{2000});
  b->Release();
}

TEST_F(DirectSoundTest, LostBuffersRefuseUntilRestored) {
  IDirectSoundBuffer* main = Make(Pcm(48000, 1, 16), Mono16(std::vector<int16_t>(100, 700)));
  IDirectSoundBuffer* copy = nullptr;
  ASSERT_EQ(ds->DuplicateSoundBuffer(main, &copy), DS_OK);
  copy->Play(0, 0, DSBPLAY_LOOPING);
  // Losing the original also loses its duplicate, which shares the samples, and stops the copy's
  // looping play.
  DSoundLoseBuffer(main);
  EXPECT_EQ(Status(copy), DSBSTATUS_BUFFERLOST);  // lost together, and stopped
  EXPECT_EQ(copy->Play(0, 0, 0), DSERR_BUFFERLOST);
  void* p1;
  DWORD n1;
  // A lost buffer refuses locks as well as play.
  EXPECT_EQ(main->Lock(0, 10, &p1, &n1, nullptr, nullptr, 0), DSERR_BUFFERLOST);
  // Restoring the original clears the lost state on the copy too.
  ASSERT_EQ(main->Restore(), DS_OK);
  EXPECT_EQ(Status(copy), 0u);
  ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(host.RenderAudio(1)[0], 0);  // the samples are gone with the loss
  copy->Release();
  main->Release();
}

TEST_F(DirectSoundTest, PrimaryFormatNeedsPriorityLevel) {
  DSBUFFERDESC desc;
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  const WAVEFORMATEX f = Pcm(22050, 1, 8);
  // Setting the primary format needs a cooperative level above normal.
  EXPECT_EQ(primary->SetFormat(&f), DSERR_PRIOLEVELNEEDED);
  HWND window = reinterpret_cast<HWND>(1);
  // A null window is refused.
  EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);
  ASSERT_EQ(ds->SetCooperativeLevel(window, DSSCL_EXCLUSIVE), DS_OK);
  ASSERT_EQ(primary->SetFormat(&f), DS_OK);
  WAVEFORMATEX back;
  ASSERT_EQ(primary->GetFormat(&back, sizeof back, nullptr), DS_OK);
  EXPECT_EQ(back.nSamplesPerSec, 22050u);
  // The primary buffer was made without control flags, so volume is unavailable.
  EXPECT_EQ(primary->SetVolume(0), DSERR_CONTROLUNAVAIL);
  void* p1;
  DWORD n1;
  // Exclusive level lets the format change but is not enough to lock the primary buffer.
  EXPECT_EQ(primary->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0), DSERR_PRIOLEVELNEEDED);
  primary->Release();
}

}  // namespace
