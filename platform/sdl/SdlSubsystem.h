#pragma once
// Starts one of SDL's subsystems inside a program whose event loop and signals belong
// to the desktop host: SDL must not take SIGINT and SIGTERM for a quit event that
// nobody reads, or the program could no longer be stopped by a signal.
#include <SDL.h>

inline bool StartSdlSubsystem(Uint32 subsystem) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return SDL_InitSubSystem(subsystem) == 0;
}
