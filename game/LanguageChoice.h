#pragma once
// Which language the game speaks: --lang, else the environment's VANTIR_LANG, else the
// choice kept from the menu, else Japanese, whatever the locale. The menu's choice is
// kept in $XDG_CONFIG_HOME/vantir/settings (~/.config/vantir/settings), as the line
// "language=en" or "language=ja"; other lines of the file are kept as they are.
#include <optional>
#include <string>

#include <vantir/framework/SysUtils.h>
#include <vantir/platform/base/TextCatalogue.h>
#include "game/SettingsFile.h"

constexpr const char* kLanguageEnvironment = "VANTIR_LANG";

// The choice a settings file's text keeps (its last valid "language=" line); none
// without one.
std::optional<TLanguage> KeptLanguageIn(const std::string& text);
// The settings file's text with the choice as its language line: its other lines as
// they are, each ended by "\n", then "language=<code>".
std::string SettingsWithLanguage(const std::string& text, TLanguage language);

// The kept choice; none when the file is missing, unreadable or has no valid line,
// when its folder is not the player's own (see EForeignSettingsFolder), or when it is
// a link that another user planted in a shared folder.
std::optional<TLanguage> ReadKeptLanguage(const std::string& fileName);

// Keeps the choice (KeepSetting: a failure raises EInOutError).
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
