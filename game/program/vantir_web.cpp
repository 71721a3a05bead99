// The program in a browser: the web host, the page's storage as the current
// directory (so Vantir.rnk survives a reload), the application with its title and
// the two windows, and the message loop. Arguments come from the page's address
// (index.html?--seed=42&--autoplay passes "--seed 42 --autoplay"; ?--lang=en shows
// it in English).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <vantir/framework/FileReplacement.h>
#include <vantir/framework/Forms.h>
#include <vantir/framework/Random.h>
#include <vantir/platform/base/TextCatalogue.h>
#include "game/LanguageChoice.h"
#include "game/MainForm.h"
#include "game/PlayOptions.h"
#include "game/ProgramOptions.h"
#include "game/rank.h"
#include <vantir/platform/web/WebGamepads.h>
#include <vantir/platform/web/WebHost.h>
#include <vantir/platform/windows/Host.h>

namespace {

const char* const kPageUsage =
    "The page takes its arguments in its address, as in index.html?--seed=42&--autoplay:\n"
    "  --seed=N     start from random seed N (0 to 4294967295) instead of the clock's\n"
    "  --autoplay   start a game at once; the paddle follows the ball by itself;\n"
    "               games that play themselves enter nothing into the ranking\n"
    "  --gamepad    play with a game controller as well as the keys, from the first\n"
    "               press of one of its buttons\n"
    "  --help       show this text\n"
    "Keys: F1 start, F2 pause, F3 minimise, Esc exit, 1 2 3 paddle speed, F4 ranking;\n"
    "the cursor keys, H J K L or the keypad move the paddle.";

const char* const kNoStorage =
    "このブラウザーではランキングを保存できません。ランキングはこのページを閉じるまでの間だけ保たれます。";

// The ranking file is read, changed and saved by one tab at a time.
class TBrowserStorageLock final : public TFolderLockProvider {
 public:
  bool Acquire(const std::string&) override { return LockBrowserStorage(); }
  void Release(const std::string&) override { UnlockBrowserStorage(); }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string name = "vantir";
  std::vector<std::string> args(argv + 1, argv + argc);
  TPlayOptions play = TakePlayOptions(args);
  const TProgramOptions options = ParseProgramOptions(args);
  std::string error = !play.Error.empty() ? play.Error : options.Error;
  if (error.empty() && (play.Headless || !play.KeysFile.empty() || !play.RecordFile.empty() ||
                        !play.ReplayFile.empty() || !play.RankingFile.empty() || play.NameGiven ||
                        play.Frames || play.Games != 1))
    error = "the page plays in its window, with no files of its own: only --seed, --autoplay, --gamepad and --lang apply";
  TWebHost host;
  SetHost(&host);
  if (!error.empty() || options.Help || options.Version) {
    if (!error.empty()) std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    const int status = error.empty() ? 0 : 2;
    host.ProgramEnded(status, !error.empty() ? error
                              : options.Help ? kPageUsage
                                             : name + " " + kProgramVersion);
    SetHost(nullptr);
    return status;
  }
  const bool storageKept = MountBrowserStorage("/vantir");
  if (!storageKept)
    std::fprintf(stderr, "%s: the browser keeps no storage for this page; the ranking lasts until it closes\n",
                 name.c_str());
  TBrowserStorageLock storageLock;
  SetFolderLockProvider(&storageLock);
  // The menu's choice of language is kept in the page's storage too (loader.js reads
  // it from there before the program runs, for the page's own words).
  ::setenv("XDG_CONFIG_HOME", "/vantir/config", 1);
  if (const std::string warning = StartInChosenLanguage(options.Language); !warning.empty())
    std::fprintf(stderr, "%s: %s\n", name.c_str(), warning.c_str());
  // Said once the language is known.
  if (!storageKept) host.Notice(Translate(kNoStorage));

  Application->Initialize();
  Application->SetTitle("Vantir");
  Application->CreateForm(MainForm);
  Application->CreateForm(scoreform);
  // With --gamepad, as on the desktop: a browser polls its pads every display frame
  // for a page that listens for them, which costs a page played with the keys a share
  // of the processor for nothing. A browser shows a pad only once the player presses
  // one of its buttons, so pads come at any time. They outlive the forms that read them.
  std::optional<TWebGamepads> pads;
  if (options.Gamepad) {
    pads.emplace();
    pads->OnChange = [] {
      if (MainForm) MainForm->EnableGamepad();
    };
    MainForm->EnableGamepad();
  }
  // On a touch screen the field's halves are the arrow keys that steer the paddle.
  host.SteerByTouch(MainForm->DXDraw->Handle(), VK_LEFT, VK_RIGHT);
  if (play.Seed) RandSeed = *play.Seed;
  if (options.AutoPlay) {
    MainForm->AutoPlay = true;
    MainForm->N2Click(MainForm);
  }
  Application->Run();

  delete Application;
  Application = nullptr;
  SetFolderLockProvider(nullptr);
  host.ProgramEnded(0);
  SetHost(nullptr);
  return 0;
}
