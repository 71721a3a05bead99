#include <vantir/framework/FileReplacement.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

namespace {

constexpr int kMaxLinkHops = 40;  // as the system's own path resolution
constexpr const char* kSavingMark = ".saving-";

std::string NamePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace

std::string DirectoryPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int ResolveFileLinks(const std::string& fileName, std::string& target) {
  std::string path = fileName;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      target = path;  // nothing there yet
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      target = path;
      return 0;
    }
    std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) >= link.size()) return ENAMETOOLONG;  // changed under us
    const std::string to(link.data(), static_cast<size_t>(n));
    // A relative link counts from the directory that holds it.
    path = !to.empty() && to[0] == '/' ? to : DirectoryPart(path) + "/" + to;
  }
  return ELOOP;
}

int CheckReplaceable(const std::string& target, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return EACCES;
  if (::access(target.c_str(), W_OK) != 0) return errno;
  if (::geteuid() == 0 && (st.st_mode & 0222) == 0) return EACCES;
  return 0;
}

std::string ReplacementPattern(const std::string& target) {
  return target + kSavingMark + std::to_string(::getpid()) + "-XXXXXX";
}

void RemoveStaleReplacements(const std::string& target) {
  const std::string directory = DirectoryPart(target);
  const std::string prefix = NamePart(target) + kSavingMark;
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // "<pid>-" and the six characters mkstemp chose, nothing else.
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(first, last, pid);
    if (error != std::errc() || end == first || pid <= 0 || last - end != 7 || *end != '-')
      continue;
    if (pid == self || ProcessRuns(pid)) continue;
    const std::string path = directory + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(dir);
}

namespace {
TFolderLockProvider* folderLockProvider = nullptr;
}  // namespace

void SetFolderLockProvider(TFolderLockProvider* provider) { folderLockProvider = provider; }

TFolderLock::TFolderLock(const std::string& fileName) {
  std::string target;
  if (ResolveFileLinks(fileName, target) != 0) target = fileName;
  if (folderLockProvider) {
    provided_ = true;
    folder_ = DirectoryPart(target);
    held_ = folderLockProvider->Acquire(folder_);
    return;
  }
  fd_ = ::open(DirectoryPart(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  int result;
  while ((result = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
  }
  held_ = result == 0;
}

TFolderLock::~TFolderLock() {
  if (provided_) {
    if (folderLockProvider) folderLockProvider->Release(folder_);
    return;
  }
  // Closing the directory releases the lock.
  if (fd_ >= 0) ::close(fd_);
}
