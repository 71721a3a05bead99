/*
 * Chooses the game's language and keeps the one picked in the menu, through the settings-file
 * helpers under the key "language". ChooseLanguage tries the --lang value, then VANTIR_LANG, then
 * the kept setting, then falls back to Japanese.
 */
#include "game/LanguageChoice.h"

#include <cstdlib>

#include <vantir/framework/SysUtils.h>
#include "game/GameTranslations.h"
#include "game/ShownValue.h"

namespace {

constexpr const char* kLanguageKey = "language";

}  // namespace

std::optional<TLanguage> KeptLanguageIn(const std::string& text) {
  std::optional<TLanguage> kept;
  // Every "language=" line is checked and the last valid one wins: "language=en" followed by
  // "language=xx" gives en.
  for (const std::string& code : SettingValues(text, kLanguageKey)) {
    TLanguage language;
    if (LanguageFromCode(code, language)) kept = language;
  }
  return kept;
}

std::string SettingsWithLanguage(const std::string& text, TLanguage language) {
  return SettingsWith(text, kLanguageKey, LanguageCode(language));
}

std::optional<TLanguage> ReadKeptLanguage(const std::string& fileName) {
  const std::optional<std::string> text = ReadSettings(fileName);
  if (!text) return std::nullopt;
  return KeptLanguageIn(*text);
}

void KeepLanguage(const std::string& fileName, TLanguage language) {
  KeepSetting(fileName, kLanguageKey, LanguageCode(language));
}

TLanguageChoice ChooseLanguage(const std::string& option, const char* environment,
                               const std::string& settingsFile) {
  TLanguageChoice choice;
  // An unknown --lang value produces no warning and simply falls through to the environment.
  if (!option.empty() && LanguageFromCode(option, choice.Language)) return choice;
  if (environment && *environment) {
    if (LanguageFromCode(environment, choice.Language)) return choice;
    // The warning is only recorded here, and the choice still goes on to the settings file.
    choice.Warning = std::string(kLanguageEnvironment) + "=" + ShownValue(environment) +
                     " is not a language of the game (en or ja); it is left aside";
  }
  choice.Language = ReadKeptLanguage(settingsFile).value_or(lgJapanese);
  return choice;
}

std::string StartInChosenLanguage(const std::string& option) {
  AddGameTranslations();
  const TLanguageChoice choice = ChooseLanguage(option, std::getenv(kLanguageEnvironment), SettingsFileName());
  SetLanguage(choice.Language);
  return choice.Warning;
}
