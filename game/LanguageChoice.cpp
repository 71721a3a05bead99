#include "game/LanguageChoice.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <vantir/framework/Files.h>
#include <vantir/framework/SysUtils.h>
#include "game/GameTranslations.h"
#include "game/LimitedFile.h"

namespace {

constexpr const char* kLanguageKey = "language=";

// A folder of the environment, used only when absolute (as XDG asks).
std::string AbsoluteFolder(const char* variable) {
  const char* value = std::getenv(variable);
  return value && value[0] == '/' ? std::string(value) : std::string();
}

// A settings file is a few lines; one larger than this is not ours to rewrite.
constexpr size_t kMaxSettingsBytes = 1 << 20;

// The lines of the settings file as they stand (a "\r" before a "\n" kept); false
// (and why) when it cannot be read.
bool ReadLines(const std::string& fileName, std::vector<std::string>& lines, std::string& error) {
  std::string text;
  if (!ReadLimitedFile(fileName, kMaxSettingsBytes, text, error, 0)) return false;
  lines.clear();
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return true;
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
  std::vector<std::string> lines;
  std::string error;
  if (!ReadLines(fileName, lines, error)) return std::nullopt;
  std::optional<TLanguage> kept;
  for (std::string line : lines) {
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
    // Its other lines are kept; a file that cannot be read is left as it is.
    std::vector<std::string> lines;
    std::string error;
    if (!ReadLines(fileName, lines, error)) throw EInOutError(fileName + ": " + error, EIO);
    for (const std::string& line : lines)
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
