/*
 * Replays a recording in a separate process and judges it. VerifyRecording decodes the claim
 * first, writes the bytes to a temporary file, and RunChild forks this program with resource
 * limits. RunChild gathers its stdout and stderr through pipes until a wall-clock deadline. Judge
 * maps a timeout, signal or exit status to a rejection and compares the child's last JSON line
 * with the claimed counts. RunVerifyChild is the child's side, reached through --verify-recording.
 */
#include "server/Verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "game/HeadlessPlay.h"
#include "game/PlayOptions.h"

namespace {

// What the child may say; more is cut.
constexpr size_t kOutputLimit = 64 * 1024;

// The sanitizers reserve terabytes of address space, so an address-space limit
// would stop the child before it starts.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimit = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSpaceLimit = false;
#else
constexpr bool kAddressSpaceLimit = true;
#endif
#else
constexpr bool kAddressSpaceLimit = true;
#endif

struct TFd {
  int Fd = -1;
  ~TFd() { Close(); }
  void Close() {
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
  }
};

// The recording in a private file the child reads; removed on return.
class TTempRecording {
 public:
  TTempRecording(const std::string& folder, const std::string& bytes) {
    path_ = folder + "/vantir-ranking-XXXXXX";
    // mkstemp fills in the XXXXXX of path_ in place, so path_ names the file actually created.
    TFd file{::mkstemp(path_.data())};
    if (file.Fd < 0) throw EVerifierError("cannot create a file in " + folder + ": " + std::strerror(errno));
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(file.Fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // A write of 0 bytes is treated as failure so the loop cannot spin forever.
      if (n <= 0) {
        ::unlink(path_.c_str());
        throw EVerifierError("cannot write " + path_ + ": " + std::strerror(errno));
      }
      done += static_cast<size_t>(n);
    }
  }
  ~TTempRecording() { ::unlink(path_.c_str()); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

struct TChildEnd {
  int Status = 0;
  bool TimedOut = false;
  std::string Out, Err;
};

TChildEnd RunChild(const TVerifierLimits& limits, const std::string& file) {
  int out[2], err[2];
  // O_CLOEXEC keeps these ends out of the exec'd child except as descriptors 1 and 2, which dup2
  // makes without the flag.
  if (::pipe2(out, O_CLOEXEC) != 0) throw EVerifierError(std::string("cannot make a pipe: ") + std::strerror(errno));
  TFd outRead{out[0]}, outWrite{out[1]};
  if (::pipe2(err, O_CLOEXEC) != 0) throw EVerifierError(std::string("cannot make a pipe: ") + std::strerror(errno));
  TFd errRead{err[0]}, errWrite{err[1]};
  // The argument vector is built before fork, so the child allocates nothing between fork and
  // exec.
  std::vector<std::string> args = {limits.Program, "--verify-recording", file};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw EVerifierError(std::string("cannot start a verifier: ") + std::strerror(errno));
  if (pid == 0) {
    // Only calls that are safe after fork in a threaded program, up to exec.
    const rlimit cpu{static_cast<rlim_t>(limits.CpuSeconds), static_cast<rlim_t>(limits.CpuSeconds) + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    if (kAddressSpaceLimit) {
      const rlimit memory{static_cast<rlim_t>(limits.MemoryBytes), static_cast<rlim_t>(limits.MemoryBytes)};
      ::setrlimit(RLIMIT_AS, &memory);
    }
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, 0);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // The parent must close its write ends, or read would never see end of file when the child
  // exits.
  outWrite.Close();
  errWrite.Close();

  TChildEnd end;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.WallMs);
  char buffer[4096];
  while (outRead.Fd >= 0 || errRead.Fd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // After the kill the loop ends and waitpid below reaps the child.
    if (left.count() <= 0) {
      end.TimedOut = true;
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd fds[2] = {{outRead.Fd, POLLIN, 0}, {errRead.Fd, POLLIN, 0}};
    // poll ignores entries whose fd is -1, so a stream already closed drops out.
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      TFd& fd = i == 0 ? outRead : errRead;
      std::string& text = i == 0 ? end.Out : end.Err;
      const ssize_t n = ::read(fd.Fd, buffer, sizeof buffer);
      if (n > 0) {
        // Output past kOutputLimit is read and dropped so the child never blocks on a full pipe;
        // e.g. with 65000 bytes held and 4096 read, only 536 are kept.
        text.append(buffer, std::min(static_cast<size_t>(n), kOutputLimit - std::min(kOutputLimit, text.size())));
      } else if (n == 0 || errno != EINTR) {
        fd.Close();
      }
    }
  }
  // Always reaped, whether the child exited, was killed, or the loop broke on a poll error.
  while (::waitpid(pid, &end.Status, 0) < 0 && errno == EINTR) {
  }
  return end;
}

// The child's last complaint, without the program's prefix (a sanitizer's report
// may follow it).
std::string Complaint(const std::string& err) {
  constexpr std::string_view kPrefix = "vantir: ";
  std::string found;
  size_t start = 0;
  while (start < err.size()) {
    size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    // The last prefixed line wins, e.g. "vantir: bad frame" gives "bad frame".
    if (err.compare(start, kPrefix.size(), kPrefix) == 0) found = err.substr(start + kPrefix.size(), end - start - kPrefix.size());
    start = end + 1;
  }
  return found.empty() ? "its replay failed" : found;
}

TVerdict Rejected(std::string reason) {
  TVerdict v;
  v.Reason = std::move(reason);
  return v;
}

TVerdict Judge(const TChildEnd& end, const TReplay& claimed, const TVerifierLimits& limits) {
  if (end.TimedOut) return Rejected("its replay took longer than " + std::to_string(limits.WallMs) + " ms");
  // TimedOut was tested first, so a SIGKILL here came from the hard processor-time limit.
  if (WIFSIGNALED(end.Status)) {
    const int sig = WTERMSIG(end.Status);
    if (sig == SIGXCPU || sig == SIGKILL)
      return Rejected("its replay used more than " + std::to_string(limits.CpuSeconds) + " s of processor time");
    return Rejected("its replay could not be played to the end (signal " + std::to_string(sig) + ")");
  }
  const int status = WEXITSTATUS(end.Status);
  if (status == 127) throw EVerifierError("cannot run " + limits.Program);
  if (status != 0) return Rejected(Complaint(end.Err));
  // The replay says it reached the recorded result; read what it reached.
  const size_t start = end.Out.rfind('\n', end.Out.size() >= 2 ? end.Out.size() - 2 : 0);
  nlohmann::json result;
  try {
    result = nlohmann::json::parse(end.Out.substr(start == std::string::npos ? 0 : start + 1));
  } catch (const nlohmann::json::exception&) {
    return Rejected("its replay printed no result");
  }
  TVerdict v;
  // A member the child left out reads as -1.
  v.Score = result.value("score", int64_t{-1});
  v.Blocks = result.value("blocksBroken", int64_t{-1});
  v.MaxChain = result.value("maxChain", int64_t{-1});
  v.Frames = result.value("framesPlayed", int64_t{-1});
  const TPlayResult& c = claimed.Result;
  if (v.Score != c.Score || v.Blocks != c.BlocksBroken || v.MaxChain != c.MaxChain ||
      v.Frames != c.FramesPlayed || !result["endFrame"].is_number())
    return Rejected("its replay ended with another result than the recorded one");
  v.Accepted = true;
  return v;
}

}  // namespace

TVerdict VerifyRecording(const std::string& recording, const TVerifierLimits& limits) {
  TReplay claimed;
  try {
    claimed = DecodeReplay(recording, "the recording");
  } catch (const EReplayError& e) {
    return Rejected(e.Message);
  }
  // Refused before any file or process is made.
  if (claimed.Result.EndFrame == 0) return Rejected("the recorded game did not end");
  TTempRecording file(limits.TempFolder, recording);
  // The temporary file is removed when `file` goes out of scope, after the child has been reaped.
  return Judge(RunChild(limits, file.Path()), claimed, limits);
}

int RunVerifyChild(const std::string& file) {
  std::vector<std::string> args = {"--headless", "--replay", file};
  TPlayOptions options = TakePlayOptions(args);
  CheckPlayOptions(options, false);
  options.Draw = false;  // only the result counts here
  // Leftover arguments or an option error exit with status 2; the "vantir: " prefix lets Complaint
  // on the parent's side find the message.
  if (!options.Error.empty() || !args.empty()) {
    std::fprintf(stderr, "vantir: %s\n", options.Error.c_str());
    return 2;
  }
  return RunHeadless(options, false, stdout, stderr);
}
