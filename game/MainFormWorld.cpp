// The main window's side of the world ranking: the menu item the player takes part
// with, the recording of every game, and a placing result sent with it.
#include <vantir/framework/Forms.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/platform/base/CodePage.h>
#include "game/GameState.h"
#include "game/MainForm.h"
#include "game/WorldSettings.h"
#include "game/rank.h"

namespace {

// What the player is told when the choice could not be kept: the file (%s) and the
// error (%s).
constexpr const char* kWorldChoiceNotKept = "世界ランキングの設定を %s に保存できませんでした。\n%s";

}  // namespace

void TMainForm::SetWorldRanking(TWorldRanking* world) {
  world_ = world;
  // The hook it stood in front of takes its place again.
  if (recorder_ && PlayHook == recorder_.get()) PlayHook = recorder_->Inner();
  recorder_ = world ? std::make_unique<TGameRecorder>(PlayHook) : nullptr;
  if (recorder_) PlayHook = recorder_.get();
  if (scoreform) scoreform->World = world;
  if (!N17) return;
  N17->SetVisible(world != nullptr);
  N17->SetChecked(world && world->On());
}

void TMainForm::N17Click(TObject*) {
  if (!world_) return;
  const bool on = !world_->On();
  world_->SetOn(on);
  N17->SetChecked(on);
  if (LanguageSettingsFile.empty()) return;
  try {
    KeepWorldRankingOn(LanguageSettingsFile, on);
  } catch (const EInOutError& e) {
    TellChoiceNotKept(kWorldChoiceNotKept, e);
  }
}

void TMainForm::SendToWorld(int row) {
  if (!world_ || !recorder_ || row > kRankedRows || !world_->On()) return;
  const std::optional<std::string> recording = recorder_->LastGame();
  if (!recording) return;
  world_->Send({Cp932ToUtf8(Game.Ranking[row].NameSjis()), *recording});
}
