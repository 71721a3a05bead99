// The service over HTTP, on SQLite and on PostgreSQL: a result sent, verified and
// ranked; what it refuses and why.
#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <thread>

#include "game/Base64.h"
#include "server/RankingService.h"
#include "server/Workers.h"
#include "tests/server/Recordings.h"
#include "tests/server/TestDatabases.h"

namespace {

using namespace test_server;
using nlohmann::json;

// Each test gets a fresh database of the parameter's backend, a service serving HTTP on it from a
// background thread, and a client connected to that service's port.
class RankingService : public testing::TestWithParam<TBackend> {
 protected:
  void SetUp() override { Start(TServiceLimits{}); }
  void TearDown() override { Stop(); }

  // Threads is forced to 4 whatever limits the caller passes. Binding to port 0 lets the system
  // pick a free port, which Bind returns. The page links are what the HTML page builds its replay
  // links from.
  void Start(TServiceLimits limits) {
    limits.Threads = 4;
    service_ = std::make_unique<TRankingService>(store_, limits,
                                                 TPageLinks{"https://game.example/play/", "https://rank.example"}, nullptr,
                                                 [](const std::string&) {});
    port_ = service_->Bind("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { service_->Serve(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
  }
  // Serve only returns after Stop, so the join must come second. A joinable std::thread that is
  // destroyed or assigned again ends the program, so Start can only run again after this.
  void Stop() {
    service_->Stop();
    thread_.join();
  }

  httplib::Result Post(const std::string& body, const char* type = "application/json") {
    return client_->Post("/api/v1/results", body, type);
  }
  static std::string Body(const std::string& name, const std::string& recording) {
    return json{{"name", name}, {"version", "1.0"}, {"recording", EncodeBase64(recording)}}.dump();
  }
  // EXPECT rather than ASSERT, so a test goes on after a bad status. With no response at all it
  // returns an empty JSON value, and a body that is not JSON makes json::parse throw.
  json GetJson(const std::string& path, int status = 200) {
    auto res = client_->Get(path);
    EXPECT_TRUE(res);
    if (!res) return {};
    EXPECT_EQ(res->status, status) << path << ": " << res->body;
    return json::parse(res->body);
  }
  // Runs verification jobs in this thread, one per VerifyOneJob call, until a call returns false,
  // so every result posted so far is decided before the test reads it.
  void VerifyAll() {
    TWorkerOptions options;
    options.Limits.Program = VANTIR_RANKING_PROGRAM;
    options.Limits.TempFolder = std::filesystem::temp_directory_path().string();
    // Sanitizers on a busy machine: these tests are not about speed.
    options.Limits.CpuSeconds = 300;
    options.Limits.WallMs = 600000;
    while (VerifyOneJob(store_, options, "test-worker")) {
    }
  }

  // Members are built in declaration order, so the database exists before store_ connects to its
  // address. They are destroyed in reverse, so the database is removed last.
  TFreshDatabase database_{GetParam()};
  TRankingStore store_{database_.Address(), 4};
  std::unique_ptr<TRankingService> service_;
  std::unique_ptr<httplib::Client> client_;
  std::thread thread_;
  int port_ = 0;
};

TEST_P(RankingService, ARealGameIsVerifiedRankedAndItsRecordingServed) {
  const std::string recording = RealRecording(42);
  auto posted = Post(Body("<Taro>", recording));
  ASSERT_TRUE(posted);
  ASSERT_EQ(posted->status, 202) << posted->body;
  const int64_t id = json::parse(posted->body)["id"];
  // A different name with the same recording returns the first entry's id.
  auto again = Post(Body("Jiro", recording));
  EXPECT_EQ(json::parse(again->body)["id"], id) << "the same recording made a second entry";
  EXPECT_EQ(GetJson("/api/v1/results/" + std::to_string(id))["state"], "pending");

  // MadeUpRecording(5, 700) claims 700 points for 100 frames nobody played, so its replay cannot
  // reach that claim.
  const auto forged = Post(Body("Cheat", MadeUpRecording(5, 700)));
  const int64_t forgedId = json::parse(forged->body)["id"];
  VerifyAll();

  const json result = GetJson("/api/v1/results/" + std::to_string(id));
  EXPECT_EQ(result["state"], "accepted") << result.dump();
  EXPECT_EQ(result["place"], 1);
  EXPECT_EQ(result["score"], DecodeReplay(recording, "x").Result.Score);
  const json rejected = GetJson("/api/v1/results/" + std::to_string(forgedId));
  EXPECT_EQ(rejected["state"], "rejected");
  EXPECT_NE(rejected["reason"].get<std::string>().find("went another way"), std::string::npos);

  const json ranking = GetJson("/api/v1/ranking?offset=0&count=5");
  ASSERT_EQ(ranking["entries"].size(), 1u);
  // The JSON keeps the name as sent; only the HTML page escapes it.
  EXPECT_EQ(ranking["entries"][0]["name"], "<Taro>");
  EXPECT_EQ(client_->Get("/api/v1/recordings/" + std::to_string(id))->body, recording);
  EXPECT_EQ(client_->Get("/api/v1/recordings/" + std::to_string(forgedId))->status, 404);

  const std::string page = client_->Get("/")->body;
  EXPECT_NE(page.find("&lt;Taro&gt;"), std::string::npos) << "names are escaped";
  EXPECT_EQ(page.find("<Taro>"), std::string::npos);
  EXPECT_NE(page.find("https://game.example/play/?--replay=https%3A%2F%2Frank.example%2Fapi%2Fv1%2Frecordings%2F" +
                      std::to_string(id)),
            std::string::npos);
  EXPECT_NE(page.find("世界ランキング"), std::string::npos);
  EXPECT_NE(page.find("World ranking"), std::string::npos);
}

// The 300 KiB body gets 413, so the body limit is below 300 KiB, and text/plain gets 415 even with
// a well-formed body. Queries with count 0 or 101, a negative or non-numeric value, or an unknown
// parameter get 400.
TEST_P(RankingService, RefusesBadRequestsWithTheirReasons) {
  struct {
    std::string body;
    const char* type;
    int status;
  } cases[] = {
      {Body("A\x01", MadeUpRecording(1, 1)), "application/json", 400},
      {"{}", "application/json", 400},
      {Body("A", MadeUpRecording(1, 1)), "text/plain", 415},
      {std::string(300 * 1024, 'x'), "application/json", 413},
  };
  for (const auto& c : cases) {
    auto res = Post(c.body, c.type);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << res->body;
  }
  for (const char* path : {"/api/v1/ranking?count=0", "/api/v1/ranking?count=101", "/api/v1/ranking?offset=-1",
                           "/api/v1/ranking?count=1x", "/api/v1/ranking?sort=name"})
    GetJson(path, 400);
  GetJson("/api/v1/results/999", 404);
  // None of the refused posts left a job in the queue.
  EXPECT_EQ(store_.PendingCount(), 0);
}

// The game's page lives on another origin: the browser asks before it posts JSON, and
// reads only answers that allow it, the refusals as well as the results.
TEST_P(RankingService, AnswersPagesFromOtherOrigins) {
  // A preflight: OPTIONS naming the method and header the page wants, answered with 204 and
  // headers that allow them for any origin.
  const httplib::Headers origin = {{"Origin", "https://game.example"}};
  httplib::Headers preflight = origin;
  preflight.emplace("Access-Control-Request-Method", "POST");
  preflight.emplace("Access-Control-Request-Headers", "content-type");
  auto asked = client_->Options("/api/v1/results", preflight);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->status, 204);
  EXPECT_EQ(asked->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_NE(asked->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
  EXPECT_NE(asked->get_header_value("Access-Control-Allow-Headers").find("Content-Type"), std::string::npos);

  std::vector<httplib::Result> answers;
  answers.push_back(client_->Post("/api/v1/results", origin, Body("A", MadeUpRecording(1, 1)), "application/json"));
  answers.push_back(client_->Post("/api/v1/results", origin, "{}", "application/json"));
  answers.push_back(client_->Get("/api/v1/ranking", origin));
  answers.push_back(client_->Get("/api/v1/results/999", origin));
  answers.push_back(client_->Get("/api/v1/recordings/999", origin));
  // Every answer must carry the header, the 400 and 404 ones included, or the browser hides the
  // refusal from the page.
  for (const auto& res : answers) {
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*") << res->status << " " << res->body;
  }
  EXPECT_EQ(answers[0]->status, 202);
}

// Stop runs first so the fixture's thread is joined before Start makes a new one with these
// limits.
TEST_P(RankingService, LimitsSubmissionsPerAddressAndPendingJobs) {
  Stop();
  TServiceLimits limits;
  limits.SubmissionsPerMinute = 3;
  limits.MaxPending = 2;
  Start(limits);
  std::vector<int> statuses;
  // Distinct seeds make four distinct recordings. The first two are queued, and the third finds 2
  // pending and gets 503. The fourth is the fourth submission from this address within a minute,
  // over the 3 allowed, and gets 429, so a refused submission still counts toward the rate.
  for (int i = 0; i < 4; ++i) statuses.push_back(Post(Body("A", MadeUpRecording(i, 1)))->status);
  EXPECT_EQ(statuses, (std::vector<int>{202, 202, 503, 429}));
}

INSTANTIATE_TEST_SUITE_P(Both, RankingService, testing::Values(TBackend::SQLite, TBackend::PostgreSQL), BackendName);

}  // namespace

namespace {

// A connection cut while a replay runs costs neither the verdict nor an attempt.
TEST(Workers, RecordTheirVerdictOverAConnectionCutMidJob) {
  // PostgreSQL only: the script ends the store's connections on the server side.
  TFreshDatabase database(TBackend::PostgreSQL);
  TRankingStore store(database.Address(), 1);
  const int64_t id = store.Submit({"h", MadeUpRecording(5, 700), "A", "1.0", 0}, 10).Id;
  TWorkerOptions options;
  // The "program" cuts the connections, then fails as a replay would.
  const auto script = std::filesystem::temp_directory_path() / UniqueName("cut_");
  // The script ends every server connection whose application name is the fresh schema's, which
  // TFreshDatabase sets for this database's connections. It then writes 'vantir: cut' to stderr
  // and exits 1.
  std::ofstream(script) << "#!/bin/sh\npsql -q '" << ClusterAddress()
                        << "' -c \"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '"
                        << database.Schema()
                        << "'\" >/dev/null\necho 'vantir: cut' >&2\nexit 1\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  options.Limits.Program = script.string();
  options.Limits.TempFolder = std::filesystem::temp_directory_path().string();
  // VerifyOneJob still reports that it handled a job, though its connection was cut.
  EXPECT_TRUE(VerifyOneJob(store, options, "w"));
  std::filesystem::remove(script);
  const auto r = store.Find(id);
  EXPECT_EQ(r->State, TResultState::Rejected);
  // The reason is the script's stderr message without its 'vantir: ' prefix.
  EXPECT_EQ(r->Reason, "cut");
  auto db = OpenSqlConnection(database.Address());
  // Read over a new connection: one attempt means the verdict was recorded without the job being
  // claimed again.
  EXPECT_EQ(SqlInt(db->Exec("SELECT attempts FROM results WHERE id = $1", {id})[0][0]), 1);
}

}  // namespace
