#include <vantir/bitmaps/CompressedPicture.h>

#include <cstring>
#include <memory>

#include <vantir/bitmaps/DIB.h>
#include <vantir/bitmaps/DIBConsts.h>
#include <vantir/framework/SysUtils.h>

// stb's decoder, compiled here once; only PNG, and from memory (the file has been
// read by then).
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace {

constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};

template <size_t N>
bool StartsWith(const uint8_t* head, size_t size, const uint8_t (&signature)[N]) {
  return size >= N && std::memcmp(head, signature, N) == 0;
}

const char* FormatName(const uint8_t* data, size_t size) {
  return StartsWith(data, size, kPngSignature) ? "PNG" : "JPEG";
}

struct TStbFree {
  void operator()(void* pixels) const { stbi_image_free(pixels); }
};

// 16-bit channels to 8 bits: v / 257, the inverse of widening by repeating the byte
// (and what ImageMagick gives).
uint8_t Narrow(uint16_t value) { return static_cast<uint8_t>(value / 257); }

template <typename Channel>
void CopyPixels(TDIB& dib, const Channel* rgba, int width, int height) {
  for (int y = 0; y < height; ++y) {
    uint8_t* row = dib.TopRow() + static_cast<intptr_t>(y) * dib.RowStep();
    const Channel* source = rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    for (int x = 0; x < width; ++x, source += 4, row += 4) {
      if constexpr (sizeof(Channel) == 1) {
        row[0] = source[2];
        row[1] = source[1];
        row[2] = source[0];
      } else {
        row[0] = Narrow(source[2]);
        row[1] = Narrow(source[1]);
        row[2] = Narrow(source[0]);
      }
      row[3] = 0;
    }
  }
}

// The decoder grows its buffer for the image data to what each chunk's length says
// before it reads the chunk: a length past the end of the file would have it allocate
// up to 2 GB for nothing. The chunks are walked first, each of them within the file.
bool ChunksWithinFile(const uint8_t* data, size_t size) {
  for (size_t at = sizeof kPngSignature; at < size;) {
    if (size - at < 12) return false;
    const uint8_t* p = data + at;
    const size_t length = (size_t{p[0]} << 24) | (size_t{p[1]} << 16) | (size_t{p[2]} << 8) | p[3];
    if (size - at - 12 < length) return false;
    if (std::memcmp(p + 4, "IEND", 4) == 0) return true;
    at += 12 + length;
  }
  return false;
}

}  // namespace

#if VANTIR_JPEG
void ReadJpegPicture(TDIB& dib, const uint8_t* data, size_t size);  // JpegPicture.cpp
#endif

bool IsCompressedPicture(const uint8_t* head, size_t size) {
  return StartsWith(head, size, kPngSignature) || StartsWith(head, size, kJpegSignature);
}

void ReadCompressedPicture(TDIB& dib, const uint8_t* data, size_t size) {
  const char* format = FormatName(data, size);
  if (size > static_cast<size_t>(INT32_MAX)) throw EInvalidGraphic(Format(SInvalidPicture, format, "too large"));
  // JPEG goes to libjpeg-turbo where the build has it. The JPEG decoder of stb's reader
  // as Debian has it writes and reads past its Huffman tables on damaged files (found
  // by fuzzing within minutes): without libjpeg-turbo (the page) JPEG files are known
  // and refused rather than handed to it.
  if (!StartsWith(data, size, kPngSignature)) {
#if VANTIR_JPEG
    return ReadJpegPicture(dib, data, size);
#else
    throw EInvalidGraphic(Format(SInvalidPicture, format, "not supported"));
#endif
  }
  if (!ChunksWithinFile(data, size)) throw EInvalidGraphic(Format(SInvalidPicture, format, "truncated"));
  const auto* bytes = static_cast<const stbi_uc*>(data);
  const int length = static_cast<int>(size);
  int width = 0, height = 0, channels = 0;
  // The size first, so that a header asking for more than may be held is refused
  // before anything is allocated for it.
  if (!stbi_info_from_memory(bytes, length, &width, &height, &channels))
    throw EInvalidGraphic(Format(SInvalidPicture, format, stbi_failure_reason()));
  if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) * 4 > PixelMemoryLimit())
    throw EInvalidGraphic(Format(SInvalidPicture, format, "too large"));
  const bool wide = stbi_is_16_bit_from_memory(bytes, length) != 0;
  std::unique_ptr<void, TStbFree> pixels(
      wide ? static_cast<void*>(stbi_load_16_from_memory(bytes, length, &width, &height, &channels, 4))
           : static_cast<void*>(stbi_load_from_memory(bytes, length, &width, &height, &channels, 4)));
  if (!pixels) throw EInvalidGraphic(Format(SInvalidPicture, format, stbi_failure_reason()));
  TDIB read;
  read.Resize(width, height, 32);
  read.PixelBuffer();  // its own, writable rows
  if (wide)
    CopyPixels(read, static_cast<const uint16_t*>(pixels.get()), width, height);
  else
    CopyPixels(read, static_cast<const uint8_t*>(pixels.get()), width, height);
  dib.Assign(&read);
}
