/*
 * Runs the world ranking on the page without threads: each post and fetch is a browser request
 * whose callback runs later as events are processed. The bodies waiting are held_ followed by the
 * store item's lines. Send appends to them and Keep writes them back. SendNext posts only the
 * oldest, and Posted removes it and starts the next, so at most one post is in flight and results
 * go out in order. posting_ and fetching_ hold the ids of the requests in flight, 0 when none.
 */
#include "game/world/page/WebWorldRanking.h"

#include <algorithm>
#include <utility>

#include <vantir/platform/web/WebRequests.h>
#include "game/world/WorldAddress.h"
#include "game/world/WorldAnswers.h"
#include "game/world/WorldQueue.h"

TWebWorldRanking::TWebWorldRanking(const std::string& address, std::string clientVersion, bool on)
    : version_(std::move(clientVersion)), on_(on) {
  TWorldAddress parsed;
  std::string error;
  // service_ and base_ are set only here, on success; an empty base_ is what later calls test for
  // a bad address.
  if (ParseWorldAddress(address, parsed, error)) {
    service_ = parsed.SchemeHostPort;
    base_ = parsed.SchemeHostPort + parsed.BasePath;
  } else {
    addressError_ = "the world ranking's address \"" + address + "\" cannot be used: " + error;
  }
  // What an earlier visit could not send goes first.
  if (on_) SendNext();
}

TWebWorldRanking::~TWebWorldRanking() {
  // Both callbacks capture this, so neither request may outlive the object.
  ForgetWebRequest(posting_);
  ForgetWebRequest(fetching_);
}

void TWebWorldRanking::SetOn(bool on) {
  on_ = on;
  if (on) {
    SendNext();
  } else {
    // Only the fetch is forgotten; a post already on its way still reaches Posted, whose SendNext
    // then stops because on_ is false.
    ForgetWebRequest(fetching_);
    fetching_ = 0;
    top_ = TWorldTop{TWorldTop::TState::NotAsked, {}, {}, top_.Generation + 1};
  }
}

void TWebWorldRanking::Send(TWorldResult result) {
  if (!on_) return;
  std::vector<std::string> bodies = Waiting();
  bodies.push_back(WorldResultBody(result, version_));
  // Keep trims to the newest kMaxQueuedResults, so with 20 already waiting the oldest goes to make
  // room. With a post in flight SendNext does nothing now, and Posted carries on later.
  Keep(std::move(bodies));
  SendNext();
}

void TWebWorldRanking::FetchTop() {
  if (!on_) return;
  // An earlier fetch is forgotten, so only the latest request's answer lands in top_.
  ForgetWebRequest(fetching_);
  fetching_ = 0;
  ++top_.Generation;
  if (base_.empty()) {
    top_.State = TWorldTop::TState::Failed;
    top_.Failure = addressError_;
    return;
  }
  top_.State = TWorldTop::TState::Fetching;
  fetching_ = StartWebRequest("GET", base_ + WorldTopPath(kWorldTopCount), {}, {}, [this](const TWebAnswer& answer) {
    fetching_ = 0;
    TWorldTop top;
    top.State = TWorldTop::TState::Failed;
    // One Generation past the Fetching state, so the window notices the answer.
    top.Generation = top_.Generation + 1;
    // Status 0 is taken as the service not being reached at all.
    if (answer.Status == 0)
      top.Failure = service_ + " cannot be reached (" + answer.Body + ")";
    else if (answer.Status != 200)
      top.Failure = DescribeAnswer(service_, "the ranking", answer.Status, answer.Body);
    else if (ParseWorldTop(answer.Body, service_, top.Entries, top.Failure))
      top.State = TWorldTop::TState::Fetched;
    top_ = std::move(top);
  });
}

std::vector<std::string> TWebWorldRanking::Waiting() const {
  // held_ comes ahead of the stored lines, so the bodies the store refused are posted first.
  std::vector<std::string> bodies = held_;
  const std::vector<std::string> kept = QueuedBodies(PageItem(kWorldQueuePageItem).value_or(""));
  bodies.insert(bodies.end(), kept.begin(), kept.end());
  return bodies;
}

void TWebWorldRanking::Keep(std::vector<std::string> bodies) {
  KeepNewestQueued(bodies);
  held_.clear();
  // When the store takes the whole text, held_ stays empty.
  if (SetPageItem(kWorldQueuePageItem, QueueText(bodies))) return;
  // What the store does not hold is not kept for the next visit, but not lost in this one.
  const std::vector<std::string> stored = QueuedBodies(PageItem(kWorldQueuePageItem).value_or(""));
  for (std::string& body : bodies)
    if (std::find(stored.begin(), stored.end(), body) == stored.end()) held_.push_back(std::move(body));
  SetProblem("the browser's storage cannot keep results waiting to be sent");
}

void TWebWorldRanking::SendNext() {
  if (!on_ || posting_) return;
  if (base_.empty()) return SetProblem(addressError_);
  const std::vector<std::string> bodies = Waiting();
  if (bodies.empty()) return;
  // The oldest body goes first; the callback keeps its own copy, so Posted can find it even if the
  // queue was trimmed or grown meanwhile.
  const std::string body = bodies.front();
  posting_ = StartWebRequest("POST", base_ + kWorldResultsPath, body, "application/json",
                             [this, body](const TWebAnswer& answer) { Posted(body, answer); });
}

void TWebWorldRanking::Posted(const std::string& body, const TWebAnswer& answer) {
  posting_ = 0;
  const TPostOutcome outcome = PostOutcomeOf(answer.Status);
  // The body stays waiting, and nothing is retried until the next construction, Send or SetOn
  // calls SendNext.
  if (outcome == TPostOutcome::Later) {
    // The next one would fare no better now.
    return SetProblem(answer.Status ? DescribeAnswer(service_, "the result", answer.Status, answer.Body)
                                    : service_ + " cannot be reached (" + answer.Body + ")");
  }
  std::vector<std::string> bodies = Waiting();
  // Only the first equal body is removed; if Keep trimmed it away meanwhile, nothing is.
  if (const auto it = std::find(bodies.begin(), bodies.end(), body); it != bodies.end()) bodies.erase(it);
  Keep(std::move(bodies));
  if (outcome == TPostOutcome::Refused)
    SetProblem("a result was refused: " + DescribeAnswer(service_, "the result", answer.Status, answer.Body));
  else
    problem_.clear();
  SendNext();
}

void TWebWorldRanking::SetProblem(const std::string& problem) {
  problem_ = problem;
  // OnProblem hears only non-empty problems.
  if (OnProblem && !problem.empty()) OnProblem(problem);
}

int TWebWorldRanking::AskWhetherServed(const std::string& origin, std::function<void(bool)> answered) {
  // A one-entry ranking that parses is the test; any other status, or a body that does not parse,
  // answers no.
  return StartWebRequest("GET", origin + WorldTopPath(1), {}, {}, [origin, answered](const TWebAnswer& answer) {
    std::vector<TWorldEntry> entries;
    std::string failure;
    answered(answer.Status == 200 && ParseWorldTop(answer.Body, origin, entries, failure));
  });
}
