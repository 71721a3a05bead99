// JPEG files, decoded by libjpeg-turbo (Debian's libjpeg62-turbo), into a bitmap. Only
// where the library is found (the desktop); the page's build goes without and refuses
// JPEG files as CompressedPicture.cpp says.
#if VANTIR_JPEG

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <vantir/bitmaps/DIB.h>
#include <vantir/bitmaps/DIBConsts.h>
#include <vantir/bitmaps/DIBImage.h>
#include <vantir/framework/SysUtils.h>

// After the library's headers: it defines TRUE and FALSE as macros, which they declare
// as constants.
#include <jpeglib.h>

namespace {

// A progressive file may hold any number of scans, each decoded over the whole
// picture: a small damaged file could keep the decoder busy for minutes.
constexpr int kMostScans = 500;

// The decoder reports failures through a jump back to Decode, which holds nothing
// that needs destroying.
struct TJpegErrors {
  jpeg_error_mgr Manager;
  std::jmp_buf Back;
  char Why[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpBack(TJpegErrors& errors) { std::longjmp(errors.Back, 1); }

[[noreturn]] void Fail(j_common_ptr info) {
  auto& errors = *reinterpret_cast<TJpegErrors*>(info->err);
  (*info->err->format_message)(info, errors.Why);
  JumpBack(errors);
}

// Damaged data is a warning to the decoder, which goes on and fills what it could not
// read with grey; here it refuses the file, as a damaged PNG is refused.
void Warn(j_common_ptr info, int level) {
  if (level < 0) Fail(info);
}

void CountScans(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number <= kMostScans) return;
  auto& errors = *reinterpret_cast<TJpegErrors*>(info->err);
  std::snprintf(errors.Why, sizeof errors.Why, "more than %d scans", kMostScans);
  JumpBack(errors);
}

// The picture's pixels as red, green, blue bytes, rows from the top; false with the
// reason in `why`.
bool Decode(const uint8_t* data, size_t size, std::vector<uint8_t>& rgb, int& width, int& height,
            char (&why)[JMSG_LENGTH_MAX]) {
  jpeg_decompress_struct info;
  TJpegErrors errors;
  jpeg_progress_mgr progress;
  info.err = jpeg_std_error(&errors.Manager);
  errors.Manager.error_exit = Fail;
  errors.Manager.emit_message = Warn;
  if (setjmp(errors.Back)) {
    jpeg_destroy_decompress(&info);
    std::memcpy(why, errors.Why, sizeof why);
    return false;
  }
  jpeg_create_decompress(&info);
  progress.progress_monitor = CountScans;
  info.progress = &progress;
  // Nothing but the pixels is kept: a few times the picture's size, within the limit.
  info.mem->max_memory_to_use = static_cast<long>(PixelMemoryLimit());
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  const char* refused = nullptr;
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
    refused = "CMYK is not supported";
  else if (uint64_t{info.image_width} * info.image_height * 4 > PixelMemoryLimit())
    refused = "too large";
  if (refused) {
    jpeg_destroy_decompress(&info);
    std::snprintf(why, sizeof why, "%s", refused);
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  const size_t stride = size_t{info.output_width} * 3;
  try {
    rgb.resize(stride * info.output_height);
  } catch (const std::bad_alloc&) {
    jpeg_destroy_decompress(&info);
    std::snprintf(why, sizeof why, "too large");
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

void ReadJpegPicture(TDIB& dib, const uint8_t* data, size_t size) {
  std::vector<uint8_t> rgb;
  int width = 0, height = 0;
  char why[JMSG_LENGTH_MAX] = {};
  if (!Decode(data, size, rgb, width, height, why)) throw EInvalidGraphic(Format(SInvalidPicture, "JPEG", why));
  TDIB read;
  read.Resize(width, height, 32);
  read.PixelBuffer();  // its own, writable rows
  for (int y = 0; y < height; ++y) {
    uint8_t* row = read.TopRow() + static_cast<intptr_t>(y) * read.RowStep();
    const uint8_t* source = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (int x = 0; x < width; ++x, source += 3, row += 4) {
      row[0] = source[2];
      row[1] = source[1];
      row[2] = source[0];
      row[3] = 0;
    }
  }
  dib.Assign(&read);
}

#endif
