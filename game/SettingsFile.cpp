#include "game/SettingsFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include <vantir/framework/FileReplacement.h>
#include <vantir/framework/Files.h>
#include "game/LimitedFile.h"

namespace {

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

std::vector<std::string> SettingValues(const std::string& text, const std::string& key) {
  const std::string prefix = key + "=";
  std::vector<std::string> values;
  for (std::string line : Lines(text)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with(prefix)) values.push_back(line.substr(prefix.size()));
  }
  return values;
}

std::optional<std::string> SettingIn(const std::string& text, const std::string& key) {
  std::vector<std::string> values = SettingValues(text, key);
  if (values.empty()) return std::nullopt;
  return std::move(values.back());
}

std::string SettingsWith(const std::string& text, const std::string& key, const std::string& value) {
  const std::string prefix = key + "=";
  std::string settings;
  for (const std::string& line : Lines(text))
    if (!line.starts_with(prefix)) settings += line + "\n";
  return settings + prefix + value + "\n";
}

std::optional<std::string> ReadSettings(const std::string& fileName) {
  if (fileName.empty() || !FileExists(fileName) || !FolderIsOwn(fileName)) return std::nullopt;
  std::string target, text, error;
  if (ResolveFileLinks(fileName, target) != 0) return std::nullopt;
  if (!ReadLimitedFile(target, kMaxSettingsBytes, text, error, 0)) return std::nullopt;
  return text;
}

void KeepSetting(const std::string& fileName, const std::string& key, const std::string& value) {
  if (!FolderIsOwn(fileName))
    throw EForeignSettingsFolder(Format(kForeignSettingsFolder, DirectoryPart(fileName)), EACCES);
  std::string old;
  if (FileExists(fileName)) {
    // Its other lines are kept; a file that cannot be read is left as it is.
    std::string error;
    if (!ReadLimitedFile(fileName, kMaxSettingsBytes, old, error, 0)) throw EInOutError(fileName + ": " + error, EIO);
  }
  const std::string text = SettingsWith(old, key, value);

  // A folder made here is the player's own, whatever the umask (a browser's file
  // system has none): others may not write in it, or it would not be read again.
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
  if (std::filesystem::create_directories(folder, error))
    std::filesystem::permissions(folder, std::filesystem::perms::group_write | std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove, error);
  ReplaceFileText(fileName, text);
}
