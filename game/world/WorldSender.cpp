/*
 * Runs the world ranking on a worker thread. The window's calls only set flags or append to fresh_
 * under mutex_ and wake the thread. Run takes that work out under the lock and does the file and
 * network steps outside it. Fresh results go into the queue file first; SendQueued then posts held
 * bodies and the file's bodies in order, removing each one sent or refused. top_, problem_ and the
 * flags are shared with the window and read only under mutex_, while held_ and client_ are touched
 * only by the thread, apart from Stop in the destructor.
 */
#include "game/world/WorldSender.h"

#include <algorithm>
#include <utility>

#include <vantir/framework/SysUtils.h>
#include "game/world/WorldClient.h"

TWorldSender::TWorldSender(const std::string& address, const std::string& queueFile, std::string clientVersion,
                           bool on)
    : address_(address), queue_(queueFile), version_(std::move(clientVersion)), on_(on) {
  TWorldAddress parsed;
  std::string error;
  // On a bad address client_ stays null, so every later send or fetch reports addressError_
  // instead of calling out.
  if (ParseWorldAddress(address, parsed, error)) {
    parsed_ = parsed;
    client_ = std::make_unique<TWorldClient>(parsed);
  } else {
    addressError_ = "the world ranking's address \"" + address + "\" cannot be used: " + error;
  }
  // What an earlier run could not send goes first.
  sendWanted_ = on;
  // Started last, so Run finds every member already set.
  thread_ = std::thread([this] { Run(); });
}

TWorldSender::~TWorldSender() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // stopping_ is set before the call is cut, so SendQueued does not begin another post after Stop;
  // join then waits for the loop to leave.
  if (client_) client_->Stop();
  thread_.join();
}

bool TWorldSender::On() const {
  std::lock_guard lock(mutex_);
  return on_;
}

void TWorldSender::SetOn(bool on) {
  {
    std::lock_guard lock(mutex_);
    on_ = on;
    sendWanted_ = on;
    // Turning off drops any send still wanted and resets the ranking shown; the higher Generation
    // tells the window that top_ changed.
    if (!on) top_ = TWorldTop{TWorldTop::TState::NotAsked, {}, {}, top_.Generation + 1};
  }
  wake_.notify_all();
}

void TWorldSender::Send(TWorldResult result) {
  {
    std::lock_guard lock(mutex_);
    // While off, a result is dropped, not queued.
    if (!on_) return;
    fresh_.push_back(std::move(result));
  }
  wake_.notify_all();
}

void TWorldSender::FetchTop() {
  {
    std::lock_guard lock(mutex_);
    if (!on_) return;
    fetchWanted_ = true;
    // The window sees Fetching at once, before the thread picks the request up.
    top_.State = TWorldTop::TState::Fetching;
    ++top_.Generation;
  }
  wake_.notify_all();
}

TWorldTop TWorldSender::Top() const {
  std::lock_guard lock(mutex_);
  return top_;
}

std::string TWorldSender::Problem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

void TWorldSender::SetProblem(const std::string& problem) {
  std::lock_guard lock(mutex_);
  problem_ = problem;
}

void TWorldSender::WaitUntilIdle() {
  std::unique_lock lock(mutex_);
  // busy_ covers the stretch where Run has taken the work out of the fields but not yet finished
  // it; stopping_ releases waiters when the thread is ending.
  idle_.wait(lock, [this] { return stopping_ || (!busy_ && fresh_.empty() && !sendWanted_ && !fetchWanted_); });
}

void TWorldSender::Run() {
  while (true) {
    std::vector<TWorldResult> fresh;
    bool send = false, fetch = false;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || sendWanted_ || fetchWanted_ || !fresh_.empty(); });
      if (stopping_) break;
      fresh.swap(fresh_);
      // Each flag is cleared as it is taken, so a request made during this round causes one more
      // round.
      send = std::exchange(sendWanted_, false);
      fetch = std::exchange(fetchWanted_, false);
      busy_ = true;
    }
    for (const TWorldResult& result : fresh) {
      const std::string body = WorldResultBody(result, version_);
      try {
        queue_.Add(body);
      } catch (const EInOutError& e) {
        // Not kept for the next run, but not lost in this one.
        held_.push_back(body);
        SetProblem(queue_.FileName() + " cannot keep results waiting to be sent: " + e.Message);
      }
    }
    // New results are sent straight away even when no send was asked for.
    if (send || !fresh.empty()) SendQueued();
    if (fetch) FetchNow();
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    idle_.notify_all();
  }
  // WaitUntilIdle's waiters are woken once more after the loop ends, as stopping_ now satisfies
  // their wait.
  idle_.notify_all();
}

void TWorldSender::SendQueued() {
  if (!On()) return;
  if (!client_) return SetProblem(addressError_);
  // held_ goes before the file's bodies, so what the file could not keep is tried first, and an
  // unreadable file still lets those be sent.
  std::vector<std::string> bodies = held_;
  std::string problem;
  try {
    const std::vector<std::string> queued = queue_.Bodies();
    bodies.insert(bodies.end(), queued.begin(), queued.end());
  } catch (const EInOutError& e) {
    problem = e.Message;
  }
  std::vector<std::string> done;
  for (const std::string& body : bodies) {
    {
      // A closing program does not start another call.
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    const TPostAnswer answer = client_->PostResult(body);
    if (answer.Outcome == TPostOutcome::Later) {
      // The next one would fare no better now.
      problem = answer.Why;
      break;
    }
    // A refused body counts as done, so it leaves the queue and is not posted again.
    done.push_back(body);
    if (answer.Outcome == TPostOutcome::Refused) problem = "a result was refused: " + answer.Why;
  }
  // Every copy in held_ equal to a done body goes, since equal bodies cannot be told apart.
  std::erase_if(held_, [&done](const std::string& b) { return std::find(done.begin(), done.end(), b) != done.end(); });
  try {
    queue_.Remove(done);
  } catch (const EInOutError& e) {
    problem = e.Message;
  }
  // Only the last problem of the round is kept; an empty one clears the problem after a round that
  // went well.
  SetProblem(problem);
}

void TWorldSender::FetchNow() {
  TWorldTop top;
  top.State = TWorldTop::TState::Failed;
  if (!client_) {
    top.Failure = addressError_;
  } else if (client_->FetchTop(kWorldTopCount, top.Entries, top.Failure)) {
    top.State = TWorldTop::TState::Fetched;
  }
  std::lock_guard lock(mutex_);
  // A fetch asked meanwhile, or the player turned it off: this answer is not the last word.
  if (fetchWanted_ || !on_) return;
  // One Generation past the Fetching state, so the window tells the answer apart from the request.
  top.Generation = top_.Generation + 1;
  top_ = std::move(top);
}
