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
  } catch (const EForeignSettingsFolder& e) {
    // It stays so for the whole run: told once.
    if (std::exchange(foreignSettingsTold_, true)) return;
    Application->MessageBox(Format(kLanguageNotKept, LanguageSettingsFile, e.Message), Application->Title(),
                            MB_OK | MB_ICONWARNING);
  } catch (const EInOutError& e) {
    // The choice holds for this run all the same.
    Application->MessageBox(Format(kLanguageNotKept, LanguageSettingsFile, e.Message), Application->Title(),
                            MB_OK | MB_ICONERROR);
  }
}

void TMainForm::ShowLanguage() {
  if (N15) N15->SetChecked(CurrentLanguage() == lgJapanese);
  if (N16) N16->SetChecked(CurrentLanguage() == lgEnglish);
  ShowCaption();
  ShowFieldNotice();
}
