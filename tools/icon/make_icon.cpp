// Draws the program's desktop icon from the game's own pictures (a block falling onto
// the ball above the paddle, on black) at one size and writes it as a PNG file. Every
// size is drawn afresh from the pictures: small sizes average what each pixel covers,
// large ones keep the pictures' pixels sharp.
//
//   make_icon <art folder> <output.png> [size]      (size 16 to 512, default 64)
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <vantir/bitmaps/DIB.h>

namespace {

// The scene is laid out on a 64 x 64 grid, the size the pictures were made for.
constexpr double kGrid = 64;

struct TImage {
  int size = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB, rows top-down
};

// Draws a 32-bit picture whose top left corner is at (left, top) of the grid, leaving
// out one colour. Each icon pixel takes the mean of what it covers, found by sampling.
void Place(TImage& icon, const std::string& file, double left, double top,
           int64_t transparent = -1) {
  TDIB dib;
  dib.LoadFromFile(file);
  if (dib.BitsPerPixel() != 32) throw std::runtime_error(file + ": not a 32-bit picture");
  const int w = dib.Width(), h = dib.Height();
  const uint8_t* bits = dib.PixelBuffer();
  auto pixel = [&](int x, int y) {  // stored bottom-up
    return reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(h - 1 - y) * w * 4)[x] &
           0xFFFFFF;
  };
  const double scale = icon.size / kGrid;  // icon pixels per grid unit
  const int samples = std::max(2, static_cast<int>(std::ceil(2 / scale)));
  const int x0 = static_cast<int>(std::floor(left * scale)), y0 = static_cast<int>(std::floor(top * scale));
  const int x1 = static_cast<int>(std::ceil((left + w) * scale)), y1 = static_cast<int>(std::ceil((top + h) * scale));
  for (int iy = std::max(0, y0); iy < std::min(icon.size, y1); ++iy)
    for (int ix = std::max(0, x0); ix < std::min(icon.size, x1); ++ix) {
      // What the picture leaves out or does not reach shows what lies beneath.
      const uint32_t under = icon.rgb[iy * icon.size + ix];
      uint32_t r = 0, g = 0, b = 0;
      for (int sy = 0; sy < samples; ++sy)
        for (int sx = 0; sx < samples; ++sx) {
          const double gx = (ix + (sx + 0.5) / samples) / scale - left;
          const double gy = (iy + (sy + 0.5) / samples) / scale - top;
          uint32_t c = under;
          if (gx >= 0 && gy >= 0 && gx < w && gy < h) {
            const uint32_t p = pixel(static_cast<int>(gx), static_cast<int>(gy));
            if (static_cast<int64_t>(p) != transparent) c = p;
          }
          r += c >> 16;
          g += (c >> 8) & 0xFF;
          b += c & 0xFF;
        }
      const uint32_t n = static_cast<uint32_t>(samples * samples);
      icon.rgb[iy * icon.size + ix] = ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n);
    }
}

uint32_t Crc32(const std::string& data) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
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

// RGB rows behind filter byte 0, deflated.
std::string Png(const TImage& icon) {
  std::string raw;
  for (int y = 0; y < icon.size; ++y) {
    raw += '\0';
    for (int x = 0; x < icon.size; ++x) {
      const uint32_t c = icon.rgb[y * icon.size + x];
      raw += static_cast<char>(c >> 16);
      raw += static_cast<char>(c >> 8);
      raw += static_cast<char>(c);
    }
  }
  uLongf length = compressBound(raw.size());
  std::string z(length, '\0');
  if (compress2(reinterpret_cast<Bytef*>(z.data()), &length, reinterpret_cast<const Bytef*>(raw.data()),
                raw.size(), Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("cannot compress the image");
  z.resize(length);

  std::string header;
  Put32(header, static_cast<uint32_t>(icon.size));
  Put32(header, static_cast<uint32_t>(icon.size));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  std::string png = "\x89PNG\r\n\x1a\n";
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", "");
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: make_icon <art folder> <output.png> [size]\n");
    return 2;
  }
  try {
    const std::string art = argv[1];
    TImage icon;
    icon.size = argc == 4 ? std::atoi(argv[3]) : 64;
    if (icon.size < 16 || icon.size > 512) throw std::runtime_error("the size must be 16 to 512");
    icon.rgb.assign(static_cast<size_t>(icon.size) * icon.size, 0);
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
