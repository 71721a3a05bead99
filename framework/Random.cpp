/*
 * Each call advances the shared RandSeed once before using it, so the sequence depends only on the
 * seed and the number of calls.
 */
#include <vantir/framework/Random.h>

#include <chrono>

namespace {
uint32_t Step() {
  RandSeed = RandSeed * 134775813u + 1u;
  return RandSeed;
}
}  // namespace

void Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  RandSeed = static_cast<uint32_t>(ns ^ (ns >> 32));
}

int32_t Random(int32_t range) {
  const uint32_t seed = Step();
  if (range <= 0) return 0;
  // The high 32 bits of seed * range fall in [0, range): for example, seed 0x80000000 with range
  // 10 gives 5.
  return static_cast<int32_t>((static_cast<uint64_t>(seed) * static_cast<uint32_t>(range)) >> 32);
}

double Random() { return static_cast<double>(Step()) / 4294967296.0; }
