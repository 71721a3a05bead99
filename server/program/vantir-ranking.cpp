// vantir-ranking: the world ranking service, its verification workers, and (as its
// own child) the replay of one recording.
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/RankingService.h"
#include "server/RankingStore.h"
#include "server/ServerOptions.h"
#include "server/Verifier.h"
#include "server/Workers.h"

#ifndef VANTIR_VERSION
#define VANTIR_VERSION "unknown"
#endif

namespace {

// Serializes lines from the service and worker threads so they do not interleave.
std::mutex logMutex;

void Log(const std::string& line) {
  std::lock_guard lock(logMutex);
  std::fprintf(stderr, "vantir-ranking: %s\n", line.c_str());
  std::fflush(stderr);
}

// Linux's link to the running executable; the child verifier and the default database location
// both come from it.
std::filesystem::path ProgramPath() { return std::filesystem::read_symlink("/proc/self/exe"); }

// The service never runs as root: started as root it becomes --user, or refuses.
bool DropPrivileges(const std::string& user) {
  if (::geteuid() != 0) return true;
  if (user.empty()) {
    Log("refusing to run as root; give --user NAME, or start it as an unprivileged user");
    return false;
  }
  const passwd* pw = ::getpwnam(user.c_str());
  // A name mapped to uid 0 would leave the process root, so it is refused too.
  if (!pw || pw->pw_uid == 0) {
    Log("no unprivileged user " + user);
    return false;
  }
  // Supplementary groups and the group must be set first: after setuid the process may no longer
  // change them.
  if (::setgroups(0, nullptr) != 0 || ::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0) {
    Log("cannot become " + user);
    return false;
  }
  return true;
}

// Waits for SIGTERM or SIGINT (blocked in every thread) and then runs `stop`.
std::thread StopOnSignal(std::function<void()> stop) {
  return std::thread([stop = std::move(stop)] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    int sig = 0;
    sigwait(&set, &sig);
    stop();
  });
}

int Serve(TServerOptions& o) {
  const std::filesystem::path program = ProgramPath();
  if (o.Database.empty()) o.Database = (program.parent_path() / "ranking.sqlite").string();
  o.Verify.Limits.Program = program.string();
  const char* tmp = std::getenv("TMPDIR");
  o.Verify.Limits.TempFolder = tmp && *tmp ? tmp : "/tmp";

  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  // Blocked before any thread is made, so every thread inherits the mask and only the sigwait
  // thread receives these signals.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // A write to a closed socket then fails with an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<TRankingService> service;
  int port = 0;
  std::unique_ptr<TRankingStore> store;
  try {
    // One connection per service thread plus one per worker; a worker-only process has no service
    // threads.
    store = std::make_unique<TRankingStore>(o.Database, o.WorkerOnly ? o.Workers : o.Limits.Threads + o.Workers);
  } catch (const std::exception& e) {
    Log(e.what());
    return 1;
  }
  // The service's callback may run before workers exist or after they are gone; the mutex and null
  // check make it do nothing then.
  TWorkers* workersSeen = nullptr;
  std::mutex workersMutex;
  if (!o.WorkerOnly) {
    service = std::make_unique<TRankingService>(
        *store, o.Limits, o.Links,
        [&] {
          std::lock_guard lock(workersMutex);
          if (workersSeen) workersSeen->Notify();
        },
        Log);
    port = service->Bind(o.Listen, o.Port);
    if (port < 0) {
      Log("cannot listen on " + o.Listen + ":" + std::to_string(o.Port));
      return 1;
    }
  }
  std::unique_ptr<TWorkers> workers;
  if (o.Workers > 0) {
    workers = std::make_unique<TWorkers>(*store, o.Verify, Log);
    std::lock_guard lock(workersMutex);
    workersSeen = workers.get();
  }
  Log(std::string("using ") + (store->Dialect() == TSqlDialect::SQLite ? "SQLite " : "PostgreSQL ") +
      (store->Dialect() == TSqlDialect::SQLite ? o.Database : std::string("database")) + ", " +
      std::to_string(o.Workers) + " verification worker(s)" +
      (service ? ", listening on " + o.Listen + ":" + std::to_string(port) : std::string()));

  std::mutex doneMutex;
  std::condition_variable doneSignal;
  bool done = false;
  std::thread signals = StopOnSignal([&] {
    if (service) service->Stop();
    std::lock_guard lock(doneMutex);
    done = true;
    doneSignal.notify_all();
  });
  // Serve returns once Stop is called by the signal thread; without a service the main thread
  // waits for that thread's flag instead.
  if (service) {
    service->Serve();
  } else {
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
  }
  // Joined before the locals the stop callback refers to are destroyed.
  signals.join();
  {
    std::lock_guard lock(workersMutex);
    // Cleared before the workers are destroyed, so the callback cannot reach them mid-destruction.
    workersSeen = nullptr;
  }
  // The destructor joins every worker, which first finishes the job it is verifying.
  workers.reset();
  Log("stopped");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TServerOptions o;
  try {
    o = ParseServerOptions({argv + 1, argv + argc});
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "vantir-ranking: %s\nTry 'vantir-ranking --help'.\n", e.what());
    return 2;
  }
  if (o.Help) {
    std::fputs(kServerUsage, stdout);
    return 0;
  }
  if (o.Version) {
    std::printf("vantir-ranking %s\n", VANTIR_VERSION);
    return 0;
  }
  // The child mode returns before privileges are dropped or a database is opened; it runs as
  // whatever user its parent already is.
  if (!o.VerifyRecording.empty()) return RunVerifyChild(o.VerifyRecording);
  if (!DropPrivileges(o.User)) return 1;
  return Serve(o);
}
