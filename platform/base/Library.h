#pragma once
// Run-time library loading over a table of in-process modules. A platform service
// registers itself as a module under its file name ("DDraw.dll", ...); a test can
// withdraw a module to play a machine without it.
#include <string>
#include <utility>
#include <vector>

#include <vantir/platform/base/WinTypes.h>

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using HINSTANCE = HMODULE;
using FARPROC = void (*)();

template <typename F>
FARPROC ToFarProc(F* f) {
  return reinterpret_cast<FARPROC>(f);
}

using TModuleEntries = std::vector<std::pair<std::string, FARPROC>>;

// Adds (or replaces) a module. Names compare without regard to letter case.
void RegisterModule(const std::string& fileName, TModuleEntries entries);
// Removes a module from the table: later loads fail. Handles already given out stay
// valid until freed.
void WithdrawModule(const std::string& fileName);
bool IsModuleRegistered(const std::string& fileName);
// How many times the module has been loaded and not yet freed.
int ModuleLoadCount(const std::string& fileName);

// nullptr when no such module is registered.
HMODULE LoadLibraryA(const char* fileName);
// nullptr when the module has no such entry.
FARPROC GetProcAddress(HMODULE module, const char* procName);
BOOL FreeLibrary(HMODULE module);
