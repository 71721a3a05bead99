/*
 * Keeps one process-wide catalogue from Japanese originals to English and decides which language
 * texts are shown in. The catalogue is filled from the library's table on first use and later by
 * AddTranslations. The language is the program's choice, held in an atomic. Until the program
 * chooses, it is the locale's, read once and cached. Translate and TranslateText look in the
 * catalogue only when the current language is English. SetLanguage and UseLocaleLanguage call
 * every registered listener, in the order added, when the shown language actually changes.
 */
#include <vantir/platform/base/TextCatalogue.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

// The library's table, in TextCatalogueEntries.cpp.
std::span<const TTranslation> LibraryTranslations();

namespace {

struct TCatalogue {
  // insert_or_assign means a later duplicate original in the table replaces an earlier one, just
  // as AddTranslations does.
  TCatalogue() {
    for (const TTranslation& t : LibraryTranslations()) english.insert_or_assign(t.Original, t.English);
  }
  // std::less<> lets find take a string_view without first building a std::string.
  std::map<std::string, std::string, std::less<>> english;
  std::vector<std::pair<int, std::function<void()>>> listeners;
  // Ids only grow from 1, so an id that was removed is not handed to a later listener.
  int lastListener = 0;
};

TCatalogue& Catalogue() {
  // Built on first call, so the library's table is read lazily; function-local static
  // initialisation runs once even if several threads arrive together.
  static TCatalogue catalogue;
  return catalogue;
}

// Read wherever an error is raised, also off the user-interface thread. Until the
// program chooses, kFollowLocale: the locale is read at the first text.
constexpr int kFollowLocale = -1;
std::atomic<int> chosen{kFollowLocale};
// The locale's language, cached at the first query so the environment is read once;
// UseLocaleLanguage rereads it.
std::atomic<int> fromLocale{kFollowLocale};

void LanguageChanged() {
  // A listener may remove itself: call a copy.
  const auto listeners = Catalogue().listeners;
  for (const auto& l : listeners) l.second();
}

}  // namespace

TLanguage LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  const char* locale = nullptr;
  // Takes the first variable that is set and non-empty: LC_ALL unset, LC_MESSAGES "" and LANG
  // "ja_JP.UTF-8" give LANG.
  for (const char* value : {lcAll, lcMessages, lang})
    if (value && *value) {
      locale = value;
      break;
    }
  const std::string_view name = locale ? locale : "";
  // "ja" alone or followed by '_' or '.' counts; "jam" or "japanese" stays English, as does no
  // locale at all.
  return name == "ja" || name.starts_with("ja_") || name.starts_with("ja.") ? lgJapanese : lgEnglish;
}

TLanguage LocaleLanguage() {
  return LanguageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

TLanguage CurrentLanguage() {
  const int value = chosen.load(std::memory_order_relaxed);
  if (value != kFollowLocale) return static_cast<TLanguage>(value);
  int locale = fromLocale.load(std::memory_order_relaxed);
  // Two threads may both read the locale here; each stores the same value, so the cache ends up
  // the same either way.
  if (locale == kFollowLocale) {
    locale = LocaleLanguage();
    fromLocale.store(locale, std::memory_order_relaxed);
  }
  return static_cast<TLanguage>(locale);
}

void SetLanguage(TLanguage value) {
  // Compared before storing so listeners run only on a real change; choosing the language the
  // locale already gives notifies nothing.
  const TLanguage before = CurrentLanguage();
  chosen.store(value, std::memory_order_relaxed);
  if (value != before) LanguageChanged();
}

void UseLocaleLanguage() {
  const TLanguage before = CurrentLanguage();
  chosen.store(kFollowLocale, std::memory_order_relaxed);
  // Rereads the environment instead of keeping the cached value, so a locale changed since the
  // first text is picked up.
  fromLocale.store(LocaleLanguage(), std::memory_order_relaxed);
  if (CurrentLanguage() != before) LanguageChanged();
}

bool LanguageFromCode(std::string_view code, TLanguage& value) {
  // On an unknown code, value is left as it was and false is returned.
  if (code == "ja") value = lgJapanese;
  else if (code == "en") value = lgEnglish;
  else return false;
  return true;
}

// Anything that is not English reports "ja".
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
  // A text with no English entry falls back to its original, even when English is chosen.
  if (CurrentLanguage() == lgEnglish)
    if (const char* english = EnglishOf(original)) return english;
  return std::string(original);
}

const char* TranslateText(const char* original) {
  // A nullptr original comes back as nullptr; nothing is looked up.
  if (original && CurrentLanguage() == lgEnglish)
    if (const char* english = EnglishOf(original)) return english;
  return original;
}

int AddLanguageListener(std::function<void()> listener) {
  TCatalogue& c = Catalogue();
  c.listeners.emplace_back(++c.lastListener, std::move(listener));
  // Returns the id just given: the first listener added gets 1.
  return c.lastListener;
}

void RemoveLanguageListener(int id) {
  auto& l = Catalogue().listeners;
  std::erase_if(l, [id](const auto& entry) { return entry.first == id; });
}
