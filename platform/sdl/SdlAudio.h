#pragma once
// The machine's sound output through SDL: the default audio device, 48 kHz signed
// 16-bit stereo (SDL converts the whole stream when the device wants another format),
// with a small device buffer (1,024 frames, about 21 ms): a sound starts within a
// frame or two of the game's, and the audio thread wakes about 47 times a second
// rather than twice a frame. SDL's audio thread pulls the mixer. SDL_AUDIODRIVER chooses the driver
// ("disk" writes the output to SDL_DISKAUDIOFILE).
#include <memory>

#include <vantir/platform/dsound/AudioOutput.h>
#include <vantir/platform/dsound/Mixer.h>

// nullptr when no audio device can be opened.
std::unique_ptr<TAudioOutput> OpenSdlAudioOutput(dsound::TSoundMixer& mixer);
