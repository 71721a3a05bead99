// The main window's side of the ranking file: the check when the program starts and
// the entry of a finished game's result.
#include <filesystem>

#include <vantir/framework/DateTime.h>
#include <vantir/framework/Dialogs.h>
#include <vantir/framework/SysUtils.h>
#include "game/GameState.h"
#include "game/MainForm.h"
#include "game/SaveTarget.h"

namespace {

std::string AbsoluteName(const std::string& fileName) {
  std::error_code ignored;
  return std::filesystem::absolute(fileName, ignored).string();
}

}  // namespace

void TMainForm::CheckRankingKept() {
  if (Game.RankingFile.empty()) return;
  rankingNotKept_ = SaveTargetObstacle(Game.RankingFile);
  if (rankingNotKept_.empty()) return;
  Application->MessageBox(Format(kRankingNotKept, AbsoluteName(Game.RankingFile), rankingNotKept_),
                          Application->Title(), MB_OK | MB_ICONWARNING);
}

void TMainForm::EnterIntoRanking() {
  const TAskName ask = [](const std::string& caption, const std::string& prompt, const std::string& name) {
    // No longer than the ranking keeps it.
    return InputBox(caption, prompt, name, sizeof(RankingRow::NameBytes));
  };
  if (Game.RankingFile.empty()) {
    SendToWorld(EnterResult(Game.Ranking, Game.Score, Game.BlocksBroken, Game.MaxChain, Date(), ask));
    return;
  }
  if (!rankingNotKept_.empty()) {
    // The player knows; until the file can be saved again, results stay in this run.
    rankingNotKept_ = SaveTargetObstacle(Game.RankingFile);
    if (!rankingNotKept_.empty()) {
      SendToWorld(EnterResult(Game.Ranking, Game.Score, Game.BlocksBroken, Game.MaxChain, Date(), ask));
      return;
    }
  }
  bool unlocked = false;
  int row = kRankedRows + 1;
  try {
    row = EnterResultIntoFile(Game.Ranking, Game.Score, Game.BlocksBroken, Game.MaxChain, Date(), ask,
                              Game.RankingFile, &unlocked, [] {
                                Application->MessageBox(Format(kRankingWaiting, AbsoluteName(Game.RankingFile)),
                                                        Application->Title(), MB_OK | MB_ICONINFORMATION);
                              });
  } catch (const EInOutError& e) {
    // The game ends as usual; the player learns where the result could not be kept.
    Application->MessageBox(Format(kRankingNotSaved, AbsoluteName(Game.RankingFile), e.Message),
                            Application->Title(), MB_OK | MB_ICONERROR);
    return;  // that says more than a missing lock
  }
  SendToWorld(row);
  if (unlocked && !unlockedTold_) {
    unlockedTold_ = true;
    Application->MessageBox(Format(kRankingUnlocked, AbsoluteName(Game.RankingFile)), Application->Title(),
                            MB_OK | MB_ICONWARNING);
  }
}
