// The settings file from any text: the language it keeps is one of the game's or
// none, and the text with a choice put in keeps that choice and every other line.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "game/LanguageChoice.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The lines of text that are not language lines, each ended by "\n".
std::string OtherLines(const std::string& text) {
  std::string others;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.rfind("language=", 0) != 0) others += line + "\n";
    start = end + 1;
  }
  return others;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<TLanguage> kept = KeptLanguageIn(text);
  Check(!kept || *kept == lgJapanese || *kept == lgEnglish);
  for (const TLanguage language : {lgJapanese, lgEnglish}) {
    const std::string settings = SettingsWithLanguage(text, language);
    Check(KeptLanguageIn(settings) == language);
    Check(OtherLines(settings) == OtherLines(text));
    // Kept once more, the file does not grow.
    Check(SettingsWithLanguage(settings, language) == settings);
  }
  return 0;
}
