/*
 * Keeps the results that are waiting to be posted in a file, one body per line. This works because
 * WorldResultBody dumps each JSON body without indentation, so a body holds no newline. Add and
 * Remove hold a folder lock for the file while they read the whole list, change it and write it
 * back. This way two writers cannot lose each other's bodies. When the list is empty, the file is
 * removed.
 */
#include "game/world/WorldQueue.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <vantir/framework/FileReplacement.h>
#include <vantir/framework/Files.h>
#include <vantir/framework/SysUtils.h>
#include "game/LimitedFile.h"

namespace {

// Twenty recordings of long games, with room to spare; anything larger is not ours.
constexpr size_t kMaxQueueBytes = 16 << 20;

}  // namespace

std::vector<std::string> QueuedBodies(const std::string& text) {
  std::vector<std::string> bodies;
  // Empty lines are skipped, and a last body without a newline is still taken: "a\n\nb" gives
  // {"a", "b"}.
  for (size_t start = 0; start < text.size();) {
    // When there is no newline left, npos is cut to the text's size.
    const size_t end = std::min(text.find('\n', start), text.size());
    if (end > start) bodies.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return bodies;
}

std::string QueueText(const std::vector<std::string>& bodies) {
  std::string text;
  for (const std::string& body : bodies) text += body + "\n";
  return text;
}

void KeepNewestQueued(std::vector<std::string>& bodies) {
  // The oldest bodies are dropped first, and only the last kMaxQueuedResults are kept.
  if (bodies.size() > kMaxQueuedResults)
    bodies.erase(bodies.begin(), bodies.end() - static_cast<std::ptrdiff_t>(kMaxQueuedResults));
}

std::string WorldQueueFileBeside(const std::string& rankingFile) {
  return (std::filesystem::path(rankingFile).parent_path() / kWorldQueueFileName).string();
}

std::vector<std::string> TWorldQueue::Bodies() const {
  // A missing file is an empty queue; a file larger than kMaxQueueBytes or one that cannot be read
  // throws.
  if (!FileExists(fileName_)) return {};
  std::string text, error;
  if (!ReadLimitedFile(fileName_, kMaxQueueBytes, text, error, 0)) throw EInOutError(fileName_ + ": " + error, EIO);
  return QueuedBodies(text);
}

void TWorldQueue::Add(const std::string& body) {
  TFolderLock lock(fileName_);
  std::vector<std::string> bodies = Bodies();
  bodies.push_back(body);
  KeepNewestQueued(bodies);
  Write(bodies);
}

void TWorldQueue::Remove(const std::vector<std::string>& done) {
  if (done.empty()) return;
  TFolderLock lock(fileName_);
  std::vector<std::string> bodies = Bodies();
  // Every copy equal to a body in `done` goes, duplicates included.
  std::erase_if(bodies, [&done](const std::string& b) { return std::find(done.begin(), done.end(), b) != done.end(); });
  Write(bodies);
}

void TWorldQueue::Write(const std::vector<std::string>& bodies) {
  // A file that is already gone leaves `error` clear, so emptying an empty queue does not throw.
  if (bodies.empty()) {
    std::error_code error;
    std::filesystem::remove(fileName_, error);
    if (error) throw EInOutError(fileName_ + ": " + error.message(), error.value());
    return;
  }
  ReplaceFileText(fileName_, QueueText(bodies));
}
