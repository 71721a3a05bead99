// Example 3: bitmaps.
//
// Opens a .bmp file (any form the bitmap reads: 1, 4, 8, 16, 24 or 32 bits
// a pixel, run-length packed, with the old 12-byte header or a newer one), shows it in
// a window of its size, and saves it again in the common form with the 40-byte header.
// This one makes its window and components in code rather than from a stored form.
//
//   example_bitmap IN.bmp OUT.bmp
//       shows IN.bmp until the window is closed (or Esc), then writes OUT.bmp
//   example_bitmap IN.bmp OUT.bmp --headless [--frames N]
//       the same without a window, for N frames (60)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <vantir/bitmaps/DIB.h>
#include <vantir/components/DXTimer.h>
#include <vantir/display/DXDraws.h>
#include <vantir/framework/Forms.h>
#include <vantir/platform/headless/HeadlessHost.h>
#include <vantir/platform/qt/QtHost.h>

int main(int argc, char** argv) {
  bool headless = false;
  uint32_t frames = 60;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--headless") {
      headless = true;
    } else if (a == "--frames" && i + 1 < argc) {
      frames = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a.rfind("--", 0) != 0) {
      files.push_back(a);
    } else {
      files.clear();
      break;
    }
  }
  if (files.size() != 2) {
    std::fprintf(stderr, "usage: %s IN.bmp OUT.bmp [--headless [--frames N]]\n", argv[0]);
    return 2;
  }

  // Reading fails with an exception that says what is wrong with the file.
  TDIB picture;
  try {
    picture.LoadFromFile(files[0]);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s: %s\n", files[0].c_str(), e.Message.c_str());
    return 1;
  }
  if (picture.Width() == 0 || picture.Height() == 0) {
    std::fprintf(stderr, "%s: the file holds no picture\n", files[0].c_str());
    return 1;
  }
  std::printf("%s: %d x %d, %d bits a pixel\n", files[0].c_str(), picture.Width(), picture.Height(),
              picture.BitsPerPixel());

  std::unique_ptr<THost> host;
  if (headless)
    host = std::make_unique<THeadlessHost>();
  else
    host = std::make_unique<TQtHost>(argc, argv);
  SetHost(host.get());
  Application->Initialize();
  // Headless there is nobody to read an error's message box: an error ends the run.
  bool failed = false;
  if (headless)
    Application->OnException = [&failed](TObject*, Exception& e) {
      std::fprintf(stderr, "%s\n", e.Message.c_str());
      failed = true;
      Application->Terminate();
    };
  Application->SetTitle(files[0]);

  // A form sized to the picture (within reason), filled by a display.
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetCaption(files[0]);
  form->SetBorderStyle(bsSingle);
  form->SetPosition(poScreenCenter);
  form->SetClientWidth(std::clamp(picture.Width(), 160, 1024));
  form->SetClientHeight(std::clamp(picture.Height(), 120, 768));
  auto* draw = new TDXDraw(form);  // the form owns and frees its components
  draw->SetParent(form);
  draw->SetAlign(alClient);

  // Each frame draws the picture centred on the back surface, scaled down to fit.
  auto* timer = new TDXTimer(form);
  uint32_t shown = 0;
  timer->OnTimer = [&](TObject*, int32_t) {
    if (!draw->IsDrawable()) return;
    TDirectDrawSurface* back = draw->BackSurface();
    back->ClearSurface(0);
    const double scale = std::min({1.0, static_cast<double>(back->Width()) / picture.Width(),
                                   static_cast<double>(back->Height()) / picture.Height()});
    const int w = static_cast<int>(picture.Width() * scale), h = static_cast<int>(picture.Height() * scale);
    const int x = (back->Width() - w) / 2, y = (back->Height() - h) / 2;
    TDirectDrawSurfaceCanvas* canvas = back->AcquireCanvas();
    picture.Draw(*canvas, RECT{x, y, x + w, y + h});
    canvas->ReleaseCanvas();  // before presenting: the canvas holds the surface locked
    draw->Present();
    ++shown;
    if (headless && shown == frames) Application->Terminate();
  };
  form->OnKeyDown = [form](TObject*, WORD& key, TShiftState) {
    if (key == VK_ESCAPE) form->Close();
  };
  form->KeyPreview = true;
  timer->SetActiveOnly(false);  // keeps showing while another window is in front
  timer->SetInterval(16);
  // A stored form ends with every component's end of loading, which is where an
  // enabled timer starts; a timer made in code is told so itself.
  timer->Loaded();
  Application->Run();
  delete Application;
  Application = nullptr;
  SetHost(nullptr);

  // Saved always with the 40-byte header, whatever form the file had.
  try {
    picture.SaveToFile(files[1]);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s: %s\n", files[1].c_str(), e.Message.c_str());
    return 1;
  }
  std::printf("%u frames shown; saved %s\n", shown, files[1].c_str());
  return failed ? 1 : 0;
}
