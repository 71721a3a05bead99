#pragma once
// Ogg Vorbis files, read into a wave as 16-bit PCM. The wave's own RIFF reading stays
// in Wave.cpp; this format is decoded by stb's Vorbis reader (Debian's libstb-dev),
// which builds for the page as it is.
#include <cstddef>
#include <cstdint>

class TWave;

// The most sample bytes one decoded file may give: about 23 minutes of 48 kHz stereo.
constexpr int64_t kOggSampleByteLimit = int64_t{256} << 20;

// True when the first bytes are those of an Ogg stream.
bool IsOggStream(const uint8_t* head, size_t size);

// Decodes a whole Ogg Vorbis file held in memory into wave: a PCM format record (16
// bits a sample, the file's channels and rate) and the samples, channels interleaved.
// A file that cannot be decoded, or that decodes to more than maxSampleBytes, raises
// EWaveStreamError saying what is wrong, and the wave stays as it was.
void ReadOggVorbis(TWave& wave, const uint8_t* data, size_t size,
                   int64_t maxSampleBytes = kOggSampleByteLimit);
