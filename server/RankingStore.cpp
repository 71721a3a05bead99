/*
 * Runs the result store over a small pool of database connections. Each public method gets one
 * connection from Borrow, runs its statements (most of them inside InTransaction), and gives the
 * connection back when its TLease goes out of scope. A result row starts pending and ends accepted
 * or rejected. Submit adds pending rows; Claim gives the oldest pending row that no lease holds to
 * a worker, under a token and a deadline; Finish records the outcome only while that token still
 * holds the row. Each acceptance raises ranking_version in the same transaction, so readers never
 * see the new version without the new entry.
 */
#include "server/RankingStore.h"

#include "server/Migrations.h"

// A connection borrowed from the pool for one operation.
class TRankingStore::TLease {
 public:
  TLease(TRankingStore& store, std::unique_ptr<TSqlConnection> db) : store_(store), db_(std::move(db)) {}
  // A moved-from lease keeps a null db_, which is why the destructor checks it before handing
  // anything back to the pool.
  TLease(TLease&&) = default;
  ~TLease() {
    if (!db_) return;
    // The connection goes back under the pool's mutex, and notify_one wakes one Borrow that is
    // waiting for an idle connection.
    std::lock_guard lock(store_.mutex_);
    store_.idle_.push_back(std::move(db_));
    store_.returned_.notify_one();
  }
  TSqlConnection& operator*() { return *db_; }

 private:
  TRankingStore& store_;
  std::unique_ptr<TSqlConnection> db_;
};

namespace {

// The column order here is the order of the indices read in ResultOf, so the two must change
// together.
constexpr const char* kResultColumns =
    "id, state, reason, name, client_version, submitted_ms, score, blocks, max_chain, frames";

// Any other text maps to Pending, including a NULL column that ResultOf passes in as "".
TResultState StateOf(const std::string& text) {
  if (text == "accepted") return TResultState::Accepted;
  if (text == "rejected") return TResultState::Rejected;
  return TResultState::Pending;
}

// SqlInt gives 0 for NULL, so a row that has not been verified yet reads with a score, blocks,
// chain and frame count of 0.
TStoredResult ResultOf(const TSqlRow& row) {
  TStoredResult r;
  r.Id = SqlInt(row[0]);
  r.State = StateOf(row[1].value_or(""));
  r.Reason = row[2].value_or("");
  r.Name = row[3].value_or("");
  r.ClientVersion = row[4].value_or("");
  r.SubmittedMs = SqlInt(row[5]);
  r.Score = SqlInt(row[6]);
  r.Blocks = SqlInt(row[7]);
  r.MaxChain = SqlInt(row[8]);
  r.Frames = SqlInt(row[9]);
  return r;
}

}  // namespace

const char* ResultStateName(TResultState state) {
  switch (state) {
    case TResultState::Accepted: return "accepted";
    case TResultState::Rejected: return "rejected";
    default: return "pending";
  }
}

TRankingStore::TRankingStore(const std::string& database, int poolSize) {
  // At least one connection is opened even when poolSize is 0 or negative. The dialect comes from
  // the first connection, and the schema is migrated on it before any lease can be taken.
  for (int i = 0; i < std::max(poolSize, 1); ++i) idle_.push_back(OpenSqlConnection(database));
  dialect_ = idle_.front()->Dialect();
  Migrate(*idle_.front());
}

TRankingStore::~TRankingStore() = default;

TRankingStore::TLease TRankingStore::Borrow() {
  std::unique_lock lock(mutex_);
  // Waits with no timeout until some lease returns a connection. The back of idle_ is the
  // connection returned most recently.
  returned_.wait(lock, [this] { return !idle_.empty(); });
  std::unique_ptr<TSqlConnection> db = std::move(idle_.back());
  idle_.pop_back();
  return TLease(*this, std::move(db));
}

TSubmitted TRankingStore::Submit(const TNewResult& result, int64_t maxPending) {
  TLease lease = Borrow();
  TSqlConnection& db = *lease;
  auto existing = [&]() -> std::optional<int64_t> {
    const TSqlRows rows = db.Exec("SELECT id FROM results WHERE recording_hash = $1", {result.RecordingHash});
    if (rows.empty()) return std::nullopt;
    return SqlInt(rows[0][0]);
  };
  // A repeated recording returns its existing id with Created false before the pending count is
  // checked, so the queue limit applies only to new rows. EQueueFull thrown here rolls the
  // transaction back and reaches the caller.
  return InTransaction(db, [&] {
    if (auto id = existing()) return TSubmitted{*id, false};
    const TSqlRows pending = db.Exec("SELECT COUNT(*) FROM results WHERE state = 'pending'");
    if (SqlInt(pending[0][0]) >= maxPending) throw EQueueFull("too many results wait for verification");
    // ON CONFLICT DO NOTHING makes RETURNING yield no row when another writer already inserted the
    // same hash, instead of failing.
    const TSqlRows inserted = db.Exec(
        "INSERT INTO results (recording_hash, recording, name, client_version, submitted_ms) "
        "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (recording_hash) DO NOTHING RETURNING id",
        {result.RecordingHash, TSqlBlob{result.Recording}, result.Name, result.ClientVersion,
         result.SubmittedMs});
    if (!inserted.empty()) return TSubmitted{SqlInt(inserted[0][0]), true};
    // Another server stored the same recording between our look and our insert.
    return TSubmitted{existing().value_or(0), false};
  });
}

std::optional<TStoredResult> TRankingStore::Find(int64_t id) {
  TLease lease = Borrow();
  TSqlConnection& db = *lease;
  // The entry and its place are read in one transaction, so both come from the same state of the
  // table.
  return InTransaction(db, [&]() -> std::optional<TStoredResult> {
    const TSqlRows rows = db.Exec(std::string("SELECT ") + kResultColumns + " FROM results WHERE id = $1", {id});
    if (rows.empty()) return std::nullopt;
    TStoredResult r = ResultOf(rows[0]);
    if (r.State == TResultState::Accepted) {
      // Place is one more than the count of accepted rows that rank ahead, using the order Ranking
      // uses (score descending, then lower id). With accepted scores 900 (id 3), 800 (id 1) and
      // 800 (id 5), id 5 has 2 rows ahead and gets Place 3.
      const TSqlRows above = db.Exec(
          "SELECT COUNT(*) FROM results WHERE state = 'accepted' AND (score > $1 OR (score = $1 AND id < $2))",
          {r.Score, r.Id});
      r.Place = SqlInt(above[0][0]) + 1;
    }
    return r;
  });
}

std::vector<TStoredResult> TRankingStore::Ranking(int64_t offset, int64_t count) {
  TLease lease = Borrow();
  // The first parameter is the LIMIT and the second the OFFSET, which is why count is passed
  // before offset.
  const TSqlRows rows = (*lease).Exec(std::string("SELECT ") + kResultColumns +
                                          " FROM results WHERE state = 'accepted' "
                                          "ORDER BY score DESC, id LIMIT $1 OFFSET $2",
                                      {count, offset});
  std::vector<TStoredResult> entries;
  for (const TSqlRow& row : rows) {
    entries.push_back(ResultOf(row));
    // Places continue from the offset: with offset 20, the first entry gets Place 21.
    entries.back().Place = offset + static_cast<int64_t>(entries.size());
  }
  return entries;
}

std::optional<std::string> TRankingStore::Recording(int64_t id) {
  TLease lease = Borrow();
  // Only accepted rows qualify, and a NULL recording gives nullopt just as a missing row does.
  const TSqlRows rows = (*lease).Exec("SELECT recording FROM results WHERE id = $1 AND state = 'accepted'", {id});
  if (rows.empty() || !rows[0][0]) return std::nullopt;
  return *rows[0][0];
}

int64_t TRankingStore::RankingVersion() {
  TLease lease = Borrow();
  // Reads the first row directly, so ranking_version must hold a row.
  return SqlInt((*lease).Exec("SELECT version FROM ranking_version")[0][0]);
}

int64_t TRankingStore::PendingCount() {
  TLease lease = Borrow();
  return SqlInt((*lease).Exec("SELECT COUNT(*) FROM results WHERE state = 'pending'")[0][0]);
}

std::optional<TJob> TRankingStore::Claim(const std::string& token, int64_t nowMs, int64_t leaseMs,
                                         int64_t maxAttempts) {
  TLease lease = Borrow();
  TSqlConnection& db = *lease;
  // Workers on other machines skip the jobs one of them is taking at this moment.
  const std::string lock = dialect_ == TSqlDialect::PostgreSQL ? " FOR UPDATE SKIP LOCKED" : "";
  return InTransaction(db, [&]() -> std::optional<TJob> {
    // Each pass either returns or rejects the row it found, so the next SELECT finds a different
    // row or none.
    for (;;) {
      const TSqlRows rows = db.Exec(
          "SELECT id, recording, attempts FROM results WHERE state = 'pending' "
          "AND (lease_until_ms IS NULL OR lease_until_ms <= $1) ORDER BY id LIMIT 1" + lock,
          {nowMs});
      if (rows.empty()) return std::nullopt;
      TJob job{SqlInt(rows[0][0]), rows[0][1].value_or(""), token, SqlInt(rows[0][2]) + 1};
      // With maxAttempts 3, a row already claimed 3 times gets Attempts 4 and is rejected with the
      // reason "its verification failed 3 times".
      if (job.Attempts > maxAttempts) {
        db.Exec("UPDATE results SET state = 'rejected', reason = $1, decided_ms = $2, "
                "lease_token = NULL, lease_until_ms = NULL WHERE id = $3",
                {std::string("its verification failed ") + std::to_string(maxAttempts) + " times",
                 nowMs, job.Id});
        continue;
      }
      // The lease ends at nowMs + leaseMs: claimed at 1000 with a lease of 60000, the row can be
      // taken again by a Claim at 61000 or later.
      db.Exec("UPDATE results SET lease_token = $1, lease_until_ms = $2, attempts = $3 WHERE id = $4",
              {token, nowMs + leaseMs, job.Attempts, job.Id});
      return job;
    }
  });
}

bool TRankingStore::Finish(int64_t jobId, const std::string& token, const TVerdict& verdict, int64_t nowMs) {
  TLease lease = Borrow();
  TSqlConnection& db = *lease;
  return InTransaction(db, [&] {
    // The WHERE clause matches only a pending row still leased under this token. An ended lease
    // taken by another worker, or an outcome already recorded, leaves RETURNING empty.
    const TSqlRows rows = db.Exec(
        "UPDATE results SET state = $1, reason = $2, score = $3, blocks = $4, max_chain = $5, frames = $6, "
        "decided_ms = $7, lease_token = NULL, lease_until_ms = NULL "
        "WHERE id = $8 AND state = 'pending' AND lease_token = $9 RETURNING id",
        {std::string(verdict.Accepted ? "accepted" : "rejected"),
         verdict.Accepted ? TSqlValue{} : TSqlValue{verdict.Reason}, verdict.Score, verdict.Blocks,
         verdict.MaxChain, verdict.Frames, nowMs, jobId, token});
    if (rows.empty()) return false;
    if (verdict.Accepted) db.Exec("UPDATE ranking_version SET version = version + 1");
    return true;
  });
}
