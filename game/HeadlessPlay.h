#pragma once
// vantir --headless: the game without a window, audio device or display, on the
// headless host's virtual clock, as fast as the processor allows. Each game's final
// state is printed as one JSON object on a line of its own.
#include <cstdio>

#include "game/PlayOptions.h"

// Returns the program's exit status: 0, or 1 after an error (bad files, a ranking or
// recording that cannot be written, a replay that went another way), which is
// written to `err`.
int RunHeadless(const TPlayOptions& options, bool autoPlay, std::FILE* out, std::FILE* err);
