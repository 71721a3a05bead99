#pragma once
// Reading the small files that headless play is given (replays, key scripts), with
// a limit, so that a device or a huge file given by mistake cannot hang the program
// or fill its memory.
#include <cstddef>
#include <string>

// How long a pipe, a FIFO or a device may keep the reader waiting for its next bytes.
constexpr int kLimitedFileWaitMs = 5000;

// Reads the whole file when it holds at most maxBytes. Otherwise returns false and
// says why in `error` ("No such file or directory", "larger than 16 MiB"). Anything
// but a regular file (a pipe with a writer, a FIFO, a device) is read as long as its
// next bytes come within waitMs; a FIFO that nobody opens for writing is refused
// once that time has passed.
bool ReadLimitedFile(const std::string& fileName, size_t maxBytes, std::string& bytes,
                     std::string& error, int waitMs = kLimitedFileWaitMs);

// Puts `text` (not empty) in the file's place as a whole: written beside the old file
// and renamed over it once synced, so a failure (EInOutError) leaves the old one.
void ReplaceFileText(const std::string& fileName, const std::string& text);
