#include "server/RankingService.h"

#include <charconv>
#include <chrono>
#include <thread>

#include <sys/socket.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/RankingPage.h"
#include "server/Submission.h"
#include "server/Workers.h"

namespace {

constexpr const char* kJson = "application/json";
// The page shows the top of the ranking.
constexpr int64_t kPageEntries = 100;
// The best entries kept in memory: the first thousand pages of ten, a few megabytes.
constexpr int64_t kKeptEntries = 10000;

void Reply(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_content(body.dump(), kJson);
}

void Error(httplib::Response& res, int status, const std::string& message) {
  Reply(res, status, {{"error", message}});
}

// A whole non-negative decimal number within `max`, or nothing.
std::optional<int64_t> Number(const std::string& text, int64_t max) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0 || value > max)
    return std::nullopt;
  return value;
}

nlohmann::json EntryJson(const TStoredResult& r) {
  nlohmann::json j = {{"id", r.Id}, {"state", ResultStateName(r.State)}, {"name", r.Name},
                      {"version", r.ClientVersion}, {"submittedMs", r.SubmittedMs}};
  if (r.State == TResultState::Accepted) {
    j["score"] = r.Score;
    j["blocks"] = r.Blocks;
    j["maxChain"] = r.MaxChain;
    j["frames"] = r.Frames;
    j["place"] = r.Place;
    j["recording"] = RecordingPath(r.Id);
  } else if (r.State == TResultState::Rejected) {
    j["reason"] = r.Reason;
  }
  return j;
}

}  // namespace

TRankingService::TRankingService(TRankingStore& store, TServiceLimits limits, TPageLinks links,
                                 std::function<void()> onSubmitted, std::function<void(const std::string&)> log)
    : store_(store),
      top_(store, kKeptEntries),
      limits_(limits),
      links_(std::move(links)),
      onSubmitted_(std::move(onSubmitted)),
      log_(std::move(log)),
      limiter_(limits.SubmissionsPerMinute),
      http_(std::make_unique<httplib::Server>()) {
  const int threads = limits_.Threads;
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  http_->set_payload_max_length(limits_.MaxBodyBytes);
  http_->set_read_timeout(10, 0);
  http_->set_write_timeout(10, 0);
  http_->set_keep_alive_max_count(100);
  // An answer's head and body go out in two writes: without this the body waits for
  // the client's delayed acknowledgement of the head, some 40 ms on every request.
  http_->set_tcp_nodelay(true);
  // The listening socket is remembered as it is made (with the library's own options),
  // so that Bind can lengthen its queue of connections.
  http_->set_socket_options([this](socket_t sock) {
    httplib::default_socket_options(sock);
    listening_ = sock;
  });
  Routes();
}

TRankingService::~TRankingService() = default;

int TRankingService::Bind(const std::string& host, int port) {
  const int bound = port == 0 ? http_->bind_to_any_port(host) : http_->bind_to_port(host, port) ? port : -1;
  // The library listens with a queue of five connections. Clients that connect
  // together (a hundred readers, each connecting again after its hundredth request)
  // overflow it, and the kernel drops their requests to connect, which the clients
  // send again only after a second or more: the slowest reads took two seconds. The
  // queue is the system's longest instead (listening again on a listening socket
  // changes only its queue).
  if (bound > 0 && listening_ >= 0) ::listen(listening_, SOMAXCONN);
  return bound;
}

// A stop that came before the server ran would be lost, and Serve would never return:
// each side announces itself before it looks at the other.
void TRankingService::Serve() {
  serving_ = true;
  if (!stopping_) http_->listen_after_bind();
  serving_ = false;
}

void TRankingService::Stop() {
  stopping_ = true;
  while (serving_ && !http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  http_->stop();
}

void TRankingService::Routes() {
  // The database's troubles are the service's, not the client's: 503, and logged.
  http_->set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      log_(req.method + " " + req.path + ": " + e.what());
    } catch (...) {
      log_(req.method + " " + req.path + ": unknown error");
    }
    Error(res, 503, "the service cannot answer now; try again later");
  });
  http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) Error(res, res.status, res.status == 404 ? "not found" : "request refused");
  });
  // The game's page runs on another origin: every answer of the interface may be read
  // there. Nothing rides on cookies, so any origin may.
  http_->set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    if (req.path.starts_with("/api/")) res.set_header("Access-Control-Allow-Origin", "*");
  });
  // A browser asks before it posts JSON from another origin.
  http_->Options(R"(/api/v1/.*)", [](const httplib::Request& req, httplib::Response& res) {
    const bool results = req.path == "/api/v1/results";
    res.set_header("Access-Control-Allow-Methods", results ? "GET, POST, OPTIONS" : "GET, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Content-Type");
    res.set_header("Access-Control-Max-Age", "86400");
    res.status = 204;
  });

  http_->Post("/api/v1/results", [this](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("Content-Type").rfind(kJson, 0) != 0)
      return Error(res, 415, "the body must be application/json");
    if (!limiter_.Allow(req.remote_addr, NowMs())) {
      res.set_header("Retry-After", "60");
      return Error(res, 429, "too many results from this address; try again in a minute");
    }
    TSubmission s;
    try {
      s = ParseSubmission(req.body);
    } catch (const ESubmissionError& e) {
      return Error(res, 400, e.what());
    }
    TSubmitted stored;
    try {
      stored = store_.Submit({RecordingHash(s.Recording), s.Recording, s.Name, s.ClientVersion, NowMs()},
                             limits_.MaxPending);
    } catch (const EQueueFull& e) {
      res.set_header("Retry-After", "60");
      return Error(res, 503, e.what());
    }
    if (stored.Created && onSubmitted_) onSubmitted_();
    res.set_header("Location", "/api/v1/results/" + std::to_string(stored.Id));
    Reply(res, 202, {{"id", stored.Id}, {"new", stored.Created}});
  });

  http_->Get(R"(/api/v1/results/(\d{1,18}))", [this](const httplib::Request& req, httplib::Response& res) {
    const auto result = store_.Find(std::stoll(req.matches[1]));
    if (!result) return Error(res, 404, "no such result");
    Reply(res, 200, EntryJson(*result));
  });

  http_->Get("/api/v1/ranking", [this](const httplib::Request& req, httplib::Response& res) {
    for (const auto& [key, value] : req.params)
      if (key != "offset" && key != "count") return Error(res, 400, "unknown parameter \"" + key + "\"");
    const auto offset = req.has_param("offset") ? Number(req.get_param_value("offset"), INT32_MAX) : 0;
    const auto count = req.has_param("count") ? Number(req.get_param_value("count"), limits_.MaxPageCount)
                                              : std::optional<int64_t>(10);
    if (!offset) return Error(res, 400, "offset must be a whole number from 0");
    if (!count || *count == 0)
      return Error(res, 400, "count must be a whole number from 1 to " + std::to_string(limits_.MaxPageCount));
    nlohmann::json entries = nlohmann::json::array();
    for (const TStoredResult& r : top_.Page(*offset, *count)) entries.push_back(EntryJson(r));
    Reply(res, 200, {{"offset", *offset}, {"entries", entries}});
  });

  http_->Get(R"(/api/v1/recordings/(\d{1,18}))", [this](const httplib::Request& req, httplib::Response& res) {
    const auto bytes = store_.Recording(std::stoll(req.matches[1]));
    if (!bytes) return Error(res, 404, "no accepted result has this id");
    res.set_content(*bytes, "application/octet-stream");
  });

  http_->Get("/", [this](const httplib::Request& req, httplib::Response& res) {
    // The game's page is elsewhere: it needs the recording's whole address.
    const std::string base =
        links_.PublicUrl.empty() ? "http://" + req.get_header_value("Host") : links_.PublicUrl;
    res.set_content(RankingPageHtml(top_.Page(0, kPageEntries), links_.GamePage, base),
                    "text/html; charset=utf-8");
  });
}
