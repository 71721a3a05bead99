#include <vantir/framework/FileReplacement.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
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

namespace {

std::vector<std::string> PathComponents(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    const size_t slash = std::min(path.find('/', at), path.size());
    if (slash > at) parts.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return parts;
}

std::string JoinPath(const std::string& base, const std::string& name) {
  if (base.empty()) return name;
  return base.back() == '/' ? base + name : base + "/" + name;
}

// The folder above a path that holds no links: lexically, except that a relative
// path made only of ".." steps climbs further.
std::string ParentPath(const std::string& base) {
  if (base == "/") return base;
  if (base.empty() || base == ".." || (base.size() >= 3 && base.compare(base.size() - 3, 3, "/..") == 0))
    return JoinPath(base, "..");
  const size_t slash = base.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : base.substr(0, slash);
}

// The rule the kernel applies to links in shared folders (protected_symlinks): in a
// sticky folder that everyone may write, a link is followed only when it belongs to
// the one following it or to the folder's owner. Anyone can plant a link there, and
// following it would let them choose which of our files we write.
bool LinkMayBeFollowed(const std::string& folder, const struct stat& link) {
  struct stat st;
  if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return false;
  const bool shared = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
  return !shared || link.st_uid == ::geteuid() || link.st_uid == st.st_uid;
}

}  // namespace

int ResolveFileLinks(const std::string& fileName, std::string& target) {
  // A name ending in '/' names a folder; a file cannot be made there.
  if (!fileName.empty() && fileName.back() == '/') return EISDIR;
  // Every component is walked, as the kernel walks a path, so that a link anywhere
  // in it (not only the last one) meets the same rule.
  std::vector<std::string> todo = PathComponents(fileName);
  std::reverse(todo.begin(), todo.end());  // the next component at the back
  std::string base = !fileName.empty() && fileName[0] == '/' ? "/" : "";
  int hops = 0;
  while (!todo.empty()) {
    const std::string part = std::move(todo.back());
    todo.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      base = ParentPath(base);
      continue;
    }
    const std::string path = JoinPath(base, part);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      // Nothing there yet: the rest is where a new file would be made.
      target = path;
      for (auto it = todo.rbegin(); it != todo.rend(); ++it) target = JoinPath(target, *it);
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      if (!todo.empty() && !S_ISDIR(st.st_mode)) return ENOTDIR;
      base = path;
      continue;
    }
    if (++hops > kMaxLinkHops) return ELOOP;
    if (!LinkMayBeFollowed(base, st)) return kUntrustedLink;
    std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) >= link.size()) return ENAMETOOLONG;  // changed under us
    const std::string to(link.data(), static_cast<size_t>(n));
    // A relative link counts from the folder that holds it.
    if (!to.empty() && to[0] == '/') base = "/";
    std::vector<std::string> more = PathComponents(to);
    todo.insert(todo.end(), more.rbegin(), more.rend());
  }
  target = base.empty() ? "." : base;
  return 0;
}

int CheckReplaceable(const std::string& target, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return EISDIR;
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

constexpr const char* kLockMark = ".lock";
constexpr int kLockPollMs = 10;
constexpr int kLockWaitMs = 10000;      // a holder reads and writes a small file
constexpr time_t kLockStaleAfter = 60;  // seconds; no holder keeps it that long

void SleepMs(int ms) {
  struct timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

enum class TLockFileState { Free, Held, Unusable };

// What stands in the lock file's place. One left by a copy that no longer runs (or
// held far longer than any save takes) is removed: Free. Only the file that was
// judged is removed, not one that another copy has made in its place meanwhile.
// Anything we did not make (a folder, a link, a file we may not read or remove) is
// Unusable: waiting for it would be in vain.
TLockFileState JudgeLockFile(const std::string& lockFile) {
  const int fd = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? TLockFileState::Free : TLockFileState::Unusable;
  struct stat st;
  char text[32] = {};
  const bool judged = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, text, sizeof text - 1) >= 0;
  ::close(fd);
  if (!judged) return TLockFileState::Unusable;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(text, text + std::strlen(text), pid);
  const bool holderGone = error == std::errc() && end != text && pid > 0 && !ProcessRuns(pid);
  if (!holderGone && ::time(nullptr) - st.st_mtime < kLockStaleAfter) return TLockFileState::Held;
  struct stat now;
  if (::lstat(lockFile.c_str(), &now) != 0) return errno == ENOENT ? TLockFileState::Free : TLockFileState::Unusable;
  if (now.st_ino != st.st_ino || now.st_dev != st.st_dev) return TLockFileState::Held;  // judged next time
  if (::unlink(lockFile.c_str()) == 0 || errno == ENOENT) return TLockFileState::Free;
  return TLockFileState::Unusable;
}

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
  if (fd_ >= 0) {
    int result;
    while ((result = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (result == 0) {
      held_ = true;
      return;
    }
    ::close(fd_);
    fd_ = -1;
  }
  // A folder we may write but not read, or a file system without flock: a lock
  // file made exclusively beside the file does the same.
  const std::string lockFile = target + kLockMark;
  for (int waited = 0; waited <= kLockWaitMs;) {
    const int fd = ::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      const std::string pid = std::to_string(::getpid()) + "\n";
      const bool written = ::write(fd, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size());
      ::close(fd);
      if (!written) {
        ::unlink(lockFile.c_str());
        return;
      }
      lockFile_ = lockFile;
      held_ = true;
      return;
    }
    if (errno != EEXIST) return;
    const TLockFileState state = JudgeLockFile(lockFile);
    if (state == TLockFileState::Unusable) return;
    if (state == TLockFileState::Free) continue;
    SleepMs(kLockPollMs);
    waited += kLockPollMs;
  }
}

TFolderLock::~TFolderLock() {
  if (provided_) {
    if (folderLockProvider) folderLockProvider->Release(folder_);
    return;
  }
  // Closing the folder releases its lock.
  if (fd_ >= 0) ::close(fd_);
  if (!lockFile_.empty()) ::unlink(lockFile_.c_str());
}
