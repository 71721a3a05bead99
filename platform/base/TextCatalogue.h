#pragma once
// The system's texts are written in Japanese, as the stored forms and message
// constants hold them. Where the locale says Japanese they are shown so; elsewhere an
// English text is looked up by its Japanese original here, at the points where a text
// is shown or an error raised; a text without an entry is shown as it is. A program
// may choose the language itself (the game does, Japanese unless its player says
// otherwise). Stored data never change with the language.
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

// The program's choice, or until it chooses, the locale's (LocaleLanguage).
TLanguage CurrentLanguage();
// Texts shown or raised from now on are in this language, whatever the locale says;
// what the windows show already follows at once (through the language listeners).
void SetLanguage(TLanguage language);
// Forgets the program's choice: the language follows the locale again.
void UseLocaleLanguage();

// The language of the locale's messages, as the C library takes it: LC_ALL, else
// LC_MESSAGES, else LANG (the first set and not empty). Japanese for "ja" and "ja_*"
// ("ja_JP.UTF-8"), English for anything else, none included ("C", "POSIX").
TLanguage LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang);
// The same from this process's environment.
TLanguage LocaleLanguage();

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
