#pragma once
// The world ranking behind the game's window: results are kept in the queue file and
// sent on a thread of the sender's own, the top entries fetched there too, so the
// window never waits for the network. What could not be sent stays in the file and
// goes at the next start, after the next game, or when the player turns sending on.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/WorldRanking.h"
#include "game/world/WorldAddress.h"
#include "game/world/WorldQueue.h"

class TWorldClient;

class TWorldSender : public TWorldRanking {
 public:
  // `address` as the player gave it; a bad one is told by Problem and by the window,
  // and results wait in the queue until it is mended. On, the queue is sent at once.
  TWorldSender(const std::string& address, const std::string& queueFile, std::string clientVersion, bool on);
  // Ends a call in progress and waits for the thread.
  ~TWorldSender() override;

  bool On() const override;
  void SetOn(bool on) override;
  void Send(TWorldResult result) override;
  void FetchTop() override;
  TWorldTop Top() const override;

  // What went wrong with the last sending, in plain words; empty when it went well.
  std::string Problem() const;
  // Waits until everything asked so far is done (for tests and for a program that
  // wants its last result out).
  void WaitUntilIdle();

 private:
  void Run();
  void SendQueued();
  void FetchNow();
  void SetProblem(const std::string& problem);

  std::string address_;
  std::optional<TWorldAddress> parsed_;
  std::string addressError_;
  TWorldQueue queue_;
  std::string version_;
  std::unique_ptr<TWorldClient> client_;  // only the thread calls it (and Stop)
  std::vector<std::string> held_;         // bodies the queue file could not keep

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool on_;
  bool stopping_ = false;
  bool busy_ = false;
  bool sendWanted_ = false;
  bool fetchWanted_ = false;
  std::vector<TWorldResult> fresh_;  // not yet in the queue
  TWorldTop top_;
  std::string problem_;
  std::thread thread_;
};
