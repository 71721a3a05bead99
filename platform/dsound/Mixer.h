#pragma once
// The software mixer behind DirectSound. Every playing buffer is converted to the
// output's rate and channels (linear interpolation between sample frames, 8- or
// 16-bit, mono or stereo, at the buffer's own frequency), scaled by its volume and
// pan, summed, and clipped to signed 16-bit samples. A buffer that plays once stops
// at its end; a looping one wraps.
//
// The host's audio output calls Render from its own thread. Everything a voice holds
// is changed under Lock(); nothing under it allocates or waits for anything else, so
// the output thread is never held up for long.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace dsound {

// Samples shared by a buffer and its duplicates, with their format.
struct TSampleMemory {
  std::vector<uint8_t> Bytes;
  int Channels = 1;
  int BitsPerSample = 16;
  int BlockAlign = 2;
  uint32_t Rate = 0;    // the format's samples per second
  uint32_t Frames = 0;  // whole sample frames in Bytes
  bool Lost = false;    // written under the mixer's lock
};

// One buffer's playing state.
struct TVoice {
  std::shared_ptr<TSampleMemory> Memory;
  bool Playing = false;
  bool Looping = false;
  uint64_t Position = 0;   // in frames, 32.32 fixed point
  uint32_t Frequency = 0;  // 0: the memory's own rate
  float LeftGain = 1.0f;
  float RightGain = 1.0f;
  // The mixer's list of playing voices (no allocation to start or stop one).
  TVoice* Prev = nullptr;
  TVoice* Next = nullptr;
  bool Linked = false;
};

// Gains from hundredths of a decibel: volume -10000..0, pan -10000 (left) ..10000.
void SetVoiceGains(TVoice& voice, int32_t volume, int32_t pan);

class TSoundMixer {
 public:
  TSoundMixer() = default;
  TSoundMixer(const TSoundMixer&) = delete;
  TSoundMixer& operator=(const TSoundMixer&) = delete;

  std::mutex& Lock() { return lock_; }

  // The output's format; set before the output starts pulling.
  void SetOutputFormat(int rate, int channels);
  int Rate() const { return rate_; }
  int Channels() const { return channels_; }

  // Under Lock(): start and stop mixing a voice (Playing follows).
  void Start(TVoice& voice);
  void Stop(TVoice& voice);

  // Mixes the next frames into out (frames * Channels() samples) and advances every
  // playing voice. Takes the lock.
  void Render(int16_t* out, int frames);
  // Advances the voices as Render would, without producing samples. Takes the lock.
  void Skip(int64_t frames);
  // Whether any voice is playing (an output may rest while none is). Takes the lock.
  bool Playing();
  // Frames rendered or skipped since the mixer began.
  uint64_t FramesRendered() const { return rendered_.load(std::memory_order_relaxed); }

 private:
  static constexpr int kChunkFrames = 1024;
  void MixChunk(int frames, bool produce);
  void MixVoice(TVoice& voice, int frames, bool produce);

  std::mutex lock_;
  int rate_ = 48000;
  int channels_ = 2;
  TVoice* first_ = nullptr;
  std::atomic<uint64_t> rendered_{0};
  float accumulator_[kChunkFrames * 2] = {};
};

// The one mixer of the process.
TSoundMixer& Mixer();

}  // namespace dsound
