// The store on SQLite and on PostgreSQL: one entry per recording, outcomes recorded
// once, jobs of dead workers taken over, the ranking's order and its schema steps.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "server/Migrations.h"
#include "server/RankingStore.h"
#include "server/RankingTop.h"
#include "tests/server/TestDatabases.h"

namespace {

using namespace test_server;

// kLease is the lease passed to every Claim, and the times given to Claim and Finish are plain
// numbers starting at 0. kNoLimit is a pending cap that no test reaches.
constexpr int64_t kLease = 60000;
constexpr int64_t kNoLimit = 1000000;

// The hash is made from the recording text, so the same recording always gives the same hash
// whatever the name.
TNewResult Result(const std::string& recording, const std::string& name = "A") {
  return {"hash-" + recording, recording, name, "1.0", 1000};
}

TVerdict Accepted(int64_t score) {
  TVerdict v;
  v.Accepted = true;
  v.Score = score;
  return v;
}

class RankingStore : public testing::TestWithParam<TBackend> {
 protected:
  TFreshDatabase database_{GetParam()};
  TRankingStore store_{database_.Address(), 2};

  // Submits and verifies a result with `score` at once.
  int64_t AcceptedEntry(const std::string& recording, int64_t score) {
    const int64_t id = store_.Submit(Result(recording), kNoLimit).Id;
    const auto job = store_.Claim("w", 0, kLease, 3);
    EXPECT_TRUE(job && job->Id == id);
    EXPECT_TRUE(store_.Finish(id, "w", Accepted(score), 1));
    return id;
  }
};

// The second submission returns the first entry, keeping the first name, and adds nothing to the
// queue.
TEST_P(RankingStore, TheSameRecordingIsOneEntry) {
  const TSubmitted first = store_.Submit(Result("r1", "first"), kNoLimit);
  const TSubmitted again = store_.Submit(Result("r1", "second"), kNoLimit);
  EXPECT_TRUE(first.Created);
  EXPECT_FALSE(again.Created);
  EXPECT_EQ(again.Id, first.Id);
  EXPECT_EQ(store_.Find(first.Id)->Name, "first");
  EXPECT_EQ(store_.PendingCount(), 1);
}

// With at most 2 pending, a third new recording is refused, but resubmitting a known one still
// returns its id.
TEST_P(RankingStore, RefusesNewResultsWhenTooManyWaitButStillFindsKnownOnes) {
  const int64_t id = store_.Submit(Result("r1"), 2).Id;
  store_.Submit(Result("r2"), 2);
  EXPECT_THROW(store_.Submit(Result("r3"), 2), EQueueFull);
  EXPECT_EQ(store_.Submit(Result("r1"), 2).Id, id);
}

TEST_P(RankingStore, RecordsAnOutcomeOnceAndOnlyFromTheJobsHolder) {
  const int64_t id = store_.Submit(Result("r1"), kNoLimit).Id;
  // Claim takes the worker's token, the current time, the lease length and the most attempts
  // allowed.
  const auto job = store_.Claim("w1", 0, kLease, 3);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->Recording, "r1");
  // At time 10 the only job is still held by w1, until 60000.
  EXPECT_FALSE(store_.Claim("w2", 10, kLease, 3)) << "a held job was handed out twice";
  EXPECT_FALSE(store_.Finish(id, "w2", Accepted(5), 20));
  EXPECT_TRUE(store_.Finish(id, "w1", Accepted(500), 20));
  TVerdict rejected;
  rejected.Reason = "late";
  // Once an outcome is recorded, even the holder cannot record a second one.
  EXPECT_FALSE(store_.Finish(id, "w1", rejected, 30));
  const auto r = store_.Find(id);
  EXPECT_EQ(r->State, TResultState::Accepted);
  EXPECT_EQ(r->Score, 500);
  EXPECT_EQ(r->Place, 1);
}

// A lease taken at 0 ends at 60000. At 59999 the job is still held; at exactly 60000 it can be
// claimed again, which counts a second attempt.
TEST_P(RankingStore, AJobWhoseWorkerDiedIsTakenOverWhenItsLeaseEnds) {
  const int64_t id = store_.Submit(Result("r1"), kNoLimit).Id;
  ASSERT_TRUE(store_.Claim("dead", 0, kLease, 3));
  EXPECT_FALSE(store_.Claim("alive", kLease - 1, kLease, 3));
  const auto job = store_.Claim("alive", kLease, kLease, 3);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->Id, id);
  EXPECT_EQ(job->Attempts, 2);
  // The first worker comes back to life too late: its outcome is not recorded.
  EXPECT_FALSE(store_.Finish(id, "dead", Accepted(1), kLease + 1));
  EXPECT_TRUE(store_.Finish(id, "alive", Accepted(2), kLease + 2));
  EXPECT_EQ(store_.Find(id)->Score, 2);
}

// With 2 attempts allowed, the claims at 0 and 60000 succeed. The third, at 120000, gets nothing,
// and the entry is rejected instead.
TEST_P(RankingStore, AJobThatKillsEveryWorkerIsRejectedAfterItsAttempts) {
  const int64_t id = store_.Submit(Result("r1"), kNoLimit).Id;
  for (int64_t attempt = 0; attempt < 2; ++attempt)
    ASSERT_TRUE(store_.Claim("w", attempt * kLease, kLease, 2));
  EXPECT_FALSE(store_.Claim("w", 2 * kLease, kLease, 2));
  const auto r = store_.Find(id);
  EXPECT_EQ(r->State, TResultState::Rejected);
  EXPECT_NE(r->Reason.find("failed 2 times"), std::string::npos);
}

TEST_P(RankingStore, RanksBestFirstAndEqualScoresInTheOrderSent) {
  const int64_t a = AcceptedEntry("a", 300);
  const int64_t b = AcceptedEntry("b", 500);
  const int64_t c = AcceptedEntry("c", 300);
  const int64_t rejected = store_.Submit(Result("d"), kNoLimit).Id;
  ASSERT_TRUE(store_.Claim("w", 0, kLease, 3));
  // A rejected verdict with score 900, higher than any accepted one, must stay out of the ranking.
  store_.Finish(rejected, "w", TVerdict{false, "no", 900, 0, 0, 0}, 1);

  const auto all = store_.Ranking(0, 10);
  ASSERT_EQ(all.size(), 3u);
  // b (500) comes first; a and c both have 300 and keep the order they were sent in.
  EXPECT_EQ((std::vector<int64_t>{all[0].Id, all[1].Id, all[2].Id}), (std::vector<int64_t>{b, a, c}));
  EXPECT_EQ(all[2].Place, 3);
  // Ranking(1, 1) gives a with place 2: the place is counted over the whole ranking, not the page.
  const auto page = store_.Ranking(1, 1);
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page[0].Id, a);
  EXPECT_EQ(page[0].Place, 2);
  EXPECT_EQ(store_.Find(c)->Place, 3);
  EXPECT_EQ(store_.Recording(a), "a");
  EXPECT_FALSE(store_.Recording(rejected)) << "only accepted recordings are served";
}

// Each thread has its own store, hence its own connections. 40 distinct ids taken and 40 taken in
// all means no job went to both threads and none was missed.
TEST_P(RankingStore, ConcurrentWorkersTakeEachJobOnce) {
  constexpr int kJobs = 40;
  for (int i = 0; i < kJobs; ++i) store_.Submit(Result("r" + std::to_string(i)), kNoLimit);
  std::vector<std::vector<int64_t>> taken(2);
  std::vector<std::thread> workers;
  for (int w = 0; w < 2; ++w)
    workers.emplace_back([&, w] {
      TRankingStore own(database_.Address(), 1);
      const std::string token = "w" + std::to_string(w);
      while (auto job = own.Claim(token, 0, kLease, 3)) {
        taken[w].push_back(job->Id);
        EXPECT_TRUE(own.Finish(job->Id, token, Accepted(job->Id), 1));
      }
    });
  for (auto& t : workers) t.join();
  std::set<int64_t> all(taken[0].begin(), taken[0].end());
  all.insert(taken[1].begin(), taken[1].end());
  EXPECT_EQ(all.size(), static_cast<size_t>(kJobs));
  EXPECT_EQ(taken[0].size() + taken[1].size(), static_cast<size_t>(kJobs));
  EXPECT_EQ(store_.PendingCount(), 0);
}

TEST_P(RankingStore, KeepsItsEntriesAcrossRestartsAndRefusesANewerSchema) {
  const int64_t id = AcceptedEntry("a", 300);
  {
    TRankingStore reopened(database_.Address(), 1);
    EXPECT_EQ(reopened.Find(id)->Score, 300);
  }
  auto db = OpenSqlConnection(database_.Address());
  // Migrate on this database returns the latest version.
  EXPECT_EQ(Migrate(*db), LatestSchemaVersion());
  // A version above any this code knows makes opening the store throw.
  db->Exec("UPDATE schema_version SET version = $1", {LatestSchemaVersion() + 1});
  EXPECT_THROW(TRankingStore(database_.Address(), 1), ESqlError);
}

// The top kept in memory answers as the database does, and sees at its next read an
// entry that another server's worker accepted; pages beyond it come from the database.
TEST_P(RankingStore, TheTopKeptInMemorySeesEveryAcceptedEntryAtOnce) {
  // Keeps the top 3 in memory.
  TRankingTop top(store_, 3);
  AcceptedEntry("a", 300);
  AcceptedEntry("b", 500);
  // Reduces entries to (score, place) pairs.
  const auto ids = [](const std::vector<TStoredResult>& entries) {
    std::vector<std::pair<int64_t, int64_t>> seen;  // score, place
    for (const TStoredResult& e : entries) seen.emplace_back(e.Score, e.Place);
    return seen;
  };
  using TSeen = std::vector<std::pair<int64_t, int64_t>>;
  // Only two entries exist, so both pages give the same two.
  EXPECT_EQ(ids(top.Page(0, 10)), (TSeen{{500, 1}, {300, 2}})) << "beyond what it keeps: from the database";
  EXPECT_EQ(ids(top.Page(0, 3)), (TSeen{{500, 1}, {300, 2}}));
  {
    // A second store on the same database stands for another server: it accepts a 400 and rejects
    // a 900.
    TRankingStore elsewhere(database_.Address(), 1);
    const int64_t id = elsewhere.Submit(Result("c"), kNoLimit).Id;
    ASSERT_TRUE(elsewhere.Claim("other", 0, kLease, 3));
    ASSERT_TRUE(elsewhere.Finish(id, "other", Accepted(400), 1));
    const int64_t rejected = elsewhere.Submit(Result("d"), kNoLimit).Id;
    ASSERT_TRUE(elsewhere.Claim("other", 0, kLease, 3));
    ASSERT_TRUE(elsewhere.Finish(rejected, "other", TVerdict{false, "no", 900, 0, 0, 0}, 1));
  }
  // 400 lands between the two, moving 300 to place 3.
  EXPECT_EQ(ids(top.Page(0, 3)), (TSeen{{500, 1}, {400, 2}, {300, 3}}));
  EXPECT_EQ(ids(top.Page(1, 2)), (TSeen{{400, 2}, {300, 3}}));
  EXPECT_EQ(ids(top.Page(2, 1)), (TSeen{{300, 3}}));
  EXPECT_EQ(ids(top.Page(3, 1)), TSeen{});
  // 100 ranks fourth, beyond the 3 kept, so Page(3, 1) reads it from the database.
  AcceptedEntry("e", 100);
  EXPECT_EQ(ids(top.Page(3, 1)), (TSeen{{100, 4}}));
}

INSTANTIATE_TEST_SUITE_P(Both, RankingStore, testing::Values(TBackend::SQLite, TBackend::PostgreSQL), BackendName);

}  // namespace
