// The program: the desktop host, the application with its title and help file, the
// main window and the ranking window, and the message loop.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <vantir/framework/Random.h>
#include <vantir/framework/Resources.h>
#include "game/GameState.h"
#include "game/HeadlessPlay.h"
#include "game/LanguageChoice.h"
#include "game/MainForm.h"
#include "game/PlayOptions.h"
#include "game/PlayRunner.h"
#include "game/ProgramOptions.h"
#include "game/ShownValue.h"
#include "game/program/FrameStats.h"
#include "game/rank.h"
#include <vantir/platform/windows/Host.h>
#include <vantir/platform/qt/QtHost.h>
#ifdef VANTIR_SDL_HOST
#include <vantir/platform/sdl/SdlJoysticks.h>
#endif
#ifdef VANTIR_WORLD_RANKING
#include "game/WorldSettings.h"
#include "game/world/WorldAddress.h"
#include "game/world/WorldSender.h"
#endif

#ifndef VANTIR_HELP_FILE
#define VANTIR_HELP_FILE "../share/vantir/Vantir.hlp"
#endif

namespace {

std::vector<std::string> Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

// --stats FILE is for measuring and not part of the usage text.
std::string TakeStatsFile(std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i] == "--stats" && i + 1 < args.size()) {
      std::string file = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      return file;
    }
  return {};
}

// Whether the toolkit can find a screen: an X or Wayland display, or a platform
// chosen explicitly.
bool HasDisplay(int argc, char** argv) {
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (const char* value = std::getenv(v); value && *value) return true;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "-platform") return true;
  return false;
}

// The help file lies where it was installed beside the program (VANTIR_HELP_FILE is
// relative to the program's folder), so that a package installed under any prefix
// finds its own.
std::string HelpFilePath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return VANTIR_HELP_FILE;
  return (program.parent_path() / VANTIR_HELP_FILE).lexically_normal().string();
}

// The window icon, drawn at build time in the sizes the desktop's icon theme has.
void SetWindowIcon(TQtHost& host) {
  std::vector<std::string_view> images;
  for (int size : {VANTIR_ICON_SIZES})
    if (auto png = FindResourceText("VantirIcon" + std::to_string(size))) images.push_back(*png);
  host.SetWindowIcon(images);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = "vantir";
  // Help, version, a mistyped option and headless play need no display. Single-dash
  // arguments (-platform, -display, ...) are the toolkit's and are judged once it took
  // its own.
  TPlayOptions play;
  {
    std::vector<std::string> args = Arguments(argc, argv);
    TakeStatsFile(args);
    play = TakePlayOptions(args);
    std::erase_if(args, [](const std::string& a) { return a.size() > 1 && a[0] == '-' && a[1] != '-' && a != "-h"; });
    const TProgramOptions early = ParseProgramOptions(args);
    if (early.Help) {
      std::fputs(ProgramUsage(name).c_str(), stdout);
      return 0;
    }
    if (early.Version) {
      std::printf("%s %s\n", name.c_str(), kProgramVersion);
      return 0;
    }
    if (!early.Error.empty()) {
      std::fprintf(stderr, "%s: %s\n%s", name.c_str(), early.Error.c_str(), ProgramUsage(name).c_str());
      return 2;
    }
#ifdef VANTIR_WORLD_RANKING
    TWorldAddress address;
    std::string addressError;
    if (!early.RankingServer.empty() && !ParseWorldAddress(early.RankingServer, address, addressError)) {
      std::fprintf(stderr, "%s: --ranking-server %s: %s\n", name.c_str(), ShownValue(early.RankingServer).c_str(),
                   addressError.c_str());
      return 2;
    }
#endif
    // Every text from here on, headless or in the window, is in the language chosen.
    if (const std::string warning = StartInChosenLanguage(early.Language); !warning.empty())
      std::fprintf(stderr, "%s: %s\n", name.c_str(), warning.c_str());
    CheckPlayOptions(play, early.AutoPlay);
    if (!play.Error.empty()) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), play.Error.c_str());
      return 2;
    }
    if (play.Headless) return RunHeadless(play, early.AutoPlay, stdout, stderr);
    if (!HasDisplay(argc, argv)) {
      std::fprintf(stderr, "%s: no display to open the game's window on (DISPLAY is not set)\n",
                   name.c_str());
      return 1;
    }
  }

  // Recording and replaying in the window; their files are read before it opens.
  std::unique_ptr<TPlaySession> session;
  if (!play.RecordFile.empty() || !play.ReplayFile.empty()) {
    try {
      session = std::make_unique<TPlaySession>(play);
    } catch (const Exception& e) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), e.Message.c_str());
      return 1;
    }
  }

  // The scale is chosen so that the 320 x 480 play field fits the screen.
  TQtHost host(argc, argv, 320, 480);  // takes the toolkit's own arguments out of argv
  // A display of 256 colours or fewer cannot show the game's pictures.
  if (const int depth = host.ScreenDepth(); depth > 0 && depth < 15) {
    std::fprintf(stderr, "%s: the display shows %d bits per pixel; the game needs at least 15 (thousands of colours)\n",
                 name.c_str(), depth);
    return 1;
  }
  SetHost(&host);
  SetWindowIcon(host);
  std::vector<std::string> args = Arguments(argc, argv);
  const std::string statsFile = TakeStatsFile(args);
  TakePlayOptions(args);
  const TProgramOptions options = ParseProgramOptions(args);
  if (!options.Error.empty()) {
    std::fprintf(stderr, "%s: %s\n%s", name.c_str(), options.Error.c_str(),
                 ProgramUsage(name).c_str());
    SetHost(nullptr);
    return 2;
  }

  Application->Initialize();
  Application->HelpFile = HelpFilePath();
  Application->SetTitle("Vantir");
  Application->CreateForm(MainForm);
  Application->CreateForm(scoreform);

  std::unique_ptr<TFrameStats> stats;
  if (!statsFile.empty()) {
    stats = std::make_unique<TFrameStats>(statsFile);
    stats->Attach(MainForm);
  }
#ifdef VANTIR_SDL_HOST
  // The desktop's pads through SDL; they outlive the forms that read them.
  std::unique_ptr<TSdlJoysticks> pads;
  if (options.Gamepad) pads = std::make_unique<TSdlJoysticks>();
#endif
  // A replay and a game that plays itself enter nothing; the player's own games are
  // told now when their results cannot be kept.
  if (!(session && session->Replaying()) && !options.AutoPlay) MainForm->CheckRankingKept();
  if (options.Gamepad) MainForm->EnableGamepad();
  if (play.Seed) RandSeed = *play.Seed;
  // A recording that could not be saved is told at once and makes the exit status 1.
  bool saveFailed = false;
  auto tellSaveFailures = [&name, &saveFailed](const std::vector<std::string>& failures, bool inWindow) {
    for (const std::string& failure : failures) {
      saveFailed = true;
      std::fprintf(stderr, "%s: %s\n", name.c_str(), failure.c_str());
      if (inWindow) Application->ShowException(Exception(failure));
    }
  };
  // A replay says so in the caption and stays on its last frame when it has shown all
  // its frames before its game ended (TReplayWatch).
  std::unique_ptr<TReplayWatch> watch;
  if (session && session->Replaying()) {
    watch = std::make_unique<TReplayWatch>(MainForm, *session);
    MainForm->N2Click(MainForm);
  } else if (session) {
    AttachPlaySession(MainForm, *session, 0, [&session, tellSaveFailures](const TPlayResult&, TGameClose) {
      tellSaveFailures(session->TakeSaveFailures(), true);
    });
  }
#ifdef VANTIR_WORLD_RANKING
  // The player's own games only: a replay and a game that plays itself send nothing.
  // Results kept by earlier runs go now, when the player takes part.
  std::unique_ptr<TWorldSender> world;
  if (!(session && session->Replaying()) && !options.AutoPlay) {
    const TWorldSettings kept = ReadWorldSettings(MainForm->LanguageSettingsFile);
    // With no service known the game takes no part, and its menu shows no such item.
    if (const std::string server = ChooseRankingServer(options.RankingServer, kept); !server.empty()) {
      world = std::make_unique<TWorldSender>(server, WorldQueueFileBeside(Game.RankingFile), kProgramVersion,
                                             kept.On);
      MainForm->SetWorldRanking(world.get());
    }
  }
#endif
  if (options.AutoPlay) {
    MainForm->AutoPlay = true;
    MainForm->N2Click(MainForm);
  }
  // The player's own play only: a replay and a game that plays itself draw their frames
  // as they always have.
  MainForm->SetShowFieldNotices(!(session && session->Replaying()) && !options.AutoPlay);

  Application->Run();
#ifdef VANTIR_WORLD_RANKING
  if (world) MainForm->SetWorldRanking(nullptr);
#endif

  if (session) {
    session->FinishUnwrittenGame(TallyOf(Game));
    tellSaveFailures(session->TakeSaveFailures(), false);
  }
  int status = saveFailed ? 1 : 0;
  if (stats && !stats->Write()) {
    std::fprintf(stderr, "%s: cannot write %s\n", name.c_str(), statsFile.c_str());
    status = 1;
  }
  // Forms, components and the host go in reverse order of their making.
  delete Application;
  Application = nullptr;
  SetHost(nullptr);
  return status;
}
