// The ranking file from any bytes: reading it (any length, any 8 bytes of date),
// listing its rows as the ranking window does, entering a result and saving. What
// was saved reads back byte for byte; nothing crashes, hangs or leaks.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <vantir/framework/DateTime.h>
#include <vantir/framework/SysUtils.h>
#include "game/Ranking.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

const std::filesystem::path& Directory() {
  static const std::filesystem::path dir = [] {
    // Every save syncs to disk: in memory where the machine offers it.
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    auto d = base / ("vantir-ranking-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

int32_t Int(const uint8_t* data, size_t size, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && at + i < size; ++i) v |= uint32_t{data[at + i]} << (8 * i);
  return static_cast<int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = (Directory() / "Vantir.rnk").string();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TRankingTable table;
  try {
    LoadRanking(table, 46000, file);
  } catch (const EInOutError&) {
    // A short file: the rows read keep the file's values.
  }
  for (int i = 1; i <= kRankedRows; ++i) {
    const std::string line = RankingLine(i, table[i], DateToStr(table[i].When));
    Check(!line.empty());
  }
  // A result from the bytes after the ten rows, named by the bytes themselves.
  const size_t extra = 480;
  const std::string name(reinterpret_cast<const char*>(data), std::min<size_t>(size, 40));
  EnterResult(table, Int(data, size, extra), Int(data, size, extra + 4), Int(data, size, extra + 8),
              46000, [&](const std::string&, const std::string&, const std::string&) { return name; });
  SaveRanking(table, file);
  TRankingTable again;
  LoadRanking(again, 0, file);
  Check(std::memcmp(again.TopTen(), table.TopTen(), sizeof(RankingRow) * kRankedRows) == 0);
  return 0;
}
