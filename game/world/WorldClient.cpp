/*
 * Sends the world ranking's two requests over a single HTTP client made for the address's scheme,
 * host and port, each under its base path. It turns a missing answer, a status and a body into an
 * outcome and a reason in plain words, using WorldAnswers.
 */
#include "game/world/WorldClient.h"

#include <httplib.h>

namespace {

// Long enough for a slow network, short enough that a closing program is not kept.
constexpr time_t kConnectSeconds = 5;
constexpr time_t kAnswerSeconds = 10;

}  // namespace

TWorldClient::TWorldClient(const TWorldAddress& address)
    : address_(address), http_(std::make_unique<httplib::Client>(address.SchemeHostPort)) {
  // With these limits, a service that is not there fails within about five seconds, and a silent
  // one within ten.
  http_->set_connection_timeout(kConnectSeconds, 0);
  http_->set_read_timeout(kAnswerSeconds, 0);
  http_->set_write_timeout(kAnswerSeconds, 0);
}

TWorldClient::~TWorldClient() = default;

// Lets another thread end a blocked Post or Get, which then returns no response.
void TWorldClient::Stop() { http_->stop(); }

TPostAnswer TWorldClient::PostResult(const std::string& body) {
  const auto res = http_->Post(address_.BasePath + kWorldResultsPath, body, "application/json");
  // No response at all (refused, timed out, stopped) is always worth another try.
  if (!res) return {TPostOutcome::Later, address_.SchemeHostPort + " cannot be reached (" + httplib::to_string(res.error()) + ")"};
  const TPostOutcome outcome = PostOutcomeOf(res->status);
  if (outcome == TPostOutcome::Taken) return {outcome, {}};
  return {outcome, DescribeAnswer(address_.SchemeHostPort, "the result", res->status, res->body)};
}

bool TWorldClient::FetchTop(int count, std::vector<TWorldEntry>& entries, std::string& failure) {
  const auto res = http_->Get(address_.BasePath + WorldTopPath(count));
  if (!res) {
    failure = address_.SchemeHostPort + " cannot be reached (" + httplib::to_string(res.error()) + ")";
    return false;
  }
  // Any other status is a failure, even another 2xx, with the service's own words when it gave
  // them.
  if (res->status != 200) {
    failure = DescribeAnswer(address_.SchemeHostPort, "the ranking", res->status, res->body);
    return false;
  }
  return ParseWorldTop(res->body, address_.SchemeHostPort, entries, failure);
}
