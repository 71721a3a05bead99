#include "game/LanguageChoice.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <vantir/framework/Files.h>
#include <vantir/framework/SysUtils.h>
#include "game/GameTranslations.h"

namespace {

constexpr const char* kLanguageKey = "language=";

// A folder of the environment, used only when absolute (as XDG asks).
std::string AbsoluteFolder(const char* variable) {
  const char* value = std::getenv(variable);
  return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string ReadText(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string SettingsFileName() {
  std::string config = AbsoluteFolder("XDG_CONFIG_HOME");
  if (config.empty()) {
    const std::string home = AbsoluteFolder("HOME");
    if (home.empty()) return {};
    config = home + "/.config";
  }
  return config + "/vantir/settings";
}

std::optional<TLanguage> ReadKeptLanguage(const std::string& fileName) {
  if (fileName.empty() || !FileExists(fileName)) return std::nullopt;
  std::istringstream lines(ReadText(fileName));
  std::optional<TLanguage> kept;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    TLanguage language;
    if (line.starts_with(kLanguageKey) && LanguageFromCode(line.substr(std::string(kLanguageKey).size()), language))
      kept = language;
  }
  return kept;
}

void KeepLanguage(const std::string& fileName, TLanguage language) {
  std::string text;
  if (FileExists(fileName)) {
    std::istringstream lines(ReadText(fileName));
    for (std::string line; std::getline(lines, line);)
      if (!line.starts_with(kLanguageKey)) text += line + "\n";
  }
  text += std::string(kLanguageKey) + LanguageCode(language) + "\n";

  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), error);
  // The whole file as one record: written beside the old one and put in its place.
  TTypedFile file(text.size());
  file.Assign(fileName);
  file.RewriteReplacing();
  try {
    file.Write(text.data());
  } catch (...) {
    file.Close();
    throw;
  }
  file.Close();
}

TLanguageChoice ChooseLanguage(const std::string& option, const char* environment,
                               const std::string& settingsFile) {
  TLanguageChoice choice;
  if (!option.empty() && LanguageFromCode(option, choice.Language)) return choice;
  if (environment && *environment) {
    if (LanguageFromCode(environment, choice.Language)) return choice;
    choice.Warning = std::string(kLanguageEnvironment) + "=" + environment +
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
