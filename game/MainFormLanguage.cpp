// The main window's language menu: 日本語 and English under 設定 > Language / 言語. The
// choice shows at once and is kept for the next run.
#include <utility>

#include <vantir/framework/Forms.h>
#include <vantir/framework/SysUtils.h>
#include "game/LanguageChoice.h"
#include "game/MainForm.h"

namespace {

// What the player is told when the choice could not be kept: the file (%s) and the
// error (%s).
constexpr const char* kLanguageNotKept = "言語の選択を %s に保存できませんでした。\n%s";

}  // namespace

void TMainForm::N15Click(TObject*) { ChooseLanguageFromMenu(lgJapanese); }
void TMainForm::N16Click(TObject*) { ChooseLanguageFromMenu(lgEnglish); }

void TMainForm::ChooseLanguageFromMenu(TLanguage language) {
  SetLanguage(language);
  if (LanguageSettingsFile.empty()) return;
  try {
    KeepLanguage(LanguageSettingsFile, language);
  } catch (const EInOutError& e) {
    TellChoiceNotKept(kLanguageNotKept, e);
  }
}

void TMainForm::TellChoiceNotKept(const char* notKept, const EInOutError& error) {
  const bool foreign = dynamic_cast<const EForeignSettingsFolder*>(&error) != nullptr;
  // A folder not the player's stays so for the whole run: told once. Any other
  // failure each time; the choice holds for this run all the same.
  if (foreign && std::exchange(foreignSettingsTold_, true)) return;
  Application->MessageBox(Format(notKept, LanguageSettingsFile, error.Message), Application->Title(),
                          MB_OK | (foreign ? MB_ICONWARNING : MB_ICONERROR));
}

void TMainForm::ShowLanguage() {
  if (N15) N15->SetChecked(CurrentLanguage() == lgJapanese);
  if (N16) N16->SetChecked(CurrentLanguage() == lgEnglish);
  ShowCaption();
  ShowFieldNotice();
}
