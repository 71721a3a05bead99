#include "game/HeadlessPlay.h"

#include <memory>
#include <string>

#include <vantir/framework/DateTime.h>
#include <vantir/framework/Forms.h>
#include <vantir/framework/Random.h>
#include "game/GameState.h"
#include "game/MainForm.h"
#include "game/PlayRunner.h"
#include "game/PlaySession.h"
#include "game/SaveTarget.h"
#include "game/ShownValue.h"
#include "game/rank.h"
#include <vantir/platform/windows/Host.h>
#include <vantir/platform/headless/HeadlessHost.h>

namespace {

void Report(std::FILE* err, const std::string& message) {
  std::fprintf(err, "vantir: %s\n", message.c_str());
  std::fflush(err);
}

// Plays on the headless host that is current; returns the exit status.
int Play(const TPlayOptions& options, bool autoPlay, TPlaySession& session, std::FILE* out,
         std::FILE* err) {
  int status = 0;
  // Headless play keeps no ranking but the one --ranking names: the window's own
  // (Vantir.rnk) is neither read nor written.
  Game.RankingFile.clear();
  Application->OnException = [err](TObject*, Exception& e) { Report(err, e.Message); };
  Application->Initialize();
  Application->SetTitle("Vantir");
  Application->CreateForm(MainForm);
  Application->CreateForm(scoreform);
  // From now on an error ends the run.
  Application->OnException = [err, &status](TObject*, Exception& e) {
    Report(err, e.Message);
    status = 1;
    Application->Terminate();
  };
  if (options.Seed) RandSeed = *options.Seed;
  session.Today = Date();
  session.Ranking = &Game.Ranking;
  session.Tell = [err](const std::string& message) { Report(err, message); };
  if (options.RankingFile.empty()) {
    FillDefaultRanking(Game.Ranking, session.Today);
  } else {
    try {
      LoadRanking(Game.Ranking, session.Today, options.RankingFile);
    } catch (const EInOutError& e) {
      // Saving over a file that could not be read would lose it.
      Report(err, "cannot read the ranking " + ShownValue(options.RankingFile) + ": " + FileErrorCause(e));
      return 1;
    } catch (const Exception& e) {
      Report(err, "cannot read the ranking " + ShownValue(options.RankingFile) + ": " + e.Message);
      return 1;
    }
  }

  uint32_t gamesLeft = options.Games;
  AttachPlaySession(MainForm, session, options.Frames,
                    [&, out, err](const TPlayResult& result, TGameClose why) {
                      std::fprintf(out, "%s\n", ResultJson(session.GameSeed(), result).c_str());
                      std::fflush(out);
                      if (why != TGameClose::FrameLimit) {
                        if (const std::string d = session.ReplayDifference(result); !d.empty()) {
                          Report(err, "the replay went another way: " + d);
                          status = 1;
                        }
                      }
                      for (const std::string& note : session.TakeNotes()) Report(err, note);
                      // The result is out; what it could not keep ends the run.
                      if (const auto failures = session.TakeSaveFailures(); !failures.empty()) {
                        for (const std::string& failure : failures) Report(err, failure);
                        status = 1;
                        Application->Terminate();
                      } else if (gamesLeft == 0 || --gamesLeft > 0)
                        MainForm->N2Click(MainForm);
                      else
                        Application->Terminate();
                    });
  MainForm->AutoPlay = autoPlay;
  MainForm->DrawFrames = options.Draw;
  MainForm->N2Click(MainForm);
  Application->Run();
  return status;
}

}  // namespace

int RunHeadless(const TPlayOptions& options, bool autoPlay, std::FILE* out, std::FILE* err) {
  std::unique_ptr<TPlaySession> session;
  try {
    session = std::make_unique<TPlaySession>(options);
  } catch (const Exception& e) {
    Report(err, e.Message);
    return 1;
  }
  // A wait that nothing could end (none is expected) raises on this host, and the
  // error ends the run like any other.
  THeadlessHost host;
  SetHost(&host);
  const std::string rankingFile = Game.RankingFile;
  const int status = Play(options, autoPlay, *session, out, err);
  Game.RankingFile = rankingFile;
  if (MainForm) MainForm->PlayHook = nullptr;
  delete Application;
  Application = nullptr;
  SetHost(nullptr);
  return status;
}
