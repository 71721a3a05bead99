#pragma once
// The world ranking on the page: results and the ranking go through the browser's
// fetch, which never waits (the answers come as the program processes its events), so
// no frame and no window's loop waits for the network. What waits to be sent is kept
// in the page's store (localStorage, beside the ranking in the browser) and goes at
// the next start, after the next game, or when the player turns sending on.
#include <functional>
#include <string>
#include <vector>

#include "game/WorldRanking.h"

struct TWebAnswer;

// The page's store item of the results waiting, one request body a line.
constexpr const char* kWorldQueuePageItem = "vantir-world-send";

class TWebWorldRanking : public TWorldRanking {
 public:
  // `address` as the player gave it; a bad one is told by Problem and in the ranking
  // window. On, what waits is sent at once.
  TWebWorldRanking(const std::string& address, std::string clientVersion, bool on);
  // Answers still on their way are forgotten.
  ~TWebWorldRanking() override;
  TWebWorldRanking(const TWebWorldRanking&) = delete;
  TWebWorldRanking& operator=(const TWebWorldRanking&) = delete;

  bool On() const override { return on_; }
  void SetOn(bool on) override;
  void Send(TWorldResult result) override;
  void FetchTop() override;
  TWorldTop Top() const override { return top_; }

  // What went wrong with the last sending, in plain words; empty when it went well.
  const std::string& Problem() const { return problem_; }
  // Told each problem as it arises (the page's console).
  std::function<void(const std::string&)> OnProblem;

  // Asks `origin` whether it offers the ranking service (its ranking answers);
  // `answered` hears yes or no. Returns the request's id, to forget it by.
  static int AskWhetherServed(const std::string& origin, std::function<void(bool)> answered);

 private:
  std::vector<std::string> Waiting() const;
  void Keep(std::vector<std::string> bodies);
  void SendNext();
  void Posted(const std::string& body, const TWebAnswer& answer);
  void SetProblem(const std::string& problem);

  std::string service_;       // scheme, host and port: how the service is named to the player
  std::string base_;          // the service's address with its path; empty when the address is bad
  std::string addressError_;
  std::string version_;
  bool on_;
  int posting_ = 0;           // the request in flight, if any
  int fetching_ = 0;
  std::vector<std::string> held_;  // bodies the page's store would not keep
  TWorldTop top_;
  std::string problem_;
};
