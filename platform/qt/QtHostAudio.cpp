// The desktop host's sound: SDL's default audio device.
#include "platform/qt/QtHost.h"
#include "platform/sdl/SdlAudio.h"

std::unique_ptr<TAudioOutput> TQtHost::OpenAudioOutput(dsound::TSoundMixer& mixer) {
  return OpenSdlAudioOutput(mixer);
}
