/*
 * Mixes every playing voice into signed 16-bit output for the host's audio thread. Render and Skip
 * take the lock and work in chunks of at most kChunkFrames; MixChunk walks the intrusive list of
 * linked voices, and MixVoice resamples each by stepping its 32.32 position, interpolating
 * linearly and adding the result, scaled by its gains, into accumulator_. A voice that reaches its
 * end wraps if looping, else rewinds to 0 and unlinks itself. Start and Stop only relink voices
 * and must be called under the lock, since Render reads the list.
 */
#include <vantir/platform/dsound/Mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dsound {

namespace {

// One frame in 32.32 fixed point.
constexpr uint64_t kOne = uint64_t{1} << 32;

float DecibelGain(int32_t hundredths) {
  if (hundredths <= -10000) return 0.0f;  // the bottom of the scale is silence
  if (hundredths >= 0) return 1.0f;
  // Hundredths of a decibel as an amplitude factor, 10^(h/2000): -2000 gives 0.1, -600 about 0.5.
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

// One channel of a sample frame as a signed 16-bit value.
float SampleAt(const TSampleMemory& m, uint32_t frame, int channel) {
  const uint8_t* p = m.Bytes.data() + static_cast<size_t>(frame) * m.BlockAlign;
  // 8-bit samples are unsigned around 128 and are widened to the 16-bit range: 0 gives -32768, 255
  // gives 32512.
  if (m.BitsPerSample == 8) return (static_cast<float>(p[channel]) - 128.0f) * 256.0f;
  int16_t v;
  // memcpy reads the sample whatever its alignment, in native byte order.
  std::memcpy(&v, p + channel * 2, 2);
  return v;
}

}  // namespace

void SetVoiceGains(TVoice& voice, int32_t volume, int32_t pan) {
  const float gain = DecibelGain(volume);
  // Pan only lowers the far side: volume 0 with pan 2000 gives left 0.1, right 1.0.
  voice.LeftGain = gain * (pan > 0 ? DecibelGain(-pan) : 1.0f);
  voice.RightGain = gain * (pan < 0 ? DecibelGain(pan) : 1.0f);
}

void TSoundMixer::SetOutputFormat(int rate, int channels) {
  std::lock_guard<std::mutex> hold(lock_);
  // The rate is at least 1 because MixVoice divides by it; any channel count but 1 becomes 2.
  rate_ = std::max(rate, 1);
  channels_ = channels == 1 ? 1 : 2;
}

bool TSoundMixer::Playing() {
  std::lock_guard<std::mutex> hold(lock_);
  return first_ != nullptr;
}

void TSoundMixer::Start(TVoice& voice) {
  voice.Playing = true;
  // Playing is set even when the voice is already linked, and it is never linked twice.
  if (voice.Linked) return;
  voice.Prev = nullptr;
  voice.Next = first_;
  if (first_) first_->Prev = &voice;
  first_ = &voice;
  voice.Linked = true;
}

void TSoundMixer::Stop(TVoice& voice) {
  voice.Playing = false;
  if (!voice.Linked) return;
  // Position is left alone, so a voice started again resumes where it stopped.
  if (voice.Prev)
    voice.Prev->Next = voice.Next;
  else
    first_ = voice.Next;
  if (voice.Next) voice.Next->Prev = voice.Prev;
  voice.Prev = voice.Next = nullptr;
  voice.Linked = false;
}

void TSoundMixer::Render(int16_t* out, int frames) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!first_ && frames > 0) {
    // Nothing plays (most of the time): silence, without mixing it.
    std::fill_n(out, static_cast<size_t>(frames) * static_cast<size_t>(channels_), int16_t{0});
    // The frame count still advances, so the clock of a virtual-clock output keeps moving through
    // silence.
    rendered_.fetch_add(static_cast<uint64_t>(frames), std::memory_order_relaxed);
    return;
  }
  while (frames > 0) {
    // accumulator_ holds one chunk, so 2500 frames are mixed as 1024, 1024 and 452.
    const int n = std::min(frames, kChunkFrames);
    MixChunk(n, true);
    const int samples = n * channels_;
    for (int i = 0; i < samples; ++i) {
      // Summed voices can exceed the range; 60000 rounds and clamps to 32767.
      const float v = std::nearbyint(accumulator_[i]);
      out[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
    out += samples;
    frames -= n;
  }
}

void TSoundMixer::Skip(int64_t frames) {
  std::lock_guard<std::mutex> hold(lock_);
  // Voices still move and stop at their ends as in Render; only the samples are skipped.
  while (frames > 0) {
    const int n = static_cast<int>(std::min<int64_t>(frames, kChunkFrames));
    MixChunk(n, false);
    frames -= n;
  }
}

void TSoundMixer::MixChunk(int frames, bool produce) {
  // Skipping leaves the accumulator untouched, since nothing reads it.
  if (produce) std::fill_n(accumulator_, frames * channels_, 0.0f);
  for (TVoice* v = first_; v;) {
    TVoice* next = v->Next;  // the voice may stop and leave the list
    MixVoice(*v, frames, produce);
    v = next;
  }
  rendered_.fetch_add(static_cast<uint64_t>(frames), std::memory_order_relaxed);
}

void TSoundMixer::MixVoice(TVoice& voice, int frames, bool produce) {
  const TSampleMemory& m = *voice.Memory;
  // Lost or empty memory rewinds the voice and unlinks it.
  if (m.Lost || m.Frames == 0) {
    voice.Position = 0;
    Stop(voice);
    return;
  }
  const uint32_t frequency = voice.Frequency ? voice.Frequency : m.Rate;
  // The source frames per output frame in 32.32: a 22050 Hz voice on 44100 output steps 0.5
  // (2^31), truncated toward zero.
  const uint64_t step = (static_cast<uint64_t>(frequency) << 32) / static_cast<uint64_t>(rate_);
  const uint64_t end = static_cast<uint64_t>(m.Frames) << 32;
  if (!produce) {
    // Skipping moves in one multiplication: 1000 frames looping from 2500 lands on 500.
    voice.Position += step * static_cast<uint64_t>(frames);
    if (voice.Position < end) return;
    if (voice.Looping) {
      voice.Position %= end;
    } else {
      voice.Position = 0;
      Stop(voice);
    }
    return;
  }
  const bool stereoSource = m.Channels == 2;
  float* acc = accumulator_;
  for (int i = 0; i < frames; ++i) {
    // The end is checked before each output frame, so a voice that stops mid-chunk adds nothing
    // more.
    if (voice.Position >= end) {
      if (!voice.Looping) {
        voice.Position = 0;
        Stop(voice);
        return;
      }
      voice.Position %= end;
    }
    const auto frame = static_cast<uint32_t>(voice.Position >> 32);
    const float frac = static_cast<float>(voice.Position & (kOne - 1)) * (1.0f / 4294967296.0f);
    // The frame after the last is the first again when looping, else the last held.
    const uint32_t following = frame + 1 < m.Frames ? frame + 1 : (voice.Looping ? 0 : frame);
    float left = SampleAt(m, frame, 0);
    float right = stereoSource ? SampleAt(m, frame, 1) : left;
    // On an exact frame no second sample is read.
    if (frac != 0.0f) {
      const float left2 = SampleAt(m, following, 0);
      const float right2 = stereoSource ? SampleAt(m, following, 1) : left2;
      left += (left2 - left) * frac;
      right += (right2 - right) * frac;
    }
    left *= voice.LeftGain;
    right *= voice.RightGain;
    if (channels_ == 2) {
      acc[2 * i] += left;
      acc[2 * i + 1] += right;
    } else {
      // Mono output averages the two sides after panning.
      acc[i] += (left + right) * 0.5f;
    }
    voice.Position += step;
  }
}

TSoundMixer& Mixer() {
  // A function-local static is built once, on first call, safely across threads.
  static TSoundMixer mixer;
  return mixer;
}

}  // namespace dsound
