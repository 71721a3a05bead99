#pragma once
// Reading the small files that headless play is given (replays, key scripts), with
// a limit, so that a device or a huge file given by mistake cannot hang the program
// or fill its memory.
#include <cstddef>
#include <string>

// Reads the whole file when it holds at most maxBytes. Otherwise returns false and
// says why in `error` ("No such file or directory", "larger than 16 MiB").
bool ReadLimitedFile(const std::string& fileName, size_t maxBytes, std::string& bytes,
                     std::string& error);
