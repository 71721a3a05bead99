// Sound: mixing many copies of the game's hit sound, starting a ready sound, and
// reading the sound from its stored form. Over the headless host's output, which
// mixes on demand.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Forms.h>
#include <vantir/framework/StoredForms.h>
#include <vantir/platform/dsound/Mixer.h>
#include <vantir/platform/headless/HeadlessHost.h>
#include <vantir/sound/DXSounds.h>

namespace {

std::vector<uint8_t> GameSoundFile() {
  std::ifstream in(std::string(VANTIR_SOURCE_DIR) + "/game/art/snd.wav", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 32 == 0) s += "\n        ";
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

// The game's sound list, as its stored form holds it.
std::string StoredForm() {
  return "object SoundForm: TForm\n"
         "  object DXWaveList: TDXWaveList\n"
         "    Items = <\n"
         "      item\n"
         "        Name = 'snd'\n"
         "        Looped = False\n"
         "        MaxPlayingCount = 0\n"
         "        Wave.WAVE = {" + Hex(GameSoundFile()) + "}\n"
         "      end>\n"
         "  end\n"
         "end\n";
}

struct TSoundSetup {
  THeadlessHost host;
  TForm* form;
  TDXSound* sound;
  TWaveCollectionItem* item;
  TSoundSetup() {
    SetHost(&host);
    form = new TForm(nullptr);
    auto* list = new TDXWaveList(form);
    sound = new TDXSound(form);
    item = static_cast<TWaveCollectionItem*>(list->Items()->Add());
    item->SetName("snd");
    TMemoryStream file;
    const std::vector<uint8_t> bytes = GameSoundFile();
    file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    file.SetPosition(0);
    item->Wave()->ReadWave(file);
    list->SetDXSound(sound);
    sound->Loaded();
  }
  ~TSoundSetup() {
    delete form;
    SetHost(nullptr);
  }
};

// One iteration mixes one second of 48 kHz stereo with 16 copies of "snd" sounding
// at once (looping, at staggered places): the time is CPU per second of audio.
void BM_Mix16Copies(benchmark::State& state) {
  TSoundSetup setup;
  IDirectSound* device = setup.sound->SoundDevice()->DeviceInterface();
  IDirectSoundBuffer* main = setup.item->MainBufferOf()->BufferInterface();
  std::vector<IDirectSoundBuffer*> copies(16);
  for (size_t i = 0; i < copies.size(); ++i) {
    device->DuplicateSoundBuffer(main, &copies[i]);
    copies[i]->SetCurrentPosition(static_cast<DWORD>(i * 3000));
    copies[i]->Play(0, 0, DSBPLAY_LOOPING);
  }
  std::vector<int16_t> out(512 * 2);
  for (auto _ : state) {
    for (int frames = 0; frames < 48000; frames += 512) {
      dsound::Mixer().Render(out.data(), 512);
      benchmark::DoNotOptimize(out.data());
    }
  }
  for (IDirectSoundBuffer* c : copies) c->Release();
}
BENCHMARK(BM_Mix16Copies)->Unit(benchmark::kMillisecond);

// A hit: StartPlayback of a ready item whose copies are free again (state 0) or all
// still sounding under a limit, so the oldest is cut off (state 1).
void BM_StartPlayback(benchmark::State& state) {
  TSoundSetup setup;
  const bool limited = state.range(0) == 1;
  if (limited) setup.item->SetMaxPlayingCount(4);
  for (int i = 0; i < 4; ++i) setup.item->StartPlayback(false);
  for (auto _ : state) {
    if (!limited) {
      state.PauseTiming();
      setup.host.Advance(300);  // the earlier plays have ended
      state.ResumeTiming();
    }
    setup.item->StartPlayback(false);
  }
}
BENCHMARK(BM_StartPlayback)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ReadStoredSound(benchmark::State& state) {
  THeadlessHost host;
  SetHost(&host);
  const std::string text = StoredForm();
  for (auto _ : state) {
    auto* form = new TForm(nullptr);
    ReadComponentText(form, text);
    benchmark::DoNotOptimize(form);
    FreeComponent(form);
  }
  SetHost(nullptr);
}
BENCHMARK(BM_ReadStoredSound)->Unit(benchmark::kMicrosecond);

void BM_ReadWave(benchmark::State& state) {
  const std::vector<uint8_t> bytes = GameSoundFile();
  TMemoryStream file;
  file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  TWave wave;
  for (auto _ : state) {
    file.SetPosition(0);
    wave.ReadWave(file);
  }
}
BENCHMARK(BM_ReadWave)->Unit(benchmark::kMicrosecond);

}  // namespace
