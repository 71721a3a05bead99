#include "server/Workers.h"

#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

namespace {
constexpr int kFinishTries = 3;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string WorkerToken(int index) {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  std::random_device random;
  return std::string(host) + "/" + std::to_string(::getpid()) + "/" + std::to_string(index) + "/" +
         std::to_string(random());
}

bool VerifyOneJob(TRankingStore& store, const TWorkerOptions& options, const std::string& token) {
  const auto job = store.Claim(token, NowMs(), options.LeaseMs, options.MaxAttempts);
  if (!job) return false;
  const TVerdict verdict = VerifyRecording(job->Recording, options.Limits);
  // A connection that broke while the replay ran is opened again: the verdict is not
  // thrown away for it, nor the job's attempt spent.
  for (int tries = 1;; ++tries) {
    try {
      store.Finish(job->Id, token, verdict, NowMs());
      return true;
    } catch (const ESqlError&) {
      if (tries == kFinishTries) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(200 * tries));
    }
  }
}

TWorkers::TWorkers(TRankingStore& store, TWorkerOptions options, std::function<void(const std::string&)> log)
    : store_(store), options_(std::move(options)), log_(std::move(log)) {
  for (int i = 0; i < options_.Threads; ++i) threads_.emplace_back([this, i] { Run(i); });
}

TWorkers::~TWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void TWorkers::Notify() {
  {
    std::lock_guard lock(mutex_);
    ++notified_;
  }
  wake_.notify_one();
}

void TWorkers::Run(int index) {
  const std::string token = WorkerToken(index);
  uint64_t seen = 0;
  for (;;) {
    bool worked = false;
    try {
      worked = VerifyOneJob(store_, options_, token);
    } catch (const std::exception& e) {
      // The database or the machine is in trouble: wait and try again; the job's
      // lease hands it to whoever comes first.
      log_(std::string("verification: ") + e.what());
    }
    std::unique_lock lock(mutex_);
    if (stopping_) return;
    if (worked) continue;
    wake_.wait_for(lock, std::chrono::milliseconds(options_.IdlePollMs),
                   [&] { return stopping_ || notified_ != seen; });
    seen = notified_;
    if (stopping_) return;
  }
}
