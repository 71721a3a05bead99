// Sound through Web Audio: the page pulls 48 kHz stereo from our mixer
// (vantir_web_audio_render). Browsers start sound only after a key or a click; until
// then the mixer is advanced by the clock without producing samples, so sounds
// started meanwhile end on time and the first sound heard is a current one. While
// nothing plays the output rests (an idle page costs no processor time) and wakes as
// soon as a sound starts.
#include <emscripten.h>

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
  int LatencyFrames() const override { return 2048; }

 private:
  dsound::TSoundMixer& mixer_;
  double lastSkip_;
};

}  // namespace

void SyncWebAudio() {
  if (g_mixer) vh_audio_want(g_mixer->Playing());
}

// Called by the page's audio processing: frames of interleaved 16-bit stereo.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* vantir_web_audio_render(int32_t frames) {
  g_samples.resize(static_cast<size_t>(frames) * kChannels);
  if (g_mixer) g_mixer->Render(g_samples.data(), frames);
  else std::fill(g_samples.begin(), g_samples.end(), int16_t{0});
  return g_samples.data();
}

// Whether the mixer still plays anything, asked by the page after each block.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t vantir_web_audio_playing() { return g_mixer && g_mixer->Playing(); }

std::unique_ptr<TAudioOutput> TWebHost::OpenAudioOutput(dsound::TSoundMixer& mixer) {
  // Reserved before the page's audio callback can ask, so it never allocates there.
  g_samples.reserve(16384 * kChannels);
  if (!vh_audio_open(kRate, kChannels)) return nullptr;
  return std::make_unique<TWebAudio>(mixer);
}
