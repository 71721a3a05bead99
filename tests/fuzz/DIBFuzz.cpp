// The bitmap's readers over arbitrary bytes: data form, file form and picture form,
// RLE expansion, and the round trip of whatever was accepted.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <vantir/bitmaps/DIB.h>
#include "tests/fuzz/DIBForms.h"
#include <vantir/framework/SysUtils.h>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void Exercise(TDIB& dib) {
  if (dib.IsEmpty()) return;
  // What was accepted writes back into a form that reads back the same.
  TMemoryStream first;
  dib.WriteDataForm(first);
  Check(first.Size() == dib.Image().InfoSize + dib.ImageSize());
  TDIB again;
  first.SetPosition(0);
  again.ReadDataForm(first);
  TMemoryStream second;
  again.WriteDataForm(second);
  Check(first.Bytes() == second.Bytes());
  // Expanding RLE pixels, bounded here so that a run stays fast; the readers
  // themselves refuse pictures beyond their pixel memory limit.
  if (int64_t{dib.Image().Height} * ((int64_t{dib.BitsPerPixel()} * dib.Width() + 31) / 32 * 4) <=
      (16 << 20)) {
    TDIB copy;
    copy.Assign(&dib);
    copy.PutPixel(copy.Width() - 1, 0, 0xFFFFFFFF);
    copy.PutPixel(0, copy.Height() - 1, 0);
    Check(!copy.Image().IsRLE);
    Check(copy.ImageSize() == copy.RowPitch() * copy.Height());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream s;
  for (int form = 0; form < kDIBForms; ++form) {
    try {
      TDIB dib;
      ReadDIBForm(dib, form, s, data, size);
      Exercise(dib);
    } catch (const Exception&) {
      // Refused input is the expected outcome for most bytes.
    }
  }
  return 0;
}
