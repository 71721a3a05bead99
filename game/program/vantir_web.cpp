// The program in a browser: the web host, the page's storage as the current
// directory (so Vantir.rnk survives a reload), the application with its title and
// the two windows, and the message loop. Arguments come from the page's address
// (index.html?--seed=42&--autoplay passes "--seed 42 --autoplay"; ?--lang=en shows
// it in English). ?--replay=ADDRESS plays the recording there: the loader fetches it
// into the program's files before the program starts and passes its copy.
#include <sys/stat.h>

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
#include <vantir/framework/SysUtils.h>
#include "game/GameState.h"
#include "game/LanguageChoice.h"
#include "game/MainForm.h"
#include "game/PageTexts.h"
#include "game/PlayOptions.h"
#include "game/PlayRunner.h"
#include "game/ProgramOptions.h"
#include "game/rank.h"
#include <vantir/platform/web/WebGamepads.h>
#include <vantir/platform/web/WebHost.h>
#include <vantir/platform/windows/Host.h>
#ifdef VANTIR_WORLD_RANKING
#include <vantir/platform/web/WebRequests.h>
#include "game/ShownValue.h"
#include "game/WorldSettings.h"
#include "game/world/WorldAddress.h"
#include "game/world/page/WebWorldRanking.h"
#endif

namespace {

// The code that --lang (or --lang=) gives in args, when it names no language of ours.
std::optional<std::string> UnknownLanguage(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string code;
    if (args[i].starts_with("--lang=")) code = args[i].substr(7);
    else if (args[i] == "--lang" && i + 1 < args.size()) code = args[i + 1];
    else continue;
    TLanguage language;
    if (!LanguageFromCode(code, language)) return code;
  }
  return std::nullopt;
}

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
  const std::optional<std::string> unknownLanguage = UnknownLanguage(args);
  TPlayOptions play = TakePlayOptions(args);
  const TProgramOptions options = ParseProgramOptions(args);
  std::string error = !play.Error.empty() ? play.Error : options.Error;
  if (error.empty() && (play.Headless || !play.KeysFile.empty() || !play.RecordFile.empty() ||
                        !play.RankingFile.empty() || play.NameGiven || play.Frames || play.Games != 1))
    error = "the page plays in its window, with no files of its own: only --seed, --autoplay, --gamepad, --lang, "
            "--replay and --ranking-server apply";
  if (error.empty() && !play.ReplayFile.empty()) {
    CheckPlayOptions(play, options.AutoPlay);
    error = play.Error;
  }
#ifdef VANTIR_WORLD_RANKING
  if (TWorldAddress address; error.empty() && !options.RankingServer.empty() &&
                             !ParseWorldAddress(options.RankingServer, address, error))
    error = "--ranking-server " + ShownValue(options.RankingServer) + ": " + error;
#endif
  TWebHost host;
  SetHost(&host);
  // The storage first: it keeps the menu's choice of language, in which the page
  // speaks from the start, its help and its word on a wrong address included.
  const bool storageKept = MountBrowserStorage("/vantir");
  ::setenv("XDG_CONFIG_HOME", "/vantir/config", 1);
  // The settings' folder as earlier pages made it, writable by all (the browser's file
  // system has no umask), which the settings' reader takes for someone else's and
  // ignores: the page's storage is the player's alone.
  ::chmod("/vantir/config/vantir", 0755);
  const std::string languageWarning = StartInChosenLanguage(options.Language);
  // The recording is read before anything shows: a damaged one ends the page with its reason.
  std::unique_ptr<TPlaySession> session;
  if (error.empty() && !play.ReplayFile.empty()) {
    try {
      session = std::make_unique<TPlaySession>(play);
    } catch (const Exception& e) {
      error = e.Message;
    }
  }
  if (!error.empty() || options.Help || options.Version) {
    if (!error.empty()) std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    const int status = error.empty() ? 0 : 2;
    if (unknownLanguage && error == options.Error) error = Format(TranslateText(kUnknownLanguage), *unknownLanguage);
    host.ProgramEnded(status, !error.empty() ? error
                              : options.Help ? Translate(kPageUsage)
                                             : name + " " + kProgramVersion);
    SetHost(nullptr);
    return status;
  }
  if (!storageKept)
    std::fprintf(stderr, "%s: the browser keeps no storage for this page; the ranking lasts until it closes\n",
                 name.c_str());
  TBrowserStorageLock storageLock;
  SetFolderLockProvider(&storageLock);
  if (!languageWarning.empty()) std::fprintf(stderr, "%s: %s\n", name.c_str(), languageWarning.c_str());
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
    // A visitor with a pad starts with its start button, as F1 does (which also
    // starts over during a game), or with its first face button while no game runs.
    pads->OnStartButton = [&host](int button) {
      if (button == 9 || (button == 0 && !Game.Playing)) host.PressKey(VK_F1);
    };
    MainForm->EnableGamepad();
  }
  MainForm->AskBeforeEndingAGame = true;
  // On a touch screen the field's halves are the arrow keys that steer the paddle.
  // A tap on the field while no game runs starts one, as F1 does.
  host.SteerByTouch(MainForm->DXDraw->Handle(), VK_LEFT, VK_RIGHT, [&host] {
    if (!Game.Playing) host.PressKey(VK_F1);
  });
  if (play.Seed) RandSeed = *play.Seed;
  // A replay is watched as on the desktop; its result goes to the console as headless
  // play prints it, and a replay that went another way than recorded is told.
  std::unique_ptr<TReplayWatch> watch;
  if (session) {
    watch = std::make_unique<TReplayWatch>(MainForm, *session, [&](const TPlayResult& result, TGameClose why) {
      std::printf("%s\n", ResultJson(session->GameSeed(), result).c_str());
      std::fflush(stdout);
      if (const std::string d = session->ReplayDifference(result); why != TGameClose::FrameLimit && !d.empty())
        host.Notice(Format(TranslateText(kReplayWentAnotherWay), d));
    });
    MainForm->N2Click(MainForm);
  }
  if (options.AutoPlay) {
    MainForm->AutoPlay = true;
    MainForm->N2Click(MainForm);
  }
#ifdef VANTIR_WORLD_RANKING
  // The visitor's own games only: a replay and a game that plays itself send nothing.
  // The service is the one --ranking-server or the settings name, else the server of
  // the page when it offers one; with none the menu shows no such item.
  std::unique_ptr<TWebWorldRanking> world;
  int serviceAsked = 0;
  if (!session && !options.AutoPlay) {
    const TWorldSettings kept = ReadWorldSettings(MainForm->LanguageSettingsFile);
    auto takePart = [&world, &name, kept](const std::string& server) {
      world = std::make_unique<TWebWorldRanking>(server, kProgramVersion, kept.On);
      world->OnProblem = [&name](const std::string& problem) {
        std::fprintf(stderr, "%s: world ranking: %s\n", name.c_str(), problem.c_str());
      };
      MainForm->SetWorldRanking(world.get());
    };
    if (const std::string server = ChooseRankingServer(options.RankingServer, kept); !server.empty()) {
      takePart(server);
    } else {
      const std::string origin = PageOrigin();
      serviceAsked = TWebWorldRanking::AskWhetherServed(origin, [takePart, origin, &serviceAsked](bool served) {
        serviceAsked = 0;
        if (served) takePart(origin);
      });
    }
  }
#endif
  // The visitor's own play: the field says how to start (a tap on a touch screen,
  // the pad's start button with --gamepad) and that a game is paused. A game that
  // plays itself draws its frames as it always has.
  MainForm->StartWays.Tap = host.TouchScreen();
  MainForm->StartWays.Pad = options.Gamepad;
  MainForm->SetShowFieldNotices(!session && !options.AutoPlay);
  Application->Run();
#ifdef VANTIR_WORLD_RANKING
  ForgetWebRequest(serviceAsked);
  if (world) MainForm->SetWorldRanking(nullptr);
#endif

  delete Application;
  Application = nullptr;
  SetFolderLockProvider(nullptr);
  host.ProgramEnded(0);
  SetHost(nullptr);
  return 0;
}
