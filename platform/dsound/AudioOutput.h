#pragma once
// The machine's sound output as a host offers it: it pulls samples from the mixer
// (platform/dsound/Mixer.h), signed 16-bit, interleaved, at its rate and channels.
// The software DirectSound opens it through THost::OpenAudioOutput when the first
// device is made and closes it when the last one goes.

class TAudioOutput {
 public:
  virtual ~TAudioOutput() = default;
  virtual int Rate() const = 0;
  virtual int Channels() const = 0;
  // Begins pulling (the mixer's output format is set by then).
  virtual void Start() = 0;
  // Called on the user-interface thread before a buffer's state is read: an output
  // that follows a virtual clock mixes up to its present here.
  virtual void Poll() {}
  // Output frames the device holds ahead of what is heard (its buffer).
  virtual int LatencyFrames() const { return 0; }
};
