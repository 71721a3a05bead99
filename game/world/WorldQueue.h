#pragma once
// Results waiting for the world ranking service, in a file beside the ranking
// (Vantir.send beside Vantir.rnk): one line each, the request's body as it is to be
// posted. Every change reads the file again and replaces it whole (written beside it
// and renamed over it) under the folder's lock that the ranking takes too, so copies
// of the game sharing the folder keep each other's results.
#include <string>
#include <vector>

// How many results wait at most; past that the oldest one goes.
constexpr size_t kMaxQueuedResults = 20;
constexpr const char* kWorldQueueFileName = "Vantir.send";

// The bodies a queue's text holds, oldest first, and the text that holds these.
std::vector<std::string> QueuedBodies(const std::string& text);
std::string QueueText(const std::vector<std::string>& bodies);
// Drops the oldest ones past kMaxQueuedResults.
void KeepNewestQueued(std::vector<std::string>& bodies);

// The queue's file beside the ranking file.
std::string WorldQueueFileBeside(const std::string& rankingFile);

class TWorldQueue {
 public:
  explicit TWorldQueue(std::string fileName) : fileName_(std::move(fileName)) {}

  // The waiting bodies, oldest first. A missing file is an empty queue; one that
  // cannot be read raises EInOutError.
  std::vector<std::string> Bodies() const;
  // Adds one at the end (EInOutError when it cannot be kept).
  void Add(const std::string& body);
  // Takes out these (sent or refused for good), wherever they stand now.
  void Remove(const std::vector<std::string>& done);
  const std::string& FileName() const { return fileName_; }

 private:
  void Write(const std::vector<std::string>& bodies);
  std::string fileName_;
};
