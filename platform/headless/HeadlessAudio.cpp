/*
 * Provides an audio output whose playback position follows the virtual clock rather than a device.
 * Start takes the host tick as time zero. Poll skips the mixer forward to the frames the clock
 * says are due. Render mixes frames on demand and counts them as played.
 */
#include <vantir/platform/headless/HeadlessAudio.h>

#include <vantir/platform/headless/HeadlessHost.h>

THeadlessAudio::THeadlessAudio(dsound::TSoundMixer& mixer, int rate, int channels,
                               THeadlessAudio** registration)
    : mixer_(mixer), rate_(rate), channels_(channels), registration_(registration) {
  if (registration_) *registration_ = this;
}

THeadlessAudio::~THeadlessAudio() {
  // Clears the pointer only while it still points here, so an older output dying after a newer one
  // registered leaves the newer one in place.
  if (registration_ && *registration_ == this) *registration_ = nullptr;
}

void THeadlessAudio::Start() {
  startTick_ = Host().TickCount();
  played_ = 0;
}

void THeadlessAudio::Poll() {
  // Unsigned subtraction truncated to 32 bits keeps elapsed time right across a tick wrap; start
  // 0xFFFFFF00 and now 0x100 give 512 ms, which is 24576 frames at 48000 Hz.
  const uint64_t elapsedMs = static_cast<uint32_t>(Host().TickCount() - startTick_);
  const uint64_t due = elapsedMs * static_cast<uint64_t>(rate_) / 1000;
  if (due <= played_) return;
  // A clock moved far (or back) is not mixed through second by second.
  const uint64_t longest = 60ull * static_cast<uint64_t>(rate_);
  // At most 60 s of frames are skipped. At 48000 Hz with 600 s due and nothing played, 2,880,000
  // frames are skipped and the rest count as played.
  if (due - played_ > longest) played_ = due - longest;
  mixer_.Skip(static_cast<int64_t>(due - played_));
  played_ = due;
}

std::vector<int16_t> THeadlessAudio::Render(int frames) {
  std::vector<int16_t> samples(static_cast<size_t>(frames > 0 ? frames : 0) * channels_);
  if (frames > 0) mixer_.Render(samples.data(), frames);
  // Rendered frames advance the same position Poll uses, so they are not skipped again; a
  // non-positive count renders nothing and moves nothing.
  played_ += static_cast<uint64_t>(frames > 0 ? frames : 0);
  return samples;
}

// ---- the headless host's side ----

void THeadlessHost::SetAudio(bool available, int rate, int channels) {
  audioAvailable_ = available;
  audioRate_ = rate;
  audioChannels_ = channels;
}

std::unique_ptr<TAudioOutput> THeadlessHost::OpenAudioOutput(dsound::TSoundMixer& mixer) {
  // With audio made unavailable, no output opens; otherwise the new output registers itself in
  // audio_.
  if (!audioAvailable_) return nullptr;
  return std::make_unique<THeadlessAudio>(mixer, audioRate_, audioChannels_, &audio_);
}

std::vector<int16_t> THeadlessHost::RenderAudio(int frames) {
  return audio_ ? audio_->Render(frames) : std::vector<int16_t>();
}
