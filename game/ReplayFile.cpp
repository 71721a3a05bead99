// The replay file: encoding, decoding with its checks, and safe reading and writing.
#include <array>
#include <cstring>

#include <vantir/framework/Files.h>
#include "game/LimitedFile.h"
#include "game/Replay.h"
#include "game/ShownValue.h"

namespace {

constexpr char kMagic[8] = {'V', 'N', 'T', 'R', 'R', 'P', 'L', 'Y'};
// 20 bytes: magic 8, version 2, flags 2, seed 4, run count 4.
constexpr size_t kHeaderSize = 8 + 2 + 2 + 4 + 4;
// 11 bytes per run: frames 4, the five state bytes, paddle speed 2.
constexpr size_t kRunSize = 4 + 5 + 2;
constexpr size_t kResultSize = 6 * 4;
constexpr size_t kChecksumSize = 4;
// Far beyond any game (hours of frames, each a run of its own); a larger file is
// not one of ours and is refused before it is read into memory.
constexpr size_t kMaxFileSize = 64 << 20;

uint32_t Crc32(const char* data, size_t size) {
  // The lookup table is built once, on the first call, and shared by later ones.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // The register starts with all bits set and is inverted at the end, as CRC-32 requires; an empty
  // input gives 0.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i)
    crc = table[(crc ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Writes the low byte first and drops bytes beyond `bytes`, so the states fit in 5 bytes and the
// speed in 2.
void PutLE(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

class TByteReader {
 public:
  TByteReader(const std::string& bytes, size_t at) : bytes_(bytes), at_(at) {}
  // The caller has checked the size; this only assembles the value.
  uint64_t Get(int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
      value |= uint64_t{static_cast<uint8_t>(bytes_[at_ + static_cast<size_t>(i)])} << (8 * i);
    at_ += static_cast<size_t>(count);
    return value;
  }
  // Reads the four bytes as two's complement, so a stored -1 (all bytes 0xFF) comes back as -1.
  int32_t GetInt32() { return static_cast<int32_t>(static_cast<uint32_t>(Get(4))); }

 private:
  const std::string& bytes_;
  size_t at_;
};

// Every version of the file ends in the CRC-32 of all that comes before it.
bool ChecksumHolds(const std::string& bytes) {
  // A file shorter than 4 bytes has no room for a checksum and counts as failing it.
  if (bytes.size() < kChecksumSize) return false;
  TByteReader tail(bytes, bytes.size() - kChecksumSize);
  return tail.Get(4) == Crc32(bytes.data(), bytes.size() - kChecksumSize);
}

// Every message starts with the file's name, so the player can tell which file is meant.
[[noreturn]] void Damaged(const std::string& name, const std::string& what) {
  throw EReplayError(ShownValue(name) + ": " + what);
}

void CheckResult(const std::string& name, const TReplay& replay) {
  const TPlayResult& r = replay.Result;
  // FrameCount sums the runs in 64 bits, so a total that overflows 32 bits cannot match by
  // wrapping.
  if (r.FramesPlayed != replay.FrameCount())
    Damaged(name, Format("damaged replay file (%u frames played, but the runs hold %llu)",
                         r.FramesPlayed, static_cast<unsigned long long>(replay.FrameCount())));
  if (r.EndFrame > r.FramesPlayed)
    Damaged(name, Format("damaged replay file (the game ends in frame %u of %u)", r.EndFrame,
                         r.FramesPlayed));
  if (r.Score < 0 || r.BlocksBroken < 0 || r.MaxSpeed < 0 || r.MaxChain < 0)
    Damaged(name, "damaged replay file (a negative result)");
}

}  // namespace

std::string EncodeReplay(const TReplay& replay) {
  std::string out(kMagic, sizeof kMagic);
  PutLE(out, kReplayVersion, 2);
  PutLE(out, 0, 2);
  PutLE(out, replay.Seed, 4);
  PutLE(out, replay.Runs.size(), 4);
  for (const TReplayRun& run : replay.Runs) {
    PutLE(out, run.Frames, 4);
    PutLE(out, run.Input.States, 5);
    // The speed is stored in 16 bits; decoding accepts only 100, 300 and 500.
    PutLE(out, static_cast<uint16_t>(run.Input.PaddleSpeed), 2);
  }
  const TPlayResult& r = replay.Result;
  // Negative values go out as their two's complement bit pattern; CheckResult refuses them when
  // the file is read.
  for (int32_t v : {r.Score, r.BlocksBroken, r.MaxSpeed, r.MaxChain}) PutLE(out, static_cast<uint32_t>(v), 4);
  PutLE(out, r.FramesPlayed, 4);
  PutLE(out, r.EndFrame, 4);
  // The checksum covers header, runs and result, everything written so far.
  PutLE(out, Crc32(out.data(), out.size()), 4);
  return out;
}

TReplay DecodeReplay(const std::string& bytes, const std::string& name) {
  // Only the bytes present are compared, so "VNTR" alone passes here and is reported below as
  // truncated; an empty file is reported as not a replay file.
  const size_t magicSeen = std::min(bytes.size(), sizeof kMagic);
  if (std::memcmp(bytes.data(), kMagic, magicSeen) != 0 || bytes.empty())
    Damaged(name, "not a replay file");
  if (bytes.size() < kHeaderSize) Damaged(name, "truncated replay file");
  TByteReader header(bytes, sizeof kMagic);
  const auto version = static_cast<uint16_t>(header.Get(2));
  if (version != kReplayVersion) {
    // Only an intact file is of another version; a damaged version field is damage.
    if (!ChecksumHolds(bytes))
      Damaged(name, "damaged replay file (checksum mismatch)");
    Damaged(name, Format("replay format version %u is not supported (this program reads version %u)",
                         version, kReplayVersion));
  }
  // Flags are read now but refused only after the size and checksum checks, so a damaged file is
  // reported as damage first.
  const auto flags = static_cast<uint16_t>(header.Get(2));
  TReplay replay;
  replay.Seed = static_cast<uint32_t>(header.Get(4));
  const uint64_t runCount = header.Get(4);
  // runCount comes from 32 bits, so its product with 11 cannot overflow 64 bits; two runs need 20
  // + 22 + 24 + 4 = 70 bytes.
  const uint64_t expected = kHeaderSize + runCount * kRunSize + kResultSize + kChecksumSize;
  if (bytes.size() < expected) Damaged(name, "truncated replay file");
  if (bytes.size() > expected) Damaged(name, "damaged replay file (bytes after its end)");
  // The size must match before the checksum is tested, so the checksum is read from where the
  // format puts it.
  if (!ChecksumHolds(bytes)) Damaged(name, "damaged replay file (checksum mismatch)");
  if (flags != 0) Damaged(name, Format("damaged replay file (unknown flags %u)", flags));

  TByteReader in(bytes, kHeaderSize);
  // The size check has already confirmed that every run is present, so this reserve is bounded by
  // the file's real length.
  replay.Runs.reserve(static_cast<size_t>(runCount));
  // Runs are counted from 1 in the messages.
  for (uint64_t i = 1; i <= runCount; ++i) {
    TReplayRun run;
    run.Frames = static_cast<uint32_t>(in.Get(4));
    run.Input.States = in.Get(5);
    run.Input.PaddleSpeed = static_cast<int32_t>(in.Get(2));
    if (run.Frames == 0) Damaged(name, Format("damaged replay file (run %llu has no frames)", i));
    // Any bit at or above kInputStateCount is a state the input component does not have.
    if (run.Input.States & ~kInputStateMask)
      Damaged(name, Format("damaged replay file (run %llu holds unknown input states)", i));
    if (!IsPaddleSpeed(run.Input.PaddleSpeed))
      Damaged(name, Format("damaged replay file (run %llu has paddle speed %d)", i, run.Input.PaddleSpeed));
    replay.Runs.push_back(run);
  }
  TPlayResult& r = replay.Result;
  r.Score = in.GetInt32();
  r.BlocksBroken = in.GetInt32();
  r.MaxSpeed = in.GetInt32();
  r.MaxChain = in.GetInt32();
  r.FramesPlayed = static_cast<uint32_t>(in.Get(4));
  r.EndFrame = static_cast<uint32_t>(in.Get(4));
  // The result is checked against the runs only after all of them have passed their own checks.
  CheckResult(name, replay);
  return replay;
}

TReplay ReadReplay(const std::string& fileName) {
  std::string bytes, error;
  // A file over 64 MiB is refused before it is read, and a read failure is reported as an
  // EReplayError with the reason.
  if (!ReadLimitedFile(fileName, kMaxFileSize, bytes, error))
    Damaged(fileName, "cannot read the replay file (" + error + ")");
  return DecodeReplay(bytes, fileName);
}

void WriteReplay(const std::string& fileName, const TReplay& replay) {
  ReplaceFileText(fileName, EncodeReplay(replay));
}
