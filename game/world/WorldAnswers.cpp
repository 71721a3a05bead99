#include "game/world/WorldAnswers.h"

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "game/Base64.h"

using nlohmann::json;

std::string WorldTopPath(int count) { return "/api/v1/ranking?offset=0&count=" + std::to_string(count); }

std::string WorldResultBody(const TWorldResult& result, const std::string& clientVersion) {
  // Bytes that are not UTF-8 (none come from the game) are replaced rather than raised.
  return json{{"name", result.Name}, {"version", clientVersion}, {"recording", EncodeBase64(result.Recording)}}.dump(
      -1, ' ', false, json::error_handler_t::replace);
}

TPostOutcome PostOutcomeOf(int status) {
  if (status == 202 || status == 200) return TPostOutcome::Taken;
  // Busy, overloaded, or an address that names no service (yet): worth another try.
  // Other refusals are final.
  const bool later = status == 0 || status == 408 || status == 429 || status >= 500 || status == 404;
  return later ? TPostOutcome::Later : TPostOutcome::Refused;
}

std::string ServiceMessage(const std::string& body) {
  const json answer = json::parse(body, nullptr, false);
  if (answer.is_object() && answer.contains("error") && answer["error"].is_string())
    return answer["error"].get<std::string>();
  return {};
}

std::string DescribeAnswer(const std::string& service, const std::string& what, int status, const std::string& body) {
  const std::string said = ServiceMessage(body);
  return service + " answered " + what + " with " + std::to_string(status) + (said.empty() ? std::string() : ": " + said);
}

namespace {

// A whole number of the entry's that fits T. Nothing here raises: the page's build
// has the header abort instead (JSON_NOEXCEPTION), which spares its code.
template <typename T>
bool Whole(const json& entry, const char* key, T& value) {
  const auto it = entry.find(key);
  if (it == entry.end() || !it->is_number_integer()) return false;
  const int64_t v = it->get<int64_t>();
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
  value = static_cast<T>(v);
  return true;
}

}  // namespace

bool ParseWorldTop(const std::string& body, const std::string& service, std::vector<TWorldEntry>& entries,
                   std::string& failure) {
  entries.clear();
  const json answer = json::parse(body, nullptr, false);
  const auto list = answer.is_object() ? answer.find("entries") : answer.end();
  bool ok = answer.is_object() && list != answer.end() && list->is_array();
  for (size_t i = 0; ok && i < list->size(); ++i) {
    const json& e = (*list)[i];
    TWorldEntry entry;
    const auto name = e.is_object() ? e.find("name") : e.end();
    ok = e.is_object() && name != e.end() && name->is_string() && Whole(e, "place", entry.Place) &&
         Whole(e, "score", entry.Score) && Whole(e, "blocks", entry.Blocks) && Whole(e, "maxChain", entry.MaxChain);
    if (ok) {
      entry.Name = name->get<std::string>();
      entries.push_back(std::move(entry));
    }
  }
  if (!ok) {
    entries.clear();
    failure = service + " answered with something that is not a ranking";
  }
  return ok;
}
