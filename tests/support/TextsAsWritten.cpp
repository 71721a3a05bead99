// Linked into every test program: the tests check the library's texts as written
// (Japanese), whatever the locale of the machine running them, as the game chooses its
// language rather than take the locale's. Tests of English choose it themselves.
#include <vantir/platform/base/TextCatalogue.h>

namespace {
[[maybe_unused]] const bool textsAsWritten = (SetLanguage(lgJapanese), true);
}  // namespace
