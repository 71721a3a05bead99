// Sound through Web Audio: the program mixes 48 kHz stereo ahead of what is heard as
// it works for its frames (SyncWebAudio) and the page plays it on its audio thread
// (an AudioWorklet, host_audio.js), so nothing runs on the page's main thread for the
// sound between the program's frames. Browsers start sound only after a key or a
// click; until then the mixer is advanced by the clock without producing samples, so
// sounds started meanwhile end on time and the first sound heard is a current one.
// While nothing plays the output rests (an idle page costs no processor time) and
// wakes as soon as a sound starts.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <vantir/platform/dsound/AudioOutput.h>
#include <vantir/platform/dsound/Mixer.h>
#include <vantir/platform/web/WebBridge.h>
#include <vantir/platform/web/WebAudio.h>
#include <vantir/platform/web/WebHost.h>

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
// Mixed ahead of what is heard: some four display frames, as the program may be
// woken late for one (a busy machine) without the sound running dry.
constexpr int kAheadFrames = 3072;
// While a sound plays and the program has nothing to do, it wakes this often to mix
// on (well within kAheadFrames).
constexpr uint32_t kFeedIntervalMs = 25;

dsound::TSoundMixer* g_mixer = nullptr;
std::vector<int16_t> g_samples;

class TWebAudio : public TAudioOutput {
 public:
  explicit TWebAudio(dsound::TSoundMixer& mixer) : mixer_(mixer), lastSkip_(vh_now()) { g_mixer = &mixer; }
  ~TWebAudio() override {
    vh_audio_close();
    g_mixer = nullptr;
  }
  TWebAudio(const TWebAudio&) = delete;
  TWebAudio& operator=(const TWebAudio&) = delete;

  int Rate() const override { return kRate; }
  int Channels() const override { return kChannels; }
  void Start() override { lastSkip_ = vh_now(); }
  void Poll() override {
    const double now = vh_now();
    if (!vh_audio_running()) {
      const auto frames = static_cast<int64_t>((now - lastSkip_) * kRate / 1000.0);
      if (frames > 0) {
        mixer_.Skip(frames);
        lastSkip_ += static_cast<double>(frames) * 1000.0 / kRate;
      }
      return;
    }
    lastSkip_ = now;
  }
  int LatencyFrames() const override { return kAheadFrames; }

 private:
  dsound::TSoundMixer& mixer_;
  double lastSkip_;
};

}  // namespace

uint32_t SyncWebAudio() {
  if (!g_mixer) return 0xFFFFFFFFu;
  const bool playing = g_mixer->Playing();
  if (playing && vh_audio_running()) {
    const int frames = kAheadFrames - vh_audio_queued();
    if (frames > 0) {
      g_samples.resize(static_cast<size_t>(frames) * kChannels);
      g_mixer->Render(g_samples.data(), frames);
      vh_audio_feed(g_samples.data(), frames);
    }
  }
  vh_audio_want(playing);
  return playing ? kFeedIntervalMs : 0xFFFFFFFFu;
}

// Whether the mixer still plays anything, asked by the page when it is shown again.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t vantir_web_audio_playing() { return g_mixer && g_mixer->Playing(); }

std::unique_ptr<TAudioOutput> TWebHost::OpenAudioOutput(dsound::TSoundMixer& mixer) {
  g_samples.reserve(static_cast<size_t>(kAheadFrames) * kChannels);
  if (!vh_audio_open(kRate, kChannels)) return nullptr;
  return std::make_unique<TWebAudio>(mixer);
}
