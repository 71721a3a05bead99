#include <vantir/platform/base/TextCatalogue.h>

#include <atomic>
#include <map>
#include <utility>
#include <vector>

// The library's table, in TextCatalogueEntries.cpp.
std::span<const TTranslation> LibraryTranslations();

namespace {

struct TCatalogue {
  TCatalogue() {
    for (const TTranslation& t : LibraryTranslations()) english.insert_or_assign(t.Original, t.English);
  }
  std::map<std::string, std::string, std::less<>> english;
  std::vector<std::pair<int, std::function<void()>>> listeners;
  int lastListener = 0;
};

TCatalogue& Catalogue() {
  static TCatalogue catalogue;
  return catalogue;
}

// Read wherever an error is raised, also off the user-interface thread.
std::atomic<TLanguage> language{lgJapanese};

}  // namespace

TLanguage CurrentLanguage() { return language.load(std::memory_order_relaxed); }

void SetLanguage(TLanguage value) {
  if (language.exchange(value) == value) return;
  // A listener may remove itself: call a copy.
  const auto listeners = Catalogue().listeners;
  for (const auto& l : listeners) l.second();
}

bool LanguageFromCode(std::string_view code, TLanguage& value) {
  if (code == "ja") value = lgJapanese;
  else if (code == "en") value = lgEnglish;
  else return false;
  return true;
}

const char* LanguageCode(TLanguage value) { return value == lgEnglish ? "en" : "ja"; }

void AddTranslations(std::span<const TTranslation> entries) {
  for (const TTranslation& t : entries) Catalogue().english.insert_or_assign(t.Original, t.English);
}

const char* EnglishOf(std::string_view original) {
  const auto& map = Catalogue().english;
  const auto found = map.find(original);
  return found == map.end() ? nullptr : found->second.c_str();
}

std::string Translate(std::string_view original) {
  if (CurrentLanguage() == lgEnglish)
    if (const char* english = EnglishOf(original)) return english;
  return std::string(original);
}

const char* TranslateText(const char* original) {
  if (original && CurrentLanguage() == lgEnglish)
    if (const char* english = EnglishOf(original)) return english;
  return original;
}

int AddLanguageListener(std::function<void()> listener) {
  TCatalogue& c = Catalogue();
  c.listeners.emplace_back(++c.lastListener, std::move(listener));
  return c.lastListener;
}

void RemoveLanguageListener(int id) {
  auto& l = Catalogue().listeners;
  std::erase_if(l, [id](const auto& entry) { return entry.first == id; });
}
