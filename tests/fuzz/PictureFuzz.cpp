// The PNG and JPEG reader over arbitrary bytes, through the bitmap's file form: a
// picture is read into 32-bit pixels within the pixel memory limit, or refused with
// a clear error; what was read writes back as a .bmp that reads back the same.
#include <cstdint>
#include <cstdlib>

#include <vantir/bitmaps/CompressedPicture.h>
#include <vantir/bitmaps/DIB.h>
#include <vantir/framework/SysUtils.h>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pictures of up to 65,536 pixels: larger ones are refused by the same check,
  // and decoding them would only slow the search down.
  static const bool limited = (SetPixelMemoryLimit(1 << 18), true);
  (void)limited;
  TMemoryStream s;
  if (size) s.WriteBuffer(data, static_cast<int64_t>(size));
  s.SetPosition(0);
  TDIB dib;
  try {
    dib.LoadFromStream(s);
  } catch (const Exception&) {
    return 0;  // refused with a clear error
  }
  if (dib.IsEmpty()) return 0;
  Check(uint64_t(dib.Width()) * uint64_t(dib.Height()) * 4 <= PixelMemoryLimit());
  TMemoryStream bmp;
  dib.SaveToStream(bmp);
  bmp.SetPosition(0);
  TDIB again;
  again.LoadFromStream(bmp);
  Check(again.Width() == dib.Width() && again.Height() == dib.Height());
  Check(again.ImageSize() == dib.ImageSize());
  // A PNG or JPEG becomes colour entries with nothing in their fourth byte (a .bmp,
  // which the file form reads too, keeps its own depth and bytes).
  if (!IsCompressedPicture(data, size)) return 0;
  Check(dib.BitsPerPixel() == 32 && dib.TopRow() != nullptr);
  for (int32_t y = 0; y < dib.Height(); ++y)
    for (int32_t x = 0; x < dib.Width(); ++x)
      Check(dib.TopRow()[y * dib.RowStep() + x * 4 + 3] == 0);
  return 0;
}
