#pragma once
// Runs a piece of a test in a child process that the superuser has made different:
// as another user (any user id, also one no account names, so nothing is created on
// the machine), or with a read-only file system mounted over a folder (in a mount
// namespace of its own, seen by nobody else). Faults that only a user other than a
// file's owner, or a read-only file system, provoke are tested this way. What the
// piece returns ("" when all went as expected) comes back to the test.
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace test_support {

// User ids no account on a test machine has.
constexpr uid_t kPlayerUid = 61401;
constexpr uid_t kOtherUid = 61402;

inline bool CanChangeProcesses() { return ::geteuid() == 0; }
inline const char* const kNeedsSuperuser =
    "needs the superuser, to run parts of the test as other users or over a read-only "
    "file system, and to give files to other users";

using TChildBody = std::function<std::string()>;

class TChildProcess {
 public:
  explicit TChildProcess(const TChildBody& body) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string result = body();
      [[maybe_unused]] const ssize_t n = ::write(fds[1], result.data(), result.size());
      ::_exit(0);  // no exit handlers: they belong to the test process
    }
    ::close(fds[1]);
    out_ = fds[0];
  }
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;
  ~TChildProcess() { Wait(); }

  // Whether the process has said what it returns (or ended) within ms.
  bool EndsWithin(int ms) {
    if (pid_ <= 0) return true;
    struct pollfd ready{out_, POLLIN, 0};
    return ::poll(&ready, 1, ms) == 1;
  }
  pid_t Pid() const { return pid_; }

  std::string Wait() {
    if (pid_ <= 0) return pid_ < 0 ? "cannot start a process" : result_;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(out_, buffer, sizeof buffer)) > 0) result_.append(buffer, static_cast<size_t>(n));
    ::close(out_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    if (!WIFEXITED(status)) result_ += " (the process died)";
    return result_;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string result_;
};

// body as uid, in a group of the same number.
inline TChildBody AsUser(uid_t uid, TChildBody body) {
  return [uid, body] {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)
      return "cannot become user " + std::to_string(uid);
    return body();
  };
}

inline std::string RunAs(uid_t uid, const TChildBody& body) { return TChildProcess(AsUser(uid, body)).Wait(); }

// body with an empty read-only file system over folder, entered when it was the
// current directory.
inline std::string RunOverReadOnlyFolder(const std::string& folder, const TChildBody& body) {
  return TChildProcess([&] {
           char cwd[4096];
           const bool inside = ::getcwd(cwd, sizeof cwd) && folder == cwd;
           if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
               ::mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY, nullptr) != 0 ||
               (inside && ::chdir(folder.c_str()) != 0))
             return std::string("cannot mount a read-only file system here");
           return body();
         })
      .Wait();
}

}  // namespace test_support
