// Example 2: sound and the frame timer.
//
// A short chime is made in code, sample by sample. Space plays it; pressed again
// while it still sounds, it plays once more on a copy of its buffer, so the chimes
// overlap. Up and Down change the frame timer's interval; the window shows the frame
// rate the timer reaches and how many copies are sounding.
//
//   example_sound                          in a window (silent without an audio device)
//   example_sound --headless [--frames N]  without a window, for N frames (300),
//                                          pressing Space now and then and listening
//                                          to what is mixed
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <vantir/platform/headless/HeadlessHost.h>
#include <vantir/platform/qt/QtHost.h>

#include "sound_form.h"  // TSoundFormFields: DXDraw, DXTimer, DXSound, DXWaveList

class TSoundForm : public TSoundFormFields {
  VANTIR_CLASS(TSoundForm)
 public:
  using TSoundFormFields::TSoundFormFields;

  void FormCreate(TObject* Sender);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void DXTimerTimer(TObject* Sender, int32_t LagCount);

  // How many copies of the chime are sounding now.
  int Sounding() const;

  TWaveCollectionItem* Chime = nullptr;
  int Plays = 0;
};

VANTIR_DEFINE_CLASS(TSoundForm, TSoundFormFields, [](auto& c) {
  c.Method("FormCreate", &TSoundForm::FormCreate);
  c.Method("FormKeyDown", &TSoundForm::FormKeyDown);
  c.Method("DXTimerTimer", &TSoundForm::DXTimerTimer);
})

TSoundForm* SoundForm = nullptr;

// A wave of 16-bit mono samples at `rate` per second: the format record of a RIFF
// WAVE, then the samples, little-endian.
void MakeChime(TWave& wave, int rate, double seconds) {
  const int channels = 1, bits = 16, align = channels * bits / 8;
  const uint16_t format[9] = {1,  // PCM
                              static_cast<uint16_t>(channels),
                              static_cast<uint16_t>(rate & 0xFFFF), static_cast<uint16_t>(rate >> 16),
                              static_cast<uint16_t>((rate * align) & 0xFFFF),
                              static_cast<uint16_t>((rate * align) >> 16),
                              static_cast<uint16_t>(align), static_cast<uint16_t>(bits), 0};
  wave.ResizeFormat(sizeof format);
  std::memcpy(wave.FormatRecord(), format, sizeof format);

  const int count = static_cast<int>(rate * seconds);
  wave.ResizeSamples(count * align);
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    // Two tones a fifth apart, fading out.
    const double v = (std::sin(2 * M_PI * 660 * t) + 0.5 * std::sin(2 * M_PI * 990 * t)) *
                     std::exp(-6 * t) * 0.5;
    const auto sample = static_cast<int16_t>(std::lround(v * 32767));
    std::memcpy(wave.SampleBytes() + i * align, &sample, sizeof sample);
  }
}

void TSoundForm::FormCreate(TObject*) {
  TWave wave;
  MakeChime(wave, 44100, 0.6);
  Chime = static_cast<TWaveCollectionItem*>(DXWaveList->Items()->Add());
  Chime->SetName("chime");
  Chime->SetWave(&wave);
  Chime->SetMaxPlayingCount(8);  // an ninth press cuts off the oldest copy
  Chime->ReloadItem();            // the sound device is open already: make its buffer now
}

void TSoundForm::FormKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_SPACE) {
    Chime->StartPlayback(false);  // on a free copy; returns at once
    ++Plays;
  } else if (Key == VK_UP || Key == VK_DOWN) {
    const int32_t interval = DXTimer->Interval() + (Key == VK_UP ? -4 : 4);
    DXTimer->SetInterval(std::clamp(interval, 0, 100));  // 0: as often as possible
  } else if (Key == VK_ESCAPE) {
    Close();
  }
}

int TSoundForm::Sounding() const {
  int n = 0;
  for (int i = 0; i < Chime->ExtraBuffers().Count(); ++i) n += Chime->ExtraBuffers()[i]->IsPlaying();
  return n;
}

void TSoundForm::DXTimerTimer(TObject*, int32_t) {
  if (!DXDraw->IsDrawable()) return;
  TDirectDrawSurface* back = DXDraw->BackSurface();
  back->ClearSurface(0);
  TDirectDrawSurfaceCanvas* canvas = back->AcquireCanvas();
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetColor(clWhite);
  canvas->TextOut(8, 8, "Frame rate: " + std::to_string(DXTimer->FramesPerSecond()) +
                            " (a frame every " + std::to_string(DXTimer->Interval()) + " ms)");
  canvas->TextOut(8, 32, "Chimes sounding: " + std::to_string(Sounding()));
  canvas->TextOut(8, 56, DXSound->DeviceOpen() ? "Space: chime   Up, Down: frame rate"
                                                : "No audio device: silent");
  canvas->ReleaseCanvas();  // before presenting: the canvas holds the surface locked
  DXDraw->Present();
}

// The headless run: Space is pressed every 20 frames, the audio the mix would send to
// a device is pulled after each frame, and after `frames` frames the program ends.
struct THeadlessReport {
  uint32_t Frames = 0;
  int MostSounding = 0;
  int Loudest = 0;  // the largest sample heard
};

void ScriptHeadlessRun(THeadlessHost& host, uint32_t frames, THeadlessReport& report) {
  TDXTimerEvent frame = SoundForm->DXTimer->OnTimer;
  SoundForm->DXTimer->OnTimer = [&host, frame, frames, &report](TObject* sender, int32_t lag) {
    if (report.Frames % 20 == 0) host.PressKey(SoundForm->Handle(), VK_SPACE);
    frame(sender, lag);
    for (int16_t s : host.RenderAudio(48000 * 16 / 1000))
      report.Loudest = std::max(report.Loudest, std::abs(static_cast<int>(s)));
    report.MostSounding = std::max(report.MostSounding, SoundForm->Sounding());
    if (++report.Frames == frames) Application->Terminate();
  };
}

int main(int argc, char** argv) {
  bool headless = false;
  uint32_t frames = 300;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--headless") {
      headless = true;
    } else if (a == "--frames" && i + 1 < argc) {
      frames = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      std::fprintf(stderr, "usage: %s [--headless [--frames N]]\n", argv[0]);
      return 2;
    }
  }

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
  Application->SetTitle("Sound and the frame timer");
  try {
    Application->CreateForm(SoundForm);  // reads sound.form, then runs FormCreate
  } catch (const Exception& e) {
    // A mistake in sound.form, or the form not compiled in (see sprites.cpp).
    std::fprintf(stderr, "%s\n", e.Message.c_str());
    if (!headless) Application->ShowException(e);
    return 1;
  }
  THeadlessReport report;
  if (headless) ScriptHeadlessRun(static_cast<THeadlessHost&>(*host), frames, report);
  Application->Run();

  if (headless)
    std::printf("frames %u at %d a second: %d chimes played, up to %d at once, loudest sample %d\n",
                report.Frames, SoundForm->DXTimer->FramesPerSecond(), SoundForm->Plays,
                report.MostSounding, report.Loudest);
  return failed ? 1 : 0;  // the application frees itself as the host goes
}
