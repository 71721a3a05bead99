// Draws whatever the bitmap's readers accept (data, file and picture forms, RLE
// included) into a small canvas: whole, stretched, mirrored, cut and far off, before
// and after its pixels are made its own.
#include <cstdint>
#include <cstdlib>

#include <vantir/bitmaps/DIB.h>
#include "tests/fuzz/DIBForms.h"
#include <vantir/framework/Canvas.h>
#include <vantir/framework/Graphics.h>
#include <vantir/framework/SysUtils.h>

namespace {

constexpr int kSide = 16;

// A 32-bit section to draw on, with a canvas over it.
struct TTarget {
  TTarget() {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = kSide;
    info.bmiHeader.biHeight = kSide;
    info.bmiHeader.biBitCount = 32;
    dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, section);
    canvas.SetHandle(dc);
  }
  ~TTarget() {
    canvas.SetHandle(nullptr);
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP section;
  HGDIOBJ old;
  TCanvas canvas;
};

void DrawEveryWay(TDIB& dib, TTarget& target) {
  const int w = dib.Width(), h = dib.Height();
  const RECT rects[] = {
      {0, 0, w, h},           {0, 0, kSide, kSide},      {kSide, kSide, 0, 0},
      {-w / 2, -h / 2, w, h}, {3, 5, 4, 6},              {kSide - 1, 0, kSide + w, 1},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},      {INT32_MAX - 2, 0, INT32_MAX, kSide},
  };
  for (const RECT& r : rects) dib.DrawInto(target.canvas, r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pictures of more than 16 MiB are refused here, so that a run stays fast.
  SetPixelMemoryLimit(16 << 20);
  TTarget target;
  TMemoryStream s;
  for (int form = 0; form < kDIBForms; ++form) {
    try {
      TDIB dib;
      ReadDIBForm(dib, form, s, data, size);
      if (dib.IsEmpty()) continue;
      DrawEveryWay(dib, target);
      DrawEveryWay(dib, target);  // the second time from what the first one kept
      TDIB own;
      own.Assign(&dib);
      own.PutPixel(0, 0, 1);
      DrawEveryWay(own, target);
      own.DrawingCanvas().Draw(-1, -1, &dib);  // a section as the target
    } catch (const Exception&) {
      // Refused input is the expected outcome for most bytes.
    }
  }
  return 0;
}
