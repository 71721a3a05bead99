// The library's messages follow the locale until a program chooses a language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <vantir/framework/Consts.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/platform/base/TextCatalogue.h>

namespace {

// LC_ALL decides when set and non-empty, else LC_MESSAGES, else LANG; an empty value counts as
// unset. Only a "ja" language code gives Japanese ("jam_XX" does not), and "C", "POSIX" or no
// value gives English. For example, {"C", "ja_JP.UTF-8", "ja_JP.UTF-8"} gives English because
// LC_ALL outranks the other two.
TEST(LocaleLanguage, TheLocalesMessagesLanguageDecides) {
  struct TCase {
    const char *All, *Messages, *Lang;
    TLanguage Expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, lgEnglish},
      {nullptr, nullptr, "C.UTF-8", lgEnglish},
      {nullptr, nullptr, "ja_JP.UTF-8", lgJapanese},
      {nullptr, nullptr, "ja", lgJapanese},
      {nullptr, "ja_JP.eucJP", "en_GB.UTF-8", lgJapanese},
      {"", "", "ja_JP.UTF-8", lgJapanese},  // empty counts as unset
      {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", lgEnglish},
      {"ja_JP.UTF-8", "C", "en_US.UTF-8", lgJapanese},
      {nullptr, nullptr, "jam_XX", lgEnglish},
      {nullptr, nullptr, "POSIX", lgEnglish},
  };
  // A null variable prints as "-", so a failing case can be told apart from one holding an empty
  // string.
  for (const TCase& c : cases)
    EXPECT_EQ(LanguageOfLocale(c.All, c.Messages, c.Lang), c.Expected)
        << (c.All ? c.All : "-") << " " << (c.Messages ? c.Messages : "-") << " " << (c.Lang ? c.Lang : "-");
}

// The environment as it was, put back when the test ends.
class TSavedVariable {
 public:
  // The optional keeps an unset variable apart from one set to an empty string.
  explicit TSavedVariable(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) value_ = v;
  }
  // A variable that was unset is unset again rather than left empty.
  ~TSavedVariable() {
    if (value_) ::setenv(name_, value_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> value_;
};

TEST(LocaleLanguage, MessagesFollowTheLocaleUnlessTheProgramChooses) {
  // The savers are made before any change, so their destructors put all three variables back even
  // when an expectation fails.
  TSavedVariable all("LC_ALL"), messages("LC_MESSAGES"), lang("LANG");
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::setenv("LANG", "ja_JP.UTF-8", 1);
  // The test calls this after each change of LANG and before it checks a message.
  UseLocaleLanguage();
  EXPECT_EQ(Exception(SReadError).Message, "ストリームからの読み込みエラー");
  ::setenv("LANG", "C.UTF-8", 1);
  UseLocaleLanguage();
  EXPECT_EQ(Exception(SReadError).Message, "Stream read error");
  // From here LANG is still C.UTF-8, yet both the language and the message are Japanese.
  SetLanguage(lgJapanese);  // the program's choice outweighs the locale
  EXPECT_EQ(CurrentLanguage(), lgJapanese);
  EXPECT_EQ(Exception(SReadError).Message, "ストリームからの読み込みエラー");
}

}  // namespace
