#pragma once
// The headless host's sound output: nothing pulls by itself. A test renders the mix
// on demand; buffer status and positions follow the virtual clock, so that sounds
// end when the clock has moved past them.
#include <cstdint>
#include <vector>

#include <vantir/platform/dsound/AudioOutput.h>
#include <vantir/platform/dsound/Mixer.h>

class THeadlessAudio : public TAudioOutput {
 public:
  // registration (optional) points at this output while it lives.
  THeadlessAudio(dsound::TSoundMixer& mixer, int rate, int channels,
                 THeadlessAudio** registration = nullptr);
  ~THeadlessAudio() override;
  THeadlessAudio(const THeadlessAudio&) = delete;
  THeadlessAudio& operator=(const THeadlessAudio&) = delete;

  int Rate() const override { return rate_; }
  int Channels() const override { return channels_; }
  void Start() override;
  // Mixes silently up to the virtual clock's present (what was rendered on demand
  // counts as played).
  void Poll() override;

  // The next frames of the mix (frames * Channels() samples).
  std::vector<int16_t> Render(int frames);

 private:
  dsound::TSoundMixer& mixer_;
  int rate_;
  int channels_;
  uint32_t startTick_ = 0;
  uint64_t played_ = 0;  // frames rendered or skipped since Start
  THeadlessAudio** registration_;
};
