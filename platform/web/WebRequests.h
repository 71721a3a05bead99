#pragma once
// What the page offers a program beside its windows: HTTP requests that never wait
// (the browser's fetch; the answer comes later, from the program's event processing,
// so neither a frame nor a modal loop is held), and the page's store of small texts
// (localStorage: kept across visits, shared by the page's tabs, read and written at
// once). No Emscripten header here.
#include <functional>
#include <optional>
#include <string>

struct TWebAnswer {
  int Status = 0;    // the HTTP status; 0 when no answer came, and Body says why
  std::string Body;
};

// Sends a request (with a body of contentType when body is not empty) and returns at
// once, with an id to forget it by. `answered` is called when the answer has come, as
// the program processes its events; it must not wait.
int StartWebRequest(const std::string& method, const std::string& url, const std::string& body,
                    const std::string& contentType, std::function<void(const TWebAnswer&)> answered);
// The answer is no longer wanted: `answered` is not called.
void ForgetWebRequest(int id);
// The page has the answer to request id (the web host calls it).
void WebRequestAnswered(int id, int status);

// An item of the page's store; none when it has none (or the browser gives no storage).
std::optional<std::string> PageItem(const std::string& key);
// Keeps the text (an empty one removes the item); false when the browser refuses it.
bool SetPageItem(const std::string& key, const std::string& value);

// The page's origin: "https://example.org:8443".
std::string PageOrigin();
