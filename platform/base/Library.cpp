/*
 * Keeps a table of named modules that lasts the whole run, each holding a list of named entry
 * points, and offers them through LoadLibraryA, GetProcAddress and FreeLibrary. Names match
 * case-insensitively and only against records not withdrawn. Handles are pointers to records that
 * are never freed, so a handle from a replaced module still answers GetProcAddress with its old
 * entries.
 */
#include <vantir/platform/base/Library.h>

#include <strings.h>

#include <algorithm>
#include <memory>

#include <vantir/platform/base/BuiltinModules.h>

struct HINSTANCE__ {
  std::string fileName;
  TModuleEntries entries;
  // LoadLibraryA counts this up and FreeLibrary counts it down; it never goes below zero, and
  // nothing is unloaded when it reaches zero.
  int loads = 0;
  bool withdrawn = false;
};

namespace {

bool SameFileName(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

struct ModuleTable {
  // Records stay allocated for the whole run so that a handle never dangles, even
  // after its module was withdrawn or replaced.
  std::vector<std::unique_ptr<HINSTANCE__>> records;

  HINSTANCE__* Find(const std::string& name) {
    for (auto& r : records)
      if (!r->withdrawn && SameFileName(r->fileName, name)) return r.get();
    return nullptr;
  }
  bool Owns(HMODULE m) const {
    return std::any_of(records.begin(), records.end(),
                       [m](const auto& r) { return r.get() == m; });
  }
};

ModuleTable& Table() {
  static ModuleTable table;
  static bool builtinsRegistered = false;
  if (!builtinsRegistered) {
    // Set before the call so that RegisterModule, which comes back through Table(), does not start
    // the registration again.
    builtinsRegistered = true;
    RegisterBuiltinModules();
  }
  return table;
}

}  // namespace

void RegisterModule(const std::string& fileName, TModuleEntries entries) {
  auto& table = Table();
  // Withdrawing the old record keeps at most one live record per name; the new one starts with
  // zero loads.
  if (auto* old = table.Find(fileName)) old->withdrawn = true;
  auto record = std::make_unique<HINSTANCE__>();
  record->fileName = fileName;
  record->entries = std::move(entries);
  table.records.push_back(std::move(record));
}

void WithdrawModule(const std::string& fileName) {
  if (auto* r = Table().Find(fileName)) r->withdrawn = true;
}

bool IsModuleRegistered(const std::string& fileName) {
  return Table().Find(fileName) != nullptr;
}

int ModuleLoadCount(const std::string& fileName) {
  auto* r = Table().Find(fileName);
  return r ? r->loads : 0;
}

HMODULE LoadLibraryA(const char* fileName) {
  if (!fileName) return nullptr;
  auto* r = Table().Find(fileName);
  if (!r) return nullptr;
  ++r->loads;
  return r;
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
  if (!module || !procName || !Table().Owns(module)) return nullptr;
  for (const auto& [name, proc] : module->entries)
    if (name == procName) return proc;
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  if (!module || !Table().Owns(module) || module->loads <= 0) return FALSE;
  --module->loads;
  return TRUE;
}
