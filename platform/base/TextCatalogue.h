#pragma once
// The system's texts are written in Japanese, as the stored forms and message
// constants hold them, and Japanese is the default. For those who cannot read it, an
// English text is looked up by its Japanese original here, at the points where a text
// is shown or an error raised; a text without an entry is shown as it is. Stored data
// never change with the language.
//
// The library's own texts are entered from TextCatalogueEntries.cpp; a program adds
// its own (the texts of its forms) with AddTranslations. Texts composed at run time
// are translated part by part: a format before its values go in, a name before it
// goes into a format.
#include <functional>
#include <span>
#include <string>
#include <string_view>

enum TLanguage { lgJapanese, lgEnglish };

struct TTranslation {
  const char* Original;  // as stored, UTF-8
  const char* English;
};

TLanguage CurrentLanguage();
// Texts shown or raised from now on are in this language; what the windows show
// already follows at once (through the language listeners).
void SetLanguage(TLanguage language);

// "ja" and "en", as the command line and the settings give them.
bool LanguageFromCode(std::string_view code, TLanguage& language);
const char* LanguageCode(TLanguage language);

// Entries for more originals; an original entered again takes its new English.
void AddTranslations(std::span<const TTranslation> entries);
// The English of a catalogued original; nullptr when it has none.
const char* EnglishOf(std::string_view original);

// The text as the current language shows it.
std::string Translate(std::string_view original);
// The same for a text that outlives the call (a constant, a format): the original
// itself, or the catalogue's English, which stays until its entry is replaced.
const char* TranslateText(const char* original);

// Called after each change of the language, in the order added. Returns a number
// for RemoveLanguageListener.
int AddLanguageListener(std::function<void()> listener);
void RemoveLanguageListener(int id);
