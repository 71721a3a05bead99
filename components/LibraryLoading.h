#pragma once
// Platform libraries opened once per process by file name; their entry points
// found by name. The display, input and sound components reach the platform
// services only through ResolveLibraryEntry, so the program starts without them.
#include <string>
#include <vector>

#include <vantir/platform/base/Library.h>

struct TLoadedLibrary {
  std::string Name;  // lower case
  HMODULE Handle;
};

// The address of entryName in libraryName, opening the library on first use (the
// name compares without letter case). Raises Exception "%s を読み込めません" with
// the library name when the library or the entry is missing; the library stays
// open either way.
FARPROC ResolveLibraryEntry(const std::string& libraryName, const std::string& entryName);

template <typename F>
F* ResolveLibraryEntryAs(const std::string& libraryName, const std::string& entryName) {
  return reinterpret_cast<F*>(ResolveLibraryEntry(libraryName, entryName));
}

// The libraries opened so far, in the order they were first opened.
const std::vector<TLoadedLibrary>& LoadedLibraries();

// Frees every opened library in list order and empties the list. Runs at program
// exit; a test may call it to start over.
void ReleaseLoadedLibraries();
