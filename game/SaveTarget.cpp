#include "game/SaveTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <vantir/framework/FileReplacement.h>
#include "game/ShownValue.h"

namespace {

const char* const kNotAFolder = "part of its path is not a folder";
const char* const kIsAFolder = "it is a folder";
const char* const kUntrustedLinkCause =
    "it is a link that another user made in a shared folder, and such links are not followed";

// Why the folder that is to receive a new file cannot; empty when it can.
std::string FolderObstacle(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return errno == ENOENT ? "its folder does not exist" : std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return kNotAFolder;
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return errno == EACCES ? "its folder may not be written" : std::strerror(errno);
  return {};
}

// Why a new file cannot go in the place of fileName; empty when it can. A save makes
// a new file beside the old one and renames it over it, so the folder must take new
// files also when the file exists.
std::string Obstacle(const std::string& fileName) {
  std::string target;
  if (const int error = ResolveFileLinks(fileName, target)) {
    if (error == EISDIR) {
      std::error_code ignored;
      return std::filesystem::is_directory(fileName, ignored) ? kIsAFolder
                                                              : "a name that ends in / names a folder, not a file";
    }
    return error == ENOTDIR ? kNotAFolder : error == kUntrustedLink ? kUntrustedLinkCause : std::strerror(error);
  }
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return kIsAFolder;
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    if (const int error = CheckReplaceable(target, st))
      return error == EACCES ? "the file may not be written" : std::strerror(error);
    return FolderObstacle(DirectoryPart(target));
  }
  if (errno == ENOTDIR) return kNotAFolder;
  if (errno != ENOENT) return std::strerror(errno);
  return FolderObstacle(DirectoryPart(target));
}

}  // namespace

std::string SaveTargetObstacle(const std::string& fileName) { return Obstacle(fileName); }

void CheckSaveTarget(const std::string& what, const std::string& fileName) {
  if (const std::string why = Obstacle(fileName); !why.empty())
    throw ESaveTargetError("cannot save " + what + " to " + ShownValue(fileName) + ": " + why);
}

std::string FileErrorCause(const EInOutError& e) {
  // Codes from 100 on are the runtime's own, with texts meant for its message boxes.
  if (e.ErrorCode == EISDIR) return kIsAFolder;
  if (e.ErrorCode == kUntrustedLink) return kUntrustedLinkCause;
  if (e.ErrorCode > 0 && e.ErrorCode < 100) return std::strerror(e.ErrorCode);
  return e.ErrorCode == 100 ? "the file ends early" : "input/output error";
}

std::string SaveFailure(const std::string& what, const std::string& fileName, const EInOutError& e) {
  return what + " was not saved to " + ShownValue(fileName) + ": " + FileErrorCause(e);
}
