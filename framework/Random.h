#pragma once
// Seeded random numbers: a 32-bit linear congruential generator, so that a fixed
// seed reproduces the same sequence (and with it the same game).
#include <cstdint>

// The generator's state; set it to replay a sequence.
inline uint32_t RandSeed = 0;

// Seeds the generator from the clock.
void Randomize();

// A uniform integer in [0, range): seed := seed * 134775813 + 1, then
// (seed * range) >> 32 over 64 bits. A range of 0 or less gives 0 (the seed still
// moves on).
int32_t Random(int32_t range);

// A uniform value in [0, 1).
double Random();
