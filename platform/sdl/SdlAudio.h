#pragma once
// The machine's sound output through SDL: the default audio device, 48 kHz signed
// 16-bit stereo (SDL converts the whole stream when the device wants another format),
// with a small device buffer (512 frames, about 10 ms) so that a sound starts
// promptly. SDL's audio thread pulls the mixer. SDL_AUDIODRIVER chooses the driver
// ("disk" writes the output to SDL_DISKAUDIOFILE).
#include <memory>

#include "platform/dsound/AudioOutput.h"
#include "platform/dsound/Mixer.h"

// nullptr when no audio device can be opened.
std::unique_ptr<TAudioOutput> OpenSdlAudioOutput(dsound::TSoundMixer& mixer);
