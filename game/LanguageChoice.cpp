#include "game/LanguageChoice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <vantir/framework/FileReplacement.h>
#include <vantir/framework/Files.h>
#include <vantir/framework/SysUtils.h>
#include "game/GameTranslations.h"
#include "game/LimitedFile.h"
#include "game/ShownValue.h"

namespace {

constexpr const char* kLanguageKey = "language=";

// A folder of the environment, used only when absolute (as XDG asks).
std::string AbsoluteFolder(const char* variable) {
  const char* value = std::getenv(variable);
  return value && value[0] == '/' ? std::string(value) : std::string();
}

// A settings file is a few lines; one larger than this is not ours to rewrite.
constexpr size_t kMaxSettingsBytes = 1 << 20;

// The lines of a settings file's text as they stand (a "\r" before a "\n" kept).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Whether only the player may put names into the folder of fileName: it is theirs,
// and others may not write in it, or only under the sticky folders' rule (which
// keeps their links from being followed). A folder not made yet is made theirs.
bool FolderIsOwn(const std::string& fileName) {
  struct stat st;
  if (::stat(DirectoryPart(fileName).c_str(), &st) != 0) return errno == ENOENT;
  return st.st_uid == ::geteuid() && (!(st.st_mode & S_IWOTH) || (st.st_mode & S_ISVTX));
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

std::optional<TLanguage> KeptLanguageIn(const std::string& text) {
  std::optional<TLanguage> kept;
  for (std::string line : Lines(text)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    TLanguage language;
    if (line.starts_with(kLanguageKey) && LanguageFromCode(line.substr(std::string(kLanguageKey).size()), language))
      kept = language;
  }
  return kept;
}

std::string SettingsWithLanguage(const std::string& text, TLanguage language) {
  std::string settings;
  for (const std::string& line : Lines(text))
    if (!line.starts_with(kLanguageKey)) settings += line + "\n";
  return settings + kLanguageKey + LanguageCode(language) + "\n";
}

std::optional<TLanguage> ReadKeptLanguage(const std::string& fileName) {
  if (fileName.empty() || !FileExists(fileName) || !FolderIsOwn(fileName)) return std::nullopt;
  std::string target, text, error;
  if (ResolveFileLinks(fileName, target) != 0) return std::nullopt;
  if (!ReadLimitedFile(target, kMaxSettingsBytes, text, error, 0)) return std::nullopt;
  return KeptLanguageIn(text);
}

void KeepLanguage(const std::string& fileName, TLanguage language) {
  if (!FolderIsOwn(fileName))
    throw EForeignSettingsFolder(Format(kForeignSettingsFolder, DirectoryPart(fileName)), EACCES);
  std::string old;
  if (FileExists(fileName)) {
    // Its other lines are kept; a file that cannot be read is left as it is.
    std::string error;
    if (!ReadLimitedFile(fileName, kMaxSettingsBytes, old, error, 0)) throw EInOutError(fileName + ": " + error, EIO);
  }
  const std::string text = SettingsWithLanguage(old, language);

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
