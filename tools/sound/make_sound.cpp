// Synthesises the game's hit sound "snd": 0.25 s of 16-bit stereo at 48 kHz, about
// 150 ms of low hum, then a low thump that peaks at 29,359 some 17 ms in and dies
// away over the last 80 ms; the right channel a little softer and later than the
// left. Writes it as a RIFF WAVE file; with --check, compares it with the file given.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <vantir/framework/Streams.h>
#include <vantir/sound/Wave.h>

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 12000;
constexpr int kThumpStart = 7200;  // 150 ms
constexpr double kPi = 3.14159265358979323846;
constexpr double kPeak = 29359.0;

double Hum(double t) { return 520.0 * std::sin(2 * kPi * 55 * t) + 180.0 * std::sin(2 * kPi * 110 * t + 0.4); }

// The thump without scale: a falling low tone under a quick swell and a long decay.
double Thump(double t) {
  if (t < 0) return 0;
  const double envelope = t < 0.02 ? std::sin(kPi / 2 * t / 0.02) : std::exp(-(t - 0.02) / 0.022);
  const double phase = 2 * kPi * (48 * t + 30 * 0.04 * (1 - std::exp(-t / 0.04)));
  return envelope * std::sin(phase);
}

int16_t Clip(double v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); }

std::vector<int16_t> Samples() {
  double loudestThump = 0;
  for (int i = kThumpStart; i < kFrames; ++i)
    loudestThump = std::max(loudestThump, std::fabs(Thump(static_cast<double>(i - kThumpStart) / kRate)));
  std::vector<double> mix(2 * kFrames);
  for (int i = 0; i < kFrames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double u = static_cast<double>(i - kThumpStart) / kRate;
    // The last 5 ms fade out, so that the sound ends at rest.
    const double fade = std::min(1.0, static_cast<double>(kFrames - 1 - i) / 240.0);
    mix[2 * i] = fade * (kPeak / loudestThump * Thump(u) + Hum(t));
    mix[2 * i + 1] = fade * (0.93 * kPeak / loudestThump * Thump(u - 0.0004) + 0.9 * Hum(t + 0.001));
  }
  // The hum adds to the thump: the whole is scaled so that the left channel's loudest
  // point, taken positive, is the peak exactly.
  double high = 0, low = 0;
  for (int i = 0; i < kFrames; ++i) {
    high = std::max(high, mix[2 * i]);
    low = std::min(low, mix[2 * i]);
  }
  const double sign = -low > high ? -1.0 : 1.0;
  const double scale = kPeak / (sign > 0 ? high : -low);
  std::vector<int16_t> samples(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) samples[i] = Clip(sign * scale * mix[i]);
  return samples;
}

std::vector<uint8_t> WaveFile() {
  const std::vector<int16_t> samples = Samples();
  const uint8_t format[16] = {1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0x00, 0xEE, 0x02, 0, 4, 0, 16, 0};
  TWave wave;
  wave.ResizeFormat(sizeof format);
  std::copy(format, format + sizeof format, wave.FormatRecord());
  wave.ResizeSamples(static_cast<int32_t>(samples.size() * 2));
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto v = static_cast<uint16_t>(samples[i]);
    wave.SampleBytes()[2 * i] = static_cast<uint8_t>(v);
    wave.SampleBytes()[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  TMemoryStream stream;
  wave.WriteWave(stream);
  return stream.Bytes();
}

std::vector<uint8_t> FileContent(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args.size() > 2 || (args.size() == 2 && args[0] != "--check")) {
    std::fprintf(stderr, "usage: make_sound [--check] <file.wav>\n");
    return 2;
  }
  const std::string& path = args.back();
  const std::vector<uint8_t> made = WaveFile();
  if (args.size() == 2) {
    if (FileContent(path) == made) return 0;
    std::fprintf(stderr, "%s differs from the sound made now\n", path.c_str());
    return 1;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const bool written = f && std::fwrite(made.data(), 1, made.size(), f) == made.size();
  if (f && std::fclose(f) != 0) return 1;
  if (!written) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return written ? 0 : 1;
}
