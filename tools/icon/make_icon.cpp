// Draws the program's 64 x 64 desktop icon from the game's own pictures (a block
// falling onto the ball above the paddle, on black) and writes it as a PNG file.
//
//   make_icon <art folder> <output.png>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bitmaps/DIB.h"

namespace {

constexpr int kSize = 64;

struct TImage {
  std::array<uint32_t, kSize * kSize> rgb{};  // 0x00RRGGBB
};

// Copies a 32-bit picture onto the icon at (left, top), leaving out one colour.
void Place(TImage& icon, const std::string& file, int left, int top, int64_t transparent = -1) {
  TDIB dib;
  dib.LoadFromFile(file);
  if (dib.BitsPerPixel() != 32) throw std::runtime_error(file + ": not a 32-bit picture");
  const uint8_t* bits = dib.PixelBuffer();
  for (int y = 0; y < dib.Height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(bits + (dib.Height() - 1 - y) * dib.Width() * 4);
    for (int x = 0; x < dib.Width(); ++x) {
      const uint32_t c = row[x] & 0xFFFFFF;
      const int ix = left + x, iy = top + y;
      if (static_cast<int64_t>(c) == transparent || ix < 0 || iy < 0 || ix >= kSize || iy >= kSize) continue;
      icon.rgb[iy * kSize + ix] = c;
    }
  }
}

uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char b : data) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void Put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void Chunk(std::string& png, const char* type, const std::string& body) {
  Put32(png, static_cast<uint32_t>(body.size()));
  const std::string typed = std::string(type) + body;
  png += typed;
  Put32(png, Crc32(typed));
}

// RGB rows behind filter byte 0, in stored (uncompressed) deflate blocks.
std::string Png(const TImage& icon) {
  std::string raw;
  for (int y = 0; y < kSize; ++y) {
    raw += '\0';
    for (int x = 0; x < kSize; ++x) {
      const uint32_t c = icon.rgb[y * kSize + x];
      raw += static_cast<char>(c >> 16);
      raw += static_cast<char>(c >> 8);
      raw += static_cast<char>(c);
    }
  }
  std::string z = "\x78\x01";
  for (size_t at = 0; at < raw.size(); at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z += static_cast<char>(at + n == raw.size() ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z += raw.substr(at, n);
  }
  uint32_t a = 1, b = 0;
  for (unsigned char ch : raw) {
    a = (a + ch) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, (b << 16) | a);

  std::string header;
  Put32(header, kSize);
  Put32(header, kSize);
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  std::string png = "\x89PNG\r\n\x1a\n";
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", "");
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icon <art folder> <output.png>\n");
    return 2;
  }
  try {
    const std::string art = argv[1];
    TImage icon;
    Place(icon, art + "/block.bmp", 0, 2);
    Place(icon, art + "/ball.bmp", 20, 18, 0xFFFFFF);
    Place(icon, art + "/p1.bmp", 0, 50);
    std::ofstream out(argv[2], std::ios::binary);
    out << Png(icon);
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_icon: %s\n", e.what());
    return 1;
  }
  return 0;
}
