// Reading the game's six pictures from their stored picture forms, and drawing a
// picture over a whole 320 x 480 play field.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bitmaps/DIB.h"
#include "framework/Canvas.h"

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

}  // namespace
