#pragma once
// The world ranking's storage: submitted results, which are also the verification
// jobs, and their outcomes. One implementation over SQLite and PostgreSQL alike; every
// change is one transaction, so a crash at any point leaves each result either in or
// out, never half in, and an outcome is recorded once.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <condition_variable>
#include <string>
#include <vector>

#include "server/Sql.h"

struct TNewResult {
  std::string RecordingHash;  // of the recording's bytes: the same recording is one entry
  std::string Recording;
  std::string Name;           // UTF-8
  std::string ClientVersion;
  int64_t SubmittedMs = 0;
};

struct TSubmitted {
  int64_t Id = 0;
  bool Created = false;  // false: the recording was there already
};

enum class TResultState { Pending, Accepted, Rejected };
const char* ResultStateName(TResultState state);

struct TStoredResult {
  int64_t Id = 0;
  TResultState State = TResultState::Pending;
  std::string Reason;  // of a rejection
  std::string Name;
  std::string ClientVersion;
  int64_t SubmittedMs = 0;
  int64_t Score = 0, Blocks = 0, MaxChain = 0, Frames = 0;
  int64_t Place = 0;  // accepted only: 1 for the best
};

// A job handed to a worker: hold it until LeaseUntilMs, and report under Token.
struct TJob {
  int64_t Id = 0;
  std::string Recording;
  std::string Token;
  int64_t Attempts = 0;  // including this one
};

struct TVerdict {
  bool Accepted = false;
  std::string Reason;  // of a rejection
  int64_t Score = 0, Blocks = 0, MaxChain = 0, Frames = 0;
};

// A submission refused because too many wait for verification.
class EQueueFull : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TRankingStore {
 public:
  // Opens `poolSize` connections and brings the schema up to date.
  TRankingStore(const std::string& database, int poolSize);
  ~TRankingStore();

  TSqlDialect Dialect() const { return dialect_; }

  // Stores a result to be verified, or finds the entry of the same recording. A new
  // one is refused with EQueueFull when `maxPending` wait already.
  TSubmitted Submit(const TNewResult& result, int64_t maxPending);
  std::optional<TStoredResult> Find(int64_t id);
  // Accepted entries, best first (an equal score: the earlier submission first).
  std::vector<TStoredResult> Ranking(int64_t offset, int64_t count);
  // Grows each time an entry is accepted, by whichever server or worker: the ranking
  // is unchanged while it is.
  int64_t RankingVersion();
  // The recording of an accepted entry.
  std::optional<std::string> Recording(int64_t id);
  int64_t PendingCount();

  // Takes the oldest pending job nobody holds (or whose holder's lease has ended).
  // A job that has been taken `maxAttempts` times without an outcome is rejected
  // rather than handed out again: it kills whatever verifies it.
  std::optional<TJob> Claim(const std::string& token, int64_t nowMs, int64_t leaseMs,
                            int64_t maxAttempts);
  // Records a job's outcome; false when the job is no longer this holder's (its lease
  // ended and another took it, or it has an outcome already).
  bool Finish(int64_t jobId, const std::string& token, const TVerdict& verdict, int64_t nowMs);

 private:
  class TLease;
  TLease Borrow();

  TSqlDialect dialect_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<TSqlConnection>> idle_;
};
