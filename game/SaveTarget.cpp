#include "game/SaveTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <vantir/framework/FileReplacement.h>

namespace {

// Why a new file cannot go in the place of fileName; empty when it can.
std::string Obstacle(const std::string& fileName) {
  const char* const notAFolder = "part of its path is not a folder";
  std::string target;
  if (const int error = ResolveFileLinks(fileName, target))
    return error == ENOTDIR ? notAFolder : std::strerror(error);
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    if (const int error = CheckReplaceable(target, st))
      return error == EACCES ? "the file may not be written" : std::strerror(error);
    return {};
  }
  if (errno == ENOTDIR) return notAFolder;
  if (errno != ENOENT) return std::strerror(errno);
  const std::string folder = DirectoryPart(target);
  if (::stat(folder.c_str(), &st) != 0) return errno == ENOENT ? "its folder does not exist" : std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return notAFolder;
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return errno == EACCES ? "its folder may not be written" : std::strerror(errno);
  return {};
}

}  // namespace

void CheckSaveTarget(const std::string& what, const std::string& fileName) {
  if (const std::string why = Obstacle(fileName); !why.empty())
    throw ESaveTargetError("cannot save " + what + " to " + fileName + ": " + why);
}

std::string FileErrorCause(const EInOutError& e) {
  // Codes from 100 on are the runtime's own, with texts meant for its message boxes.
  if (e.ErrorCode > 0 && e.ErrorCode < 100) return std::strerror(e.ErrorCode);
  return e.ErrorCode == 100 ? "the file ends early" : "input/output error";
}

std::string SaveFailure(const std::string& what, const std::string& fileName, const EInOutError& e) {
  return what + " was not saved to " + fileName + ": " + FileErrorCause(e);
}
