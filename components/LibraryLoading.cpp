/*
 * Keeps one list of opened libraries in a function-local static, keyed by lower-cased file name,
 * and frees each library at program exit or on ReleaseLoadedLibraries.
 */
#include <vantir/components/LibraryLoading.h>

#include <vantir/components/DXConsts.h>
#include <vantir/framework/SysUtils.h>

namespace {

struct TLibraryList {
  std::vector<TLoadedLibrary> Items;
  ~TLibraryList() { Release(); }
  void Release() {
    // Frees in list order, that is, in first-opened order.
    for (const auto& lib : Items) FreeLibrary(lib.Handle);
    Items.clear();
  }
};

TLibraryList& List() {
  // The platform's module table must outlive this list, which frees into it at
  // exit: touching the table first makes it be destroyed after the list.
  static TLibraryList& list = []() -> TLibraryList& {
    (void)IsModuleRegistered(std::string());
    static TLibraryList instance;
    return instance;
  }();
  return list;
}

// Folds only A-Z; other bytes stay as they are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

}  // namespace

FARPROC ResolveLibraryEntry(const std::string& libraryName, const std::string& entryName) {
  auto& items = List().Items;
  // "DSound.DLL" and "dsound.dll" share one entry and one handle, but LoadLibraryA gets the name
  // as written.
  const std::string key = Lower(libraryName);
  HMODULE handle = nullptr;
  for (const auto& lib : items)
    if (lib.Name == key) handle = lib.Handle;
  if (!handle) {
    // Reached only on the first use of a name, so each name is listed once.
    handle = LoadLibraryA(libraryName.c_str());
    if (!handle) throw Exception(Format(SCannotLoadLibrary, libraryName));
    items.push_back(TLoadedLibrary{key, handle});
  }
  if (FARPROC proc = GetProcAddress(handle, entryName.c_str())) return proc;
  throw Exception(Format(SCannotLoadLibrary, libraryName));
}

const std::vector<TLoadedLibrary>& LoadedLibraries() { return List().Items; }

void ReleaseLoadedLibraries() { List().Release(); }
