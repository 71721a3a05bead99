/*
 * Bridges the program to the page's host calls. Each request's callback is filed under a fresh id
 * before the host is asked to fetch. WebRequestAnswered, which the host calls, reads the body and
 * hands it to that callback once. Forgetting an id only drops the callback. The store and origin
 * calls go straight through to the host.
 */
#include <vantir/platform/web/WebRequests.h>

#include <map>
#include <utility>

#include <vantir/platform/web/WebBridge.h>

namespace {

std::map<int, std::function<void(const TWebAnswer&)>> waiting;
int lastId = 0;

}  // namespace

int StartWebRequest(const std::string& method, const std::string& url, const std::string& body,
                    const std::string& contentType, std::function<void(const TWebAnswer&)> answered) {
  const int id = ++lastId;
  waiting[id] = std::move(answered);
  vh_http_start(id, method.c_str(), url.c_str(), contentType.c_str(), body.data(), static_cast<int32_t>(body.size()));
  return id;
}

void ForgetWebRequest(int id) { waiting.erase(id); }

void WebRequestAnswered(int id, int status) {
  TWebAnswer answer;
  answer.Status = status;
  // The body is taken out of the host even when no callback waits, before the lookup below.
  if (const int32_t length = vh_http_answer_length(id); length > 0) {
    answer.Body.resize(static_cast<size_t>(length));
    vh_http_take(id, answer.Body.data(), length);
  } else {
    vh_http_take(id, nullptr, 0);
  }
  const auto it = waiting.find(id);
  if (it == waiting.end()) return;
  // Taken out first: the call may start another request, or forget this one.
  const auto answered = std::move(it->second);
  waiting.erase(it);
  if (answered) answered(answer);
}

std::optional<std::string> PageItem(const std::string& key) {
  // A first read with no buffer gives the length, negative for none; "abc" gives 3, is read into 4
  // bytes with room for the terminator, and is trimmed back to 3.
  const int32_t length = vh_page_item_read(key.c_str(), nullptr, 0);
  if (length < 0) return std::nullopt;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  vh_page_item_read(key.c_str(), text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

bool SetPageItem(const std::string& key, const std::string& value) {
  return vh_page_item_write(key.c_str(), value.c_str()) != 0;
}

std::string PageOrigin() {
  char origin[512] = {};
  vh_page_origin(origin, sizeof origin);
  return origin;
}
