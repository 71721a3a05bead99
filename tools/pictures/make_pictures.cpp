// Draws the six pictures of the game's image list: the ball, the three paddles and the
// two blocks, each a 32-bit image with 8-8-8 masks. Writes them as .bmp files into the
// folder given; with --check, compares them with the files there instead.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <vantir/bitmaps/DIB.h>

namespace {

using Painter = std::function<uint32_t(int x, int y)>;

struct Picture {
  const char* name;
  int width;
  int height;
  Painter paint;
};

// Red row by row from the top in the first two paddles, green in all three.
constexpr uint8_t kRed[16] = {0x80, 0x85, 0x8A, 0x8F, 0x94, 0x99, 0x9E, 0xA3,
                              0xA8, 0xAC, 0xB1, 0xB6, 0xBB, 0xC0, 0xC5, 0xCA};
constexpr uint8_t kGreen[16] = {0x00, 0x09, 0x12, 0x1B, 0x24, 0x2D, 0x36, 0x3F,
                                0x48, 0x50, 0x59, 0x62, 0x6B, 0x74, 0x7D, 0x86};

uint32_t Ball(int x, int y) {
  static const int widths[12] = {8, 14, 18, 20, 22, 24, 26, 28, 28, 30, 30, 30};
  const int fromEdge = y < 16 ? y : 31 - y;
  const int w = fromEdge < 12 ? widths[fromEdge] : 32;
  const int left = (32 - w) / 2;
  if (x < left || x >= left + w) return 0xFFFFFF;
  // Four darker per row, with one step of three halfway down.
  const int level = y < 16 ? 0xFF - 4 * y : 0xC0 - 4 * (y - 16);
  return RGBEntry(static_cast<uint8_t>(level), static_cast<uint8_t>(level), 0);
}

uint32_t Block(int x, int y) {
  static const uint32_t rings[8] = {0xFF0000, 0xFF1A1A, 0xFF3434, 0xFF4D4D,
                                    0xFF6767, 0xFF8181, 0xFF9A9A, 0xFFB4B4};
  const int ring = std::min(std::min(x, 63 - x), std::min(y, 15 - y));
  return rings[std::min(ring, 7)];
}

// The stone of the second block: coarse patches of 32 greys and grey-greens with
// a little grain, from a fixed seed so that every build draws the same stone.
uint32_t Stone(int x, int y) {
  if (x == 63 || (y == 15 && x > 0)) return 0x000000;
  auto hash = [](uint32_t a, uint32_t b, uint32_t salt) {
    uint32_t h = a * 0x9E3779B1u ^ b * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
  };
  const uint32_t cellX = static_cast<uint32_t>(x) / 3, cellY = static_cast<uint32_t>(y) / 3;
  const int patch = static_cast<int>(hash(cellX, cellY, 1) % 16);
  const int grain = static_cast<int>(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 2) % 5) - 2;
  const int level = std::clamp(patch + grain, 0, 15);
  const bool green = hash(cellX / 2, cellY, 3) % 2 == 0;
  if (green) {
    const auto v = static_cast<uint8_t>(0x60 + 8 * level);  // 0x60 .. 0xD8
    return RGBEntry(v, static_cast<uint8_t>(v + 8), v);
  }
  const auto v = static_cast<uint8_t>(level == 15 ? 0xFF : 0x68 + 10 * level);  // 0x68 .. 0xF0, 0xFF
  return RGBEntry(v, v, v);
}

std::vector<Picture> Pictures() {
  return {
      {"ball", 32, 32, Ball},
      {"p1", 64, 16, [](int, int y) { return RGBEntry(kRed[y], kGreen[y], 0x00); }},
      {"p2", 64, 16, [](int, int y) { return RGBEntry(kRed[y], kGreen[y], 0xFF); }},
      {"p3", 64, 16, [](int, int y) { return RGBEntry(0xFF, kGreen[y], 0x00); }},
      {"block", 64, 16, Block},
      {"block2", 64, 16, Stone},
  };
}

std::vector<uint8_t> FileBytes(const Picture& p) {
  TDIB dib;
  dib.Resize(p.width, p.height, 32);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) dib.PutPixel(x, y, p.paint(x, y));
  TMemoryStream stream;
  dib.WriteFileForm(stream);
  return stream.Bytes();
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: make_pictures [--check] <folder>\n");
    return 2;
  }
  const std::string folder = argv[argc - 1];
  int faults = 0;
  for (const Picture& p : Pictures()) {
    const std::string path = folder + "/" + p.name + ".bmp";
    const std::vector<uint8_t> bytes = FileBytes(p);
    if (check) {
      std::ifstream in(path, std::ios::binary);
      const std::vector<uint8_t> there((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (there != bytes) {
        std::fprintf(stderr, "%s differs from what is drawn now\n", path.c_str());
        ++faults;
      }
      continue;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      ++faults;
    }
  }
  return faults ? 1 : 0;
}
