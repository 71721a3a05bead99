#pragma once
// The standard output of a command run by the shell: how the reader tests hear a
// reference decoder (ImageMagick's convert, vorbis-tools' oggdec) on the same file.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// None when the command cannot run or ends with a failure.
inline std::optional<std::vector<uint8_t>> CommandOutput(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::vector<uint8_t> out;
  uint8_t buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.insert(out.end(), buffer, buffer + n);
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

}  // namespace test_support
