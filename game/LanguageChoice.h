#pragma once
// Which language the game speaks: --lang, else the environment's VANTIR_LANG, else the
// choice kept from the menu, else Japanese, whatever the locale. The menu's choice is
// kept in $XDG_CONFIG_HOME/vantir/settings (~/.config/vantir/settings), as the line
// "language=en" or "language=ja"; other lines of the file are kept as they are.
#include <optional>
#include <string>

#include <vantir/platform/base/TextCatalogue.h>

constexpr const char* kLanguageEnvironment = "VANTIR_LANG";

// The settings file; empty when neither XDG_CONFIG_HOME nor HOME names a folder.
std::string SettingsFileName();
// The kept choice; none when the file is missing, unreadable or has no valid line.
std::optional<TLanguage> ReadKeptLanguage(const std::string& fileName);
// Keeps the choice, making the folder when missing. The new file replaces the old one
// only when complete. A failure raises EInOutError.
void KeepLanguage(const std::string& fileName, TLanguage language);

struct TLanguageChoice {
  TLanguage Language = lgJapanese;
  std::string Warning;  // VANTIR_LANG names no language: said, and left aside
};
// option: the value of --lang ("" when not given); environment: VANTIR_LANG (nullptr
// when unset).
TLanguageChoice ChooseLanguage(const std::string& option, const char* environment,
                               const std::string& settingsFile);

// The game's start: its texts into the catalogue and the language chosen from the
// command line's value, the environment and the settings. Returns the warning to
// print, empty when there is none.
std::string StartInChosenLanguage(const std::string& option);
