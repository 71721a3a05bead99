// The game's world ranking client against a service of its own on a free port, its
// database a SQLite file in a temporary folder: results sent when the player takes
// part and only then, kept while the service is down and sent once it is up, the
// top entries fetched, and bad addresses told plainly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

#include <httplib.h>

#include "game/Replay.h"
#include "game/world/WorldAddress.h"
#include "game/world/WorldSender.h"
#include "server/RankingService.h"
#include "server/RankingStore.h"

namespace {

namespace fs = std::filesystem;

// The service as vantir-ranking runs it, without workers: results stay pending.
class TLocalService {
 public:
  explicit TLocalService(const fs::path& folder) : store_((folder / "ranking.sqlite").string(), 2) {}
  // Stopping here joins the serving thread before the members are destroyed, since destroying a
  // joinable std::thread ends the program.
  ~TLocalService() { Stop(); }

  // Port 0 takes a free one; the same port again brings the service back.
  void Start(int port = 0) {
    TServiceLimits limits;
    limits.Threads = 2;
    // A high submission limit keeps the bursts of sends in these tests from being throttled by the
    // service.
    limits.SubmissionsPerMinute = 1000;
    service_ = std::make_unique<TRankingService>(store_, limits, TPageLinks{}, nullptr, [](const std::string&) {});
    // Bind returns the port it actually bound, so with port 0 the free port is recorded here and
    // used by Address and Port.
    port_ = service_->Bind("127.0.0.1", port);
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { service_->Serve(); });
    // Answering before it may be stopped: a service stopped before it served keeps its
    // socket bound, and a later one on the same port would share its connections.
    httplib::Client probe("127.0.0.1", port_);
    // This polls up to 500 times with 10 ms between tries, about five seconds, and carries on
    // without failing if the service never answers.
    for (int i = 0; i < 500 && !probe.Get("/api/v1/ranking"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  void Stop() {
    // Without a running service, Stop does nothing, so the destructor may follow an explicit Stop.
    if (!service_) return;
    service_->Stop();
    thread_.join();
    // The service is released only after its thread has joined, so Serve never runs on a destroyed
    // object.
    service_.reset();
  }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int Port() const { return port_; }
  TRankingStore& Store() { return store_; }

  // The recordings the service holds, in the order they came.
  std::vector<std::string> Received() {
    std::vector<std::string> recordings;
    while (auto job = store_.Claim("test", 0, 60000, 100)) recordings.push_back(job->Recording);
    return recordings;
  }

 private:
  TRankingStore store_;
  std::unique_ptr<TRankingService> service_;
  std::thread thread_;
  int port_ = 0;
};

// A recording of a game that ended with `score` (the service verifies it later).
std::string Recording(int32_t score) {
  TReplay replay;
  replay.Seed = 7;
  // Ten frames with a seed and a claimed score make a valid recording; with no workers the score
  // is never checked in these tests.
  for (int i = 0; i < 10; ++i) replay.AddFrame({0, 300});
  replay.Result.Score = score;
  replay.Result.FramesPlayed = 10;
  replay.Result.EndFrame = 10;
  return EncodeReplay(replay);
}

class WorldSender : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep concurrent runs and different tests from sharing a
    // database or queue file.
    folder_ = fs::temp_directory_path() / ("vantir_world_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    service_ = std::make_unique<TLocalService>(folder_);
  }
  void TearDown() override {
    // The service and its store are destroyed first so the SQLite file is closed before the folder
    // is removed.
    service_.reset();
    fs::remove_all(folder_);
  }
  std::string QueueFile() const { return WorldQueueFileBeside((folder_ / "Vantir.rnk").string()); }
  // The queue file is read afresh on each call, so this counts what is on disk and not what a
  // sender holds in memory.
  size_t Waiting() const { return TWorldQueue(QueueFile()).Bodies().size(); }
  std::unique_ptr<TWorldSender> Sender(const std::string& address, bool on) {
    // The version "9.9" is what the stored submission is later checked to carry.
    return std::make_unique<TWorldSender>(address, QueueFile(), "9.9", on);
  }

  fs::path folder_;
  std::unique_ptr<TLocalService> service_;
};

TEST_F(WorldSender, SendsAResultWithItsRecordingOnlyWhenThePlayerTakesPart) {
  service_->Start();
  auto sender = Sender(service_->Address(), false);
  // While off, neither Send nor FetchTop reaches the service; no queue file is written, and Top
  // stays NotAsked.
  sender->Send({"太郎", Recording(100)});
  sender->FetchTop();
  sender->WaitUntilIdle();
  EXPECT_TRUE(service_->Received().empty()) << "sent while off";
  EXPECT_FALSE(fs::exists(QueueFile())) << "kept while off";
  EXPECT_EQ(sender->Top().State, TWorldTop::TState::NotAsked);

  sender->SetOn(true);
  sender->Send({"太郎", Recording(200)});
  sender->WaitUntilIdle();
  EXPECT_EQ(service_->Received(), std::vector<std::string>{Recording(200)});
  // The off send never reached the store, so the first stored submission, id 1, is the one sent
  // after SetOn.
  const auto stored = service_->Store().Find(1);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Name, "太郎");
  EXPECT_EQ(stored->ClientVersion, "9.9");
  EXPECT_FALSE(fs::exists(QueueFile())) << "nothing is left waiting";
  EXPECT_EQ(sender->Problem(), "");
}

TEST_F(WorldSender, KeepsResultsWhileTheServiceIsDownAndSendsThemLater) {
  // A port with nobody listening, where the service comes back later.
  service_->Start();
  // Starting and then stopping yields a port that is free now and can be bound again later.
  const int port = service_->Port();
  service_->Stop();
  {
    auto sender = Sender(service_->Address(), true);
    sender->Send({"A", Recording(1)});
    sender->WaitUntilIdle();
    EXPECT_NE(sender->Problem().find("cannot be reached"), std::string::npos) << sender->Problem();
    EXPECT_EQ(Waiting(), 1u);
    // After the next game, with the service up: both go.
    service_->Start(port);
    sender->Send({"B", Recording(2)});
    sender->WaitUntilIdle();
    EXPECT_EQ(service_->Received(), (std::vector<std::string>{Recording(1), Recording(2)}));
    EXPECT_EQ(Waiting(), 0u);
    // Down again: the result outlives the program.
    service_->Stop();
    sender->Send({"C", Recording(3)});
    sender->WaitUntilIdle();
    EXPECT_EQ(Waiting(), 1u);
  }
  service_->Start(port);
  // The next start sends it, before any game.
  auto sender = Sender(service_->Address(), true);
  sender->WaitUntilIdle();
  EXPECT_EQ(service_->Received(), std::vector<std::string>{Recording(3)});
  EXPECT_EQ(Waiting(), 0u);
  EXPECT_EQ(sender->Problem(), "");
}

TEST_F(WorldSender, AResultTheServiceRefusesIsNotSentAgain) {
  service_->Start();
  auto sender = Sender(service_->Address(), true);
  // The control character in the name makes the service refuse the result; a refused result is
  // dropped from the queue, not kept for a retry.
  sender->Send({"bad\x01name", Recording(5)});
  sender->WaitUntilIdle();
  EXPECT_NE(sender->Problem().find("refused"), std::string::npos) << sender->Problem();
  EXPECT_EQ(Waiting(), 0u);
  sender->Send({"good", Recording(6)});
  sender->WaitUntilIdle();
  EXPECT_EQ(service_->Received(), std::vector<std::string>{Recording(6)}) << "the refused one was not sent again";
  EXPECT_EQ(sender->Problem(), "");
}

TEST_F(WorldSender, QueueKeepsOnlyTheNewestResults) {
  TWorldQueue queue(QueueFile());
  // Adding three more results than the limit drops the three oldest, bodies 0 to 2, so the queue
  // starts at body 3.
  for (size_t i = 0; i < kMaxQueuedResults + 3; ++i) queue.Add("body " + std::to_string(i));
  const auto bodies = queue.Bodies();
  ASSERT_EQ(bodies.size(), kMaxQueuedResults);
  EXPECT_EQ(bodies.front(), "body 3");
  // Remove ignores bodies that are not in the queue.
  queue.Remove({"body 3", "no such body"});
  EXPECT_EQ(queue.Bodies().front(), "body 4");
}

TEST_F(WorldSender, FetchesTheTopAndSaysWhyWhenItCannot) {
  service_->Start();
  TRankingStore& store = service_->Store();
  for (const auto& [name, score] : {std::pair{"Low", 10}, std::pair{"High", 900}}) {
    // Each result is submitted, claimed and finished on the store with an accepted verdict, so it
    // is ranked without any worker running.
    store.Submit({name, Recording(score), name, "1", 0}, 100);
    const auto job = store.Claim("t", 0, 60000, 5);
    ASSERT_TRUE(job);
    TVerdict verdict;
    verdict.Accepted = true;
    verdict.Score = score;
    verdict.Blocks = 3;
    verdict.MaxChain = 2;
    verdict.Frames = 10;
    ASSERT_TRUE(store.Finish(job->Id, job->Token, verdict, 0));
  }
  auto sender = Sender(service_->Address(), true);
  sender->FetchTop();
  // FetchTop leaves NotAsked at once, before the answer has arrived.
  EXPECT_NE(sender->Top().State, TWorldTop::TState::NotAsked);
  sender->WaitUntilIdle();
  TWorldTop top = sender->Top();
  ASSERT_EQ(top.State, TWorldTop::TState::Fetched) << top.Failure;
  ASSERT_EQ(top.Entries.size(), 2u);
  EXPECT_EQ(top.Entries[0].Name, "High");
  EXPECT_EQ(top.Entries[0].Place, 1);
  EXPECT_EQ(top.Entries[0].Score, 900);
  EXPECT_EQ(top.Entries[1].Name, "Low");
  EXPECT_EQ(top.Entries[1].Blocks, 3);

  // With the service stopped, the next fetch ends Failed with the same "cannot be reached" wording
  // used for sending.
  service_->Stop();
  sender->FetchTop();
  sender->WaitUntilIdle();
  top = sender->Top();
  EXPECT_EQ(top.State, TWorldTop::TState::Failed);
  EXPECT_NE(top.Failure.find("cannot be reached"), std::string::npos) << top.Failure;
}

TEST(WorldAddress, TakesServiceAddressesAndExplainsOthers) {
  struct {
    const char* text;
    const char* schemeHostPort;  // nullptr: refused
    // An empty string means no base path; a base path is kept without its trailing slash.
    const char* basePath;
  } cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080", ""},
      {"https://ranking.example/", "https://ranking.example", ""},
      {"https://ranking.example/vantir/", "https://ranking.example", "/vantir"},
      {"localhost:9000", "http://localhost:9000", ""},
      {"http://[::1]:8080/x", "http://[::1]:8080", "/x"},
      {"", nullptr, nullptr},
      {"ftp://ranking.example", nullptr, nullptr},
      {"http://", nullptr, nullptr},
      {"http://ranking.example:0", nullptr, nullptr},
      {"http://ranking.example:99999", nullptr, nullptr},
      {"http://rank ing.example", nullptr, nullptr},
      {"http://user@ranking.example", nullptr, nullptr},
      {"http://ranking.example/?q=1", nullptr, nullptr},
      {"http://ranking.example/a b", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    TWorldAddress address;
    std::string error;
    const bool taken = ParseWorldAddress(c.text, address, error);
    // A case is expected to be accepted exactly when it lists a scheme, host and port.
    EXPECT_EQ(taken, c.schemeHostPort != nullptr) << c.text << ": " << error;
    if (taken) {
      EXPECT_EQ(address.SchemeHostPort, c.schemeHostPort) << c.text;
      EXPECT_EQ(address.BasePath, c.basePath) << c.text;
    } else {
      // Every refused address must come with an explanation.
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
}

TEST_F(WorldSender, ABadAddressIsToldAndTheResultWaits) {
  // The address is unusable because of the space, unlike an unreachable one.
  auto sender = Sender("http://rank ing.example", true);
  sender->Send({"A", Recording(1)});
  sender->FetchTop();
  sender->WaitUntilIdle();
  EXPECT_NE(sender->Problem().find("\"http://rank ing.example\" cannot be used"), std::string::npos)
      << sender->Problem();
  // A bad address keeps the result waiting, unlike a refusal, and the problem quotes the address
  // as it was given.
  EXPECT_EQ(Waiting(), 1u);
  const TWorldTop top = sender->Top();
  EXPECT_EQ(top.State, TWorldTop::TState::Failed);
  EXPECT_NE(top.Failure.find("cannot be used"), std::string::npos);
}

}  // namespace
