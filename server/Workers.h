#pragma once
// Verification workers: threads that take jobs from the store, verify each in a child
// process and record the outcome. A worker that dies mid-job holds its job only until
// the lease ends; then another takes it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/RankingStore.h"
#include "server/Verifier.h"

struct TWorkerOptions {
  int Threads = 1;
  int64_t LeaseMs = 60000;
  int64_t MaxAttempts = 3;
  int IdlePollMs = 500;  // how often an idle worker looks for jobs others stored
  TVerifierLimits Limits;
};

// The wall clock in milliseconds since 1970, which leases and times are kept in.
int64_t NowMs();

// One job: claim, verify, record. False when there was none. Errors of the database
// or of starting the child propagate, leaving the job to its lease.
bool VerifyOneJob(TRankingStore& store, const TWorkerOptions& options, const std::string& token);

class TWorkers {
 public:
  TWorkers(TRankingStore& store, TWorkerOptions options, std::function<void(const std::string&)> log);
  ~TWorkers();  // stops and joins; a job being verified is finished first
  // Wakes an idle worker: a job was just stored.
  void Notify();

 private:
  void Run(int index);

  TRankingStore& store_;
  TWorkerOptions options_;
  std::function<void(const std::string&)> log_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  uint64_t notified_ = 0;
  std::vector<std::thread> threads_;
};

// A token that tells this worker's jobs apart from every other's, on any machine.
std::string WorkerToken(int index);
