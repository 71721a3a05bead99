#include <vantir/platform/sdl/SdlAudio.h>

#include <SDL.h>
#include <dlfcn.h>

#include <vantir/platform/sdl/SdlSubsystem.h>

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr Uint16 kDeviceFrames = 1024;

// Runs on SDL's audio thread: mixes into the device's buffer and nothing else (no
// allocation, no files, no waiting beyond the mixer's short lock).
void PullMixer(void* mixer, Uint8* stream, int bytes) {
  static_cast<dsound::TSoundMixer*>(mixer)->Render(reinterpret_cast<int16_t*>(stream),
                                                    bytes / static_cast<int>(kChannels * sizeof(int16_t)));
}

class TSdlAudio : public TAudioOutput {
 public:
  TSdlAudio(SDL_AudioDeviceID device, const SDL_AudioSpec& spec) : device_(device), spec_(spec) {}
  ~TSdlAudio() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  TSdlAudio(const TSdlAudio&) = delete;
  TSdlAudio& operator=(const TSdlAudio&) = delete;

  int Rate() const override { return kRate; }
  int Channels() const override { return kChannels; }
  void Start() override { SDL_PauseAudioDevice(device_, 0); }
  int LatencyFrames() const override { return spec_.samples; }

 private:
  SDL_AudioDeviceID device_;
  SDL_AudioSpec spec_;
};

// While SDL looks for a device, the ALSA library reports every step that finds none
// (a machine without a sound card gets eight lines on the terminal). The game runs
// silent there by design, so those reports are held back while SDL looks; the
// library's own handler is put back afterwards.
class TQuietAlsaProbe {
 public:
  TQuietAlsaProbe() {
    // SDL loads the library at run time; when it is there at all, it is this one.
    library_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library_) return;
    set_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
    if (set_) set_(&Silent);
  }
  ~TQuietAlsaProbe() {
    if (set_) set_(nullptr);
    if (library_) dlclose(library_);
  }
  TQuietAlsaProbe(const TQuietAlsaProbe&) = delete;
  TQuietAlsaProbe& operator=(const TQuietAlsaProbe&) = delete;

 private:
  using Handler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
  using SetHandler = int (*)(Handler);
  static void Silent(const char*, int, const char*, int, const char*, ...) {}
  void* library_ = nullptr;
  SetHandler set_ = nullptr;
};

}  // namespace

std::unique_ptr<TAudioOutput> OpenSdlAudioOutput(dsound::TSoundMixer& mixer) {
  const TQuietAlsaProbe quiet;
  if (!StartSdlSubsystem(SDL_INIT_AUDIO)) return nullptr;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = kDeviceFrames;
  want.callback = &PullMixer;
  want.userdata = &mixer;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device really takes.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<TSdlAudio>(device, have);
}
