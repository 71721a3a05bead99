// The sound component on a real SDL audio device: the disk driver writes what the
// device plays to a file, in real time, and the file is compared with the sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <vantir/platform/sdl/SdlAudio.h>
#include "tests/sound/SoundFixture.h"

namespace {

// A headless host whose audio output is opened through SDL, so the sound component plays on an SDL
// device chosen by the environment variables set in SetUp.
class TSdlSoundHost : public THeadlessHost {
 public:
  std::unique_ptr<TAudioOutput> OpenAudioOutput(dsound::TSoundMixer& mixer) override {
    return OpenSdlAudioOutput(mixer);
  }
};

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Skips the first 44 bytes of the game's sound file and copies the rest as 16-bit samples; an odd
// trailing byte is dropped by the division by 2.
std::vector<int16_t> SoundSamples() {
  const std::vector<uint8_t> file = GameSoundFile();
  std::vector<int16_t> samples((file.size() - 44) / 2);
  std::memcpy(samples.data(), file.data() + 44, samples.size() * 2);
  return samples;
}

// Where the sound's first 200 frames stand in samples, searching from frame `from`.
long FindSound(const std::vector<int16_t>& heard, const std::vector<int16_t>& sound, long from) {
  // Frame f begins at sample 2 * f, and a negative `from` counts as 0. The loop stops once 200
  // frames (400 samples) no longer fit: with 1000 samples heard, f runs up to 300.
  for (long f = std::max(from, 0L); (f + 200) * 2 <= static_cast<long>(heard.size()); ++f)
    if (std::equal(sound.begin(), sound.begin() + 400, heard.begin() + 2 * f)) return f;
  return -1;
}

class SdlSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the file name keeps test processes running side by side from sharing one
    // capture file.
    capture = std::filesystem::temp_directory_path() / ("vantir_sound_" + std::to_string(getpid()) + ".raw");
    // The disk driver writes every sample the device plays into the file named by
    // SDL_DISKAUDIOFILE. Both variables are set before Loaded() opens the device.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    SetHost(&host);
    form = new TForm(nullptr);
    list = new TDXWaveList(form);
    sound = new TDXSound(form);
    item = static_cast<TWaveCollectionItem*>(list->Items()->Add());
    item->SetName("snd");
    // The one wave item, "snd", holds the game sound that each test starts with StartPlayback.
    ReadInto(*item->Wave(), GameSoundFile());
    list->SetDXSound(sound);
  }
  void TearDown() override {
    // The list, sound and item were created with form as owner and are not deleted separately.
    delete form;
    SetHost(nullptr);
    // TearDown also runs after a failed ASSERT, so the capture file is removed either way.
    std::filesystem::remove(capture);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  std::vector<int16_t> Heard() {
    sound->CloseDevice();  // the device closes and the file is complete
    // The size is taken after the device has closed, so it counts all that was written; halving it
    // gives the number of 16-bit samples.
    const auto bytes = std::filesystem::file_size(capture);
    std::vector<int16_t> samples(bytes / 2);
    std::FILE* f = std::fopen(capture.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    if (f) {
      EXPECT_EQ(std::fread(samples.data(), 2, samples.size(), f), samples.size());
      std::fclose(f);
    }
    return samples;
  }

  TSdlSoundHost host;
  std::filesystem::path capture;
  TForm* form = nullptr;
  TDXWaveList* list = nullptr;
  TDXSound* sound = nullptr;
  TWaveCollectionItem* item = nullptr;
};

TEST_F(SdlSoundTest, APlayStartsWithin25MsAndOverlappingPlaysMix) {
  sound->Loaded();
  ASSERT_TRUE(sound->DeviceOpen()) << "the disk driver opens";
  // The device runs for 100 ms first, so the rendered-frame count is already moving when the first
  // play is requested.
  Wait(100);
  // The output's position at the call is the earliest frame the sound can land on, and FindSound
  // searches from there.
  const auto firstCall = static_cast<long>(dsound::Mixer().FramesRendered());
  item->StartPlayback(false);
  Wait(60);
  const auto secondCall = static_cast<long>(dsound::Mixer().FramesRendered());
  item->StartPlayback(false);
  // About 560 ms of output in all, roughly 26880 frames at 48000 per second. That covers the 12000
  // frames compared below.
  Wait(400);
  const std::vector<int16_t> heard = Heard();
  const std::vector<int16_t> snd = SoundSamples();

  const long first = FindSound(heard, snd, firstCall);
  ASSERT_GE(first, 0) << "the sound is in the output";
  // 25 ms at 48000 frames per second is 48000 * 25 / 1000 = 1200 frames, the largest allowed gap.
  EXPECT_LE(first - firstCall, 48000 * 25 / 1000) << "first sample written within 25 ms of audio";
  // Where both sound, the output is their clipped sum: the second starts where the
  // difference from the first is the sound again.
  std::vector<int16_t> rest(heard.size(), 0);
  // Subtracts the first sound, aligned at sample 2 * first. Everywhere outside its span, rest
  // keeps 0.
  for (size_t i = 2 * first; i < heard.size() && i - 2 * first < snd.size(); ++i)
    rest[i] = static_cast<int16_t>(heard[i] - snd[i - 2 * first]);
  const long second = FindSound(rest, snd, secondCall);
  ASSERT_GT(second, first);
  EXPECT_LE(second - secondCall, 48000 * 25 / 1000);
  std::printf("plays began %ld and %ld frames after the output's position at the call\n",
              first - firstCall, second - secondCall);
  long checked = 0;
  // Both channels of 12000 frames are compared against the clamped sum, with the second sound
  // counting as 0 before `second`. A full run gives 12000 * 2 = 24000 checks.
  for (long f = first; f < first + 12000 && 2 * f + 1 < static_cast<long>(heard.size()); ++f)
    for (int c = 0; c < 2; ++c) {
      const int a = snd[2 * (f - first) + c];
      const int b = f >= second ? snd[2 * (f - second) + c] : 0;
      ASSERT_EQ(heard[2 * f + c], std::clamp(a + b, -32768, 32767)) << f;
      ++checked;
    }
  EXPECT_EQ(checked, 24000) << "the whole of the first sound, its peak among it, was compared";
}

TEST_F(SdlSoundTest, WithoutADeviceTheSoundComponentStaysClosed) {
  // Pointing SDL at a driver name that does not exist makes DirectSoundCreate return
  // DSERR_NODRIVER. The component then stays closed, a play request on it must not throw, and the
  // item must still be found by name.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  IDirectSound* ds = nullptr;
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
  sound->Loaded();
  EXPECT_FALSE(sound->DeviceOpen());
  item->StartPlayback(false);
  EXPECT_EQ(list->Items()->FindByName("snd"), item);
}

}  // namespace
