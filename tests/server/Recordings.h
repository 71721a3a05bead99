#pragma once
// Recordings for the tests: real games played headless by the game's own autoplay,
// and made-up ones whose claims no replay reaches.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "game/HeadlessPlay.h"
#include "game/PlayOptions.h"
#include "game/Replay.h"

namespace test_server {

// The recording of a whole game on `seed`, played by the autoplay (cached per seed).
inline std::string RealRecording(uint32_t seed) {
  static std::map<uint32_t, std::string> made;
  if (auto it = made.find(seed); it != made.end()) return it->second;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vantir_ranking_rec_" + std::to_string(::getpid()) + "_" +
                                                std::to_string(seed) + ".vrp");
  TPlayOptions options;
  options.Headless = true;
  options.Seed = seed;
  options.RecordFile = file.string();
  std::FILE* out = std::tmpfile();
  const int status = RunHeadless(options, true, out, stderr);
  std::fclose(out);
  if (status != 0) throw std::runtime_error("the headless game failed");
  std::ifstream in(file, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::filesystem::remove(file);
  return made[seed] = bytes;
}

// A recording that claims `score` for a game that ended; its frames were never played.
inline std::string MadeUpRecording(uint32_t seed, int32_t score) {
  TReplay replay;
  replay.Seed = seed;
  for (int i = 0; i < 100; ++i) replay.AddFrame({0, 300});
  replay.Result.Score = score;
  replay.Result.FramesPlayed = 100;
  replay.Result.EndFrame = 100;
  return EncodeReplay(replay);
}

}  // namespace test_server
