// Reading the game's six pictures from their stored picture forms, and drawing a
// picture over a whole 320 x 480 play field.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <vantir/bitmaps/DIB.h>
#include <vantir/framework/Canvas.h>

namespace {

const std::filesystem::path kArt =
    std::filesystem::path(VANTIR_SOURCE_DIR) / "game" / "art";

std::vector<std::vector<uint8_t>> PictureForms() {
  std::vector<std::vector<uint8_t>> forms;
  for (const char* name : {"ball", "p1", "p2", "p3", "block", "block2"}) {
    TDIB dib;
    dib.LoadFromFile((kArt / (std::string(name) + ".bmp")).string());
    TPicture picture;
    picture.SetGraphic(&dib);
    TMemoryStream s;
    picture.WriteData(s);
    forms.push_back(s.Bytes());
  }
  return forms;
}

void ReadSixPictureForms(benchmark::State& state) {
  const auto forms = PictureForms();
  TMemoryStream stream;
  for (auto _ : state) {
    for (const auto& form : forms) {
      stream.Clear();
      stream.WriteBuffer(form.data(), static_cast<int64_t>(form.size()));
      stream.SetPosition(0);
      TPicture picture;
      picture.ReadData(stream);
      benchmark::DoNotOptimize(picture.Graphic());
    }
  }
  state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(ReadSixPictureForms);

// Arg 0: the picture in plain memory; 1: as a section with a device context.
void DrawIntoPlayField(benchmark::State& state) {
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 320;
  info.bmiHeader.biHeight = -480;
  info.bmiHeader.biBitCount = 32;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP field = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, field);
  TCanvas canvas;
  canvas.SetHandle(dc);
  TDIB dib;
  dib.LoadFromFile((kArt / "block2.bmp").string());
  if (state.range(0)) dib.EnsureSection();
  const RECT whole{0, 0, 320, 480};
  for (auto _ : state) dib.DrawInto(canvas, whole);
  state.SetItemsProcessed(state.iterations() * 320 * 480);
  canvas.SetHandle(nullptr);
  SelectObject(dc, old);
  DeleteObject(field);
  DeleteDC(dc);
}
BENCHMARK(DrawIntoPlayField)->Arg(0)->Arg(1);

// A compressed 8192 x 8192 picture (64 MiB of pixels from a few hundred kilobytes of
// runs) drawn over the play field again and again. Arg 0: through the bitmap, which
// expands it on the first draw only; 1: its compressed pixels handed to the platform
// each time, which expands them on every call.
void DrawLargeRleAgain(benchmark::State& state) {
  constexpr int kSide = 8192;
  std::vector<uint8_t> form(40 + 1024);
  const int32_t header[] = {40, kSide, kSide};
  std::memcpy(form.data(), header, sizeof header);
  form[12] = 1;   // planes
  form[14] = 8;   // bits
  form[16] = 1;   // BI_RLE8
  for (int i = 0; i < 256; ++i) form[40 + 4 * i + 1] = static_cast<uint8_t>(i);
  std::vector<uint8_t> runs;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; x += 255) runs.insert(runs.end(), {255, static_cast<uint8_t>(x + y)});
    runs.insert(runs.end(), {0, 0});
  }
  runs.insert(runs.end(), {0, 1});
  const uint32_t size = static_cast<uint32_t>(runs.size());
  std::memcpy(form.data() + 20, &size, 4);
  form.insert(form.end(), runs.begin(), runs.end());
  TMemoryStream stream;
  stream.WriteBuffer(form.data(), static_cast<int64_t>(form.size()));
  stream.SetPosition(0);
  TDIB dib;
  dib.ReadDataForm(stream);

  BITMAPINFO info{};
  info.bmiHeader.biWidth = 320;
  info.bmiHeader.biHeight = -480;
  info.bmiHeader.biBitCount = 32;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP field = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, field);
  TCanvas canvas;
  canvas.SetHandle(dc);
  const RECT whole{0, 0, 320, 480};
  for (auto _ : state) {
    if (state.range(0) == 0)
      dib.DrawInto(canvas, whole);
    else
      StretchDIBits(dc, 0, 0, 320, 480, 0, 0, kSide, kSide, dib.Image().Bits, dib.Image().InfoBlock(),
                    DIB_RGB_COLORS, SRCCOPY);
  }
  canvas.SetHandle(nullptr);
  SelectObject(dc, old);
  DeleteObject(field);
  DeleteDC(dc);
}
BENCHMARK(DrawLargeRleAgain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
