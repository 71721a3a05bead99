#include "game/LimitedFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <vantir/framework/Files.h>

namespace {

std::string TooLarge(size_t maxBytes) { return "larger than " + std::to_string(maxBytes >> 20) + " MiB"; }

// Waits until fd has bytes or its end to give; false when waitMs pass first.
bool AwaitInput(int fd, int waitMs, std::string& error) {
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, waitMs);
    if (ready > 0) return true;
    if (ready < 0 && errno == EINTR) continue;
    const std::string wait = waitMs % 1000 == 0 ? std::to_string(waitMs / 1000) + " seconds"
                                                : std::to_string(waitMs) + " ms";
    error = ready < 0 ? std::strerror(errno) : "nothing was written to it within " + wait;
    return false;
  }
}

}  // namespace

bool ReadLimitedFile(const std::string& fileName, size_t maxBytes, std::string& bytes,
                     std::string& error, int waitMs) {
  bytes.clear();
  // Without O_NONBLOCK, opening a FIFO waits for a writer, however long that takes.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  const bool regular = S_ISREG(st.st_mode);
  if (regular) {
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
      error = TooLarge(maxBytes);
      ::close(fd);
      return false;
    }
    bytes.reserve(static_cast<size_t>(st.st_size));
  }
  char chunk[65536];
  for (;;) {
    // A FIFO that no writer has opened yet reads as ended: wait for its bytes first.
    if (!regular && !AwaitInput(fd, waitMs, error)) {
      ::close(fd);
      return false;
    }
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
      error = TooLarge(maxBytes);
      ::close(fd);
      return false;
    }
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

void ReplaceFileText(const std::string& fileName, const std::string& text) {
  // The whole file as one record.
  TTypedFile file(text.size());
  file.Assign(fileName);
  file.RewriteReplacing();
  try {
    file.Write(text.data());
  } catch (...) {
    file.Close();
    throw;
  }
  file.Close();
}
