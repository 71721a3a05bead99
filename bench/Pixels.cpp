// The platform's pixel work per frame: presenting a 320 x 480 frame into a window,
// format conversions, and a line of heads-up text.
#include <benchmark/benchmark.h>

#include <vantir/platform/pixels/Pixels.h>
#include <vantir/platform/windows/Screen.h>
#include <vantir/platform/gdi/WinGdi.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/headless/HeadlessHost.h>

namespace {

// The whole 320 x 480 source frame, shared by the copy and present benchmarks.
const RECT kFrame{0, 0, 320, 480};

// scale only grows the destination, so the source stays at 320 x 480 and items count source
// pixels: Stretch32Twice reports 153,600 items per iteration while writing 640 x 960 = 614,400
// pixels.
void BM_Copy(benchmark::State& state, int fromBits, int toBits, int scale) {
  TPixelBuffer from(320, 480, fromBits), to(320 * scale, 480 * scale, toBits);
  // The palette is filled only for an 8-bit source; for any other depth the loop ends before its
  // first pass.
  for (int i = 0; i < 256 && fromBits == 8; ++i)
    from.Colors()[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i * 3), static_cast<BYTE>(i * 7), 0};
  // Varied pixels, so that no run of one colour flatters the conversion.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 320; ++x) FillRawPixels(from.View(), RECT{x, y, x + 1, y + 1}, static_cast<uint32_t>(x * 7 + y * 13));
  // The target covers the whole destination, so at scale 2 the copy stretches the frame to double
  // size on both sides.
  const RECT target{0, 0, 320 * scale, 480 * scale};
  for (auto _ : state) CopyPixels(to.View(), target, from.View(), kFrame);
  state.SetItemsProcessed(state.iterations() * 320 * 480);
}
BENCHMARK_CAPTURE(BM_Copy, Same32, 32, 32, 1);
BENCHMARK_CAPTURE(BM_Copy, Palette8To32, 8, 32, 1);
BENCHMARK_CAPTURE(BM_Copy, From32To16, 32, 16, 1);
BENCHMARK_CAPTURE(BM_Copy, From16To32, 16, 32, 1);
BENCHMARK_CAPTURE(BM_Copy, Stretch32Twice, 32, 32, 2);

void BM_PresentFrameIntoWindow(benchmark::State& state) {
  THeadlessHost host;
  SetHost(&host);
  HWND form = CreateWindowExA(0, "Form", "", WS_VISIBLE, 100, 100, 320, 480, nullptr, nullptr, nullptr);
  HWND display = CreateWindowExA(0, "Display", "", WS_CHILD | WS_VISIBLE, 0, 0, 320, 480, form, nullptr, nullptr);
  TPixelBuffer frame(320, 480, 32);
  POINT origin{0, 0};
  // Turns the display's client origin into screen coordinates, so the destination lies where the
  // child window actually sits.
  ClientToScreen(display, origin);
  for (auto _ : state) PutScreenPixels(frame.View(), kFrame, Bounds(origin.x, origin.y, 320, 480), display);
  DestroyWindow(form);
  SetHost(nullptr);
}
BENCHMARK(BM_PresentFrameIntoWindow);

void BM_TextOutHeadsUpLine(benchmark::State& state) {
  TPixelBuffer frame(320, 480, 32);
  const TPixelView& v = frame.View();
  // A device context drawing straight into the frame buffer's 32-bit pixels.
  HDC dc = CreateDCOverPixels(v.bits, v.width, v.height, v.pitch, 32, 0, 0, 0);
  LOGFONTA lf;
  lf.lfFaceName = "ＭＳ Ｐゴシック";
  // A negative height asks GDI for a character height of 12 rather than a cell height.
  lf.lfHeight = -12;
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  // Only the glyphs are written, and the pixels behind them are left as they are.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  for (auto _ : state) TextOutA(dc, 4, 4, "得点 123456  パワー 350  連鎖 12");
  // The old font is selected back first, so the new font is not deleted while the context still
  // holds it.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}
BENCHMARK(BM_TextOutHeadsUpLine);

}  // namespace
