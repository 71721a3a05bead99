// The program in a browser: the web host, the page's storage as the current
// directory (so Vantir.rnk survives a reload), the application with its title and
// the two windows, and the message loop. Arguments come from the page's address
// (index.html?--seed=42&--autoplay passes "--seed 42 --autoplay"; ?--lang=en shows
// it in English).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <vantir/framework/Forms.h>
#include <vantir/framework/Random.h>
#include "game/LanguageChoice.h"
#include "game/MainForm.h"
#include "game/PlayOptions.h"
#include "game/ProgramOptions.h"
#include "game/rank.h"
#include <vantir/platform/web/WebGamepads.h>
#include <vantir/platform/web/WebHost.h>
#include <vantir/platform/windows/Host.h>

int main(int argc, char** argv) {
  const std::string name = "vantir";
  std::vector<std::string> args(argv + 1, argv + argc);
  TPlayOptions play = TakePlayOptions(args);
  const TProgramOptions options = ParseProgramOptions(args);
  std::string error = options.Error;
  if (error.empty() && (play.Headless || !play.KeysFile.empty() || !play.RecordFile.empty() ||
                        !play.ReplayFile.empty() || !play.RankingFile.empty()))
    error = "the page plays in its window, with no files of its own: only --seed, --autoplay, --gamepad and --lang apply";
  TWebHost host;
  SetHost(&host);
  if (!error.empty()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    host.ProgramEnded(2);
    SetHost(nullptr);
    return 2;
  }
  if (!MountBrowserStorage("/vantir"))
    std::fprintf(stderr, "%s: the browser keeps no storage for this page; the ranking lasts until it closes\n",
                 name.c_str());
  // The menu's choice of language is kept in the page's storage too.
  ::setenv("XDG_CONFIG_HOME", "/vantir/config", 1);
  if (const std::string warning = StartInChosenLanguage(options.Language); !warning.empty())
    std::fprintf(stderr, "%s: %s\n", name.c_str(), warning.c_str());

  Application->Initialize();
  Application->SetTitle("Vantir");
  Application->CreateForm(MainForm);
  Application->CreateForm(scoreform);
  // The page's pads; they outlive the forms that read them.
  TWebGamepads pads;
  if (options.Gamepad) MainForm->EnableGamepad();
  if (play.Seed) RandSeed = *play.Seed;
  if (options.AutoPlay) {
    MainForm->AutoPlay = true;
    MainForm->N2Click(MainForm);
  }
  Application->Run();

  delete Application;
  Application = nullptr;
  host.ProgramEnded(0);
  SetHost(nullptr);
  return 0;
}
