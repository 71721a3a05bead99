#include "game/world/WorldClient.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "game/Base64.h"

namespace {

using nlohmann::json;

// Long enough for a slow network, short enough that a closing program is not kept.
constexpr time_t kConnectSeconds = 5;
constexpr time_t kAnswerSeconds = 10;

// The service's own words on a refusal, when it gave them.
std::string ServiceMessage(const std::string& body) {
  const json answer = json::parse(body, nullptr, false);
  if (answer.is_object() && answer.contains("error") && answer["error"].is_string())
    return answer["error"].get<std::string>();
  return {};
}

}  // namespace

std::string WorldResultBody(const TWorldResult& result, const std::string& clientVersion) {
  return json{{"name", result.Name}, {"version", clientVersion}, {"recording", EncodeBase64(result.Recording)}}.dump();
}

TWorldClient::TWorldClient(const TWorldAddress& address)
    : address_(address), http_(std::make_unique<httplib::Client>(address.SchemeHostPort)) {
  http_->set_connection_timeout(kConnectSeconds, 0);
  http_->set_read_timeout(kAnswerSeconds, 0);
  http_->set_write_timeout(kAnswerSeconds, 0);
}

TWorldClient::~TWorldClient() = default;

void TWorldClient::Stop() { http_->stop(); }

std::string TWorldClient::Describe(const std::string& what, int status, const std::string& body) const {
  const std::string said = ServiceMessage(body);
  return address_.SchemeHostPort + " answered " + what + " with " + std::to_string(status) +
         (said.empty() ? std::string() : ": " + said);
}

TPostAnswer TWorldClient::PostResult(const std::string& body) {
  const auto res = http_->Post(address_.BasePath + "/api/v1/results", body, "application/json");
  if (!res) return {TPostAnswer::TOutcome::Later, address_.SchemeHostPort + " cannot be reached (" + httplib::to_string(res.error()) + ")"};
  if (res->status == 202 || res->status == 200) return {TPostAnswer::TOutcome::Taken, {}};
  const std::string why = Describe("the result", res->status, res->body);
  // Busy, overloaded, or an address that names no service (yet): worth another try.
  // Other refusals are final.
  const bool later = res->status == 408 || res->status == 429 || res->status >= 500 || res->status == 404;
  return {later ? TPostAnswer::TOutcome::Later : TPostAnswer::TOutcome::Refused, why};
}

bool TWorldClient::FetchTop(int count, std::vector<TWorldEntry>& entries, std::string& failure) {
  const auto res = http_->Get(address_.BasePath + "/api/v1/ranking?offset=0&count=" + std::to_string(count));
  if (!res) {
    failure = address_.SchemeHostPort + " cannot be reached (" + httplib::to_string(res.error()) + ")";
    return false;
  }
  if (res->status != 200) {
    failure = Describe("the ranking", res->status, res->body);
    return false;
  }
  const json answer = json::parse(res->body, nullptr, false);
  if (!answer.is_object() || !answer.contains("entries") || !answer["entries"].is_array()) {
    failure = address_.SchemeHostPort + " answered with something that is not a ranking";
    return false;
  }
  entries.clear();
  try {
    for (const json& e : answer["entries"])
      entries.push_back({e.at("place").get<int64_t>(), e.at("name").get<std::string>(), e.at("score").get<int32_t>(),
                         e.at("blocks").get<int32_t>(), e.at("maxChain").get<int32_t>()});
  } catch (const json::exception&) {
    failure = address_.SchemeHostPort + " answered with something that is not a ranking";
    entries.clear();
    return false;
  }
  return true;
}
