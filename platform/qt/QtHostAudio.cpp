// The desktop host's sound: SDL's default audio device.
#include <vantir/platform/qt/QtHost.h>
#include <vantir/platform/sdl/SdlAudio.h>

std::unique_ptr<TAudioOutput> TQtHost::OpenAudioOutput(dsound::TSoundMixer& mixer) {
  return OpenSdlAudioOutput(mixer);
}
