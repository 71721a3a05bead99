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
// A lock file without a process id in it: where its maker makes it first and writes
// the id after (a file system without hard links, or an older copy of the program),
// it is seen empty for a moment, so such a file is given this long before it counts
// as left behind.
constexpr int64_t kLockUnwrittenMs = 2000;

void SleepMs(int ms) {
  struct timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// The start of a small file of the system ("" when it cannot be read).
std::string SystemFileText(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char text[1024];
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

std::string BootId() {
  std::string id = SystemFileText("/proc/sys/kernel/random/boot_id");
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

// A process as the kernel tells it apart from every other that had or will have its
// id: its program's name and when it started (clock ticks since the boot).
struct TProcessStart {
  bool Known = false;  // no /proc, or no such process
  std::string Name;
  unsigned long long Ticks = 0;
};

TProcessStart StartOf(pid_t pid) {
  const std::string stat = SystemFileText("/proc/" + std::to_string(pid) + "/stat");
  // "pid (name) state ppid ...": the name may hold spaces and parentheses itself.
  const size_t open = stat.find('(');
  const size_t close = stat.rfind(')');
  TProcessStart start;
  if (open == std::string::npos || close == std::string::npos || close < open) return start;
  start.Name = stat.substr(open + 1, close - open - 1);
  // The start is the 22nd field; the state after the name is the 3rd.
  size_t at = close + 1;
  for (int field = 3; field < 22 && at != std::string::npos; ++field) at = stat.find(' ', at + 1);
  if (at == std::string::npos) return start;
  const char* first = stat.data() + at + 1;
  const auto [end, error] = std::from_chars(first, stat.data() + stat.size(), start.Ticks);
  start.Known = error == std::errc() && end != first;
  return start;
}

// Whether a process that started at `ticks` did so after the time `written` (seconds
// since the epoch), with a second's slack for the clocks' resolutions.
bool StartedAfter(unsigned long long ticks, time_t written) {
  const long perSecond = ::sysconf(_SC_CLK_TCK);
  struct timespec sinceBoot, now;
  if (perSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0)
    return false;
  const long long running = sinceBoot.tv_sec - static_cast<long long>(ticks / static_cast<unsigned long long>(perSecond));
  return now.tv_sec - running > written + 1;
}

// The value of the line "<key> <value>" of a lock file's text; "" without one.
std::string LineValue(const std::string& text, const std::string& key) {
  const size_t at = text.find("\n" + key + " ");
  if (at == std::string::npos) return {};
  const size_t from = at + key.size() + 2;
  return text.substr(from, text.find('\n', from) - from);
}

// What a lock file of ours holds: the process id on the first line (all that older
// copies of the program wrote, and all they read), then when the process started
// and in which boot, which no other process with that id shares.
std::string OurLockText() {
  const pid_t self = ::getpid();
  std::string text = std::to_string(self) + "\n";
  if (const TProcessStart start = StartOf(self); start.Known) text += "started " + std::to_string(start.Ticks) + "\n";
  if (const std::string boot = BootId(); !boot.empty()) text += "boot " + boot + "\n";
  return text;
}

int64_t AgeMs(const struct stat& st) {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return (static_cast<int64_t>(now.tv_sec) - st.st_mtim.tv_sec) * 1000 + (now.tv_nsec - st.st_mtim.tv_nsec) / 1000000;
}

// Whether the copy that made a lock file (its text, its stat) is gone, from what can
// be known of it. A holder that still runs is never judged gone, however long it
// holds the lock (stopped, or saving to a slow disk): taking it over would let two
// copies save at once.
bool HolderGone(const std::string& text, const struct stat& st) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (error != std::errc() || end == text.data() || pid <= 0) {
    const int64_t age = AgeMs(st);
    return age < 0 || age >= kLockUnwrittenMs;
  }
  const std::string started = LineValue(text, "started");
  const std::string boot = LineValue(text, "boot");
  if (!boot.empty() && !started.empty()) {
    const std::string ours = BootId();
    if (!ours.empty() && ours != boot) return true;  // made before the machine started again
  }
  if (!ProcessRuns(pid)) return true;
  const TProcessStart start = StartOf(pid);
  if (!start.Known) return false;  // a process runs with that id, and that is all we know
  if (!started.empty()) return started != std::to_string(start.Ticks);
  // An id alone, as older copies wrote it: the process that has the id now is the
  // holder only when it runs the same program and started before the file was made.
  return start.Name != StartOf(::getpid()).Name || StartedAfter(start.Ticks, st.st_mtime);
}

enum class TLockFileState { Free, Held, Unusable };

// What stands in the lock file's place. One whose holder is gone is removed: Free.
// Only the file that was judged is removed, not one that another copy has made in
// its place meanwhile. Anything we did not make (a folder, a FIFO, a link, a file we
// may not read or remove) is Unusable: waiting for it would be in vain.
TLockFileState JudgeLockFile(const std::string& lockFile) {
  const int fd = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? TLockFileState::Free : TLockFileState::Unusable;
  struct stat st;
  char text[256];
  ssize_t n = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::read(fd, text, sizeof text);
  ::close(fd);
  if (n < 0) return TLockFileState::Unusable;
  if (!HolderGone(std::string(text, static_cast<size_t>(n)), st)) return TLockFileState::Held;
  struct stat now;
  if (::lstat(lockFile.c_str(), &now) != 0) return errno == ENOENT ? TLockFileState::Free : TLockFileState::Unusable;
  if (now.st_ino != st.st_ino || now.st_dev != st.st_dev) return TLockFileState::Held;  // judged next time
  if (::unlink(lockFile.c_str()) == 0 || errno == ENOENT) return TLockFileState::Free;
  return TLockFileState::Unusable;
}

enum class TLockMade { Made, Exists, Failed };

// Makes the lock file whole at once: written under a name of our own, then linked to
// the lock's name, which fails when that exists (a file made there and then written
// would be seen empty for a moment). Where the file system has no hard links, made
// there exclusively and then written. `made` tells the file made.
TLockMade MakeLockFile(const std::string& lockFile, const std::string& text, struct stat& made) {
  auto writeWhole = [&](int fd) {
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fstat(fd, &made) == 0;
  };
  std::string name = ReplacementPattern(lockFile);
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return TLockMade::Failed;
  // Readable by all, whatever the umask: the copies of other users judge it too.
  const bool written = ::fchmod(fd, 0644) == 0 && writeWhole(fd);
  ::close(fd);
  const int linked = written ? ::link(name.c_str(), lockFile.c_str()) : -1;
  const int error = errno;
  ::unlink(name.c_str());
  if (linked == 0) return TLockMade::Made;
  if (!written) return TLockMade::Failed;
  if (error == EEXIST) return TLockMade::Exists;
  if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS) return TLockMade::Failed;
  const int exclusive = ::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (exclusive < 0) return errno == EEXIST ? TLockMade::Exists : TLockMade::Failed;
  const bool whole = writeWhole(exclusive);
  ::close(exclusive);
  if (whole) return TLockMade::Made;
  ::unlink(lockFile.c_str());
  return TLockMade::Failed;
}

// Whether the lock file is still the one we made, as we wrote it.
bool IsOurLockFile(const std::string& lockFile, const std::string& text, dev_t device, ino_t inode) {
  const int fd = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  std::string now(text.size() + 1, '\0');
  const bool same = ::fstat(fd, &st) == 0 && st.st_dev == device && st.st_ino == inode &&
                    ::read(fd, now.data(), now.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return same && now.compare(0, text.size(), text) == 0;
}

// Waits for a live holder, telling the user once when it holds long.
class TLockWaiter {
 public:
  explicit TLockWaiter(const TLockWait& wait) : wait_(wait) {}
  void Pause() {
    if (!told_ && waited_ >= wait_.NoticeAfterMs) {
      told_ = true;
      if (wait_.Notice) wait_.Notice();
    }
    SleepMs(kLockPollMs);
    waited_ += kLockPollMs;
  }

 private:
  const TLockWait& wait_;
  int waited_ = 0;
  bool told_ = false;
};

}  // namespace

void SetFolderLockProvider(TFolderLockProvider* provider) { folderLockProvider = provider; }

TFolderLock::TFolderLock(const std::string& fileName, const TLockWait& wait) {
  std::string target;
  if (ResolveFileLinks(fileName, target) != 0) target = fileName;
  if (folderLockProvider) {
    provided_ = true;
    folder_ = DirectoryPart(target);
    held_ = folderLockProvider->Acquire(folder_);
    return;
  }
  TLockWaiter waiter(wait);
  fd_ = ::open(DirectoryPart(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ >= 0) {
    int result;
    while ((result = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
      if (errno == EWOULDBLOCK) waiter.Pause();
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
  const std::string text = OurLockText();
  RemoveStaleReplacements(lockFile);
  for (;;) {
    struct stat made;
    const TLockMade result = MakeLockFile(lockFile, text, made);
    if (result == TLockMade::Made) {
      lockFile_ = lockFile;
      lockText_ = text;
      lockDevice_ = made.st_dev;
      lockInode_ = made.st_ino;
      held_ = true;
      return;
    }
    if (result == TLockMade::Failed) return;
    const TLockFileState state = JudgeLockFile(lockFile);
    if (state == TLockFileState::Unusable) return;
    if (state == TLockFileState::Held) waiter.Pause();
  }
}

TFolderLock::~TFolderLock() {
  if (provided_) {
    if (folderLockProvider) folderLockProvider->Release(folder_);
    return;
  }
  // Closing the folder releases its lock.
  if (fd_ >= 0) ::close(fd_);
  // Only the lock file that is still ours: one another copy made in its place (after
  // taking ours over for a reason of its own) stays its own.
  if (!lockFile_.empty() && IsOurLockFile(lockFile_, lockText_, lockDevice_, lockInode_)) ::unlink(lockFile_.c_str());
}
