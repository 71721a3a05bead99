// Every Japanese text the system shows or raises has an English entry in the text
// catalogue: the texts of the stored forms (the game's and the examples') and every
// string written in the library's and the game's sources (the message constants,
// the platform's dialogs, the game's own texts), and the English keeps each format's
// placeholders in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <vantir/framework/FormText.h>
#include "game/GameTranslations.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = VANTIR_SOURCE_DIR;

bool IsJapanese(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return true;
  return false;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The string literals of a C++ source, escapes decoded, adjacent ones joined as the
// compiler joins them; comments, character literals and raw strings are passed over.
std::vector<std::string> StringLiterals(const std::string& s) {
  std::vector<std::string> out;
  bool joining = false;  // the last literal goes on in the next one
  size_t i = 0;
  while (i < s.size()) {
    if (s.compare(i, 2, "//") == 0) {
      i = s.find('\n', i);
      if (i == std::string::npos) break;
    } else if (s.compare(i, 2, "/*") == 0) {
      i = s.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (s.compare(i, 3, "R\"(") == 0) {
      i = s.find(")\"", i + 3);
      if (i == std::string::npos) break;
      i += 2;
    } else if (s[i] == '\'' || s[i] == '"') {
      const char quote = s[i++];
      std::string text;
      while (i < s.size() && s[i] != quote) {
        if (s[i] == '\\' && i + 1 < s.size()) {
          const char e = s[++i];
          text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          text += s[i];
        }
        ++i;
      }
      ++i;
      if (quote != '"') continue;
      size_t next = s.find_first_not_of(" \t\r\n", i);
      if (joining) out.back() += text;
      else out.push_back(text);
      joining = next != std::string::npos && s[next] == '"';
      if (joining) i = next;
    } else {
      ++i;
    }
  }
  return out;
}

// Where a text is written in the sources, for the failure's message.
struct TFound {
  std::string Text;
  std::string Where;
};

// Names of fonts are names, not texts: the stored forms and the canvas ask for the
// faces by them. The help text is written in English and names the menu as it shows.
bool IsExempt(const std::string& text) {
  static const std::set<std::string> fonts = {"ＭＳ Ｐゴシック", "ＭＳ ゴシック", "ＭＳ Ｐ明朝", "ＭＳ 明朝"};
  return fonts.contains(text);
}
const std::set<std::string> kEnglishFiles = {"game/ProgramOptions.cpp"};

std::vector<TFound> SourceTexts() {
  std::vector<TFound> found;
  for (const char* folder : {"platform", "framework", "components", "bitmaps", "display", "input", "sound",
                             "sprites", "game", "examples"})
    for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      const std::string name = fs::relative(entry.path(), kSource).string();
      if (kEnglishFiles.contains(name)) continue;
      for (const std::string& text : StringLiterals(ReadFile(entry.path())))
        if (IsJapanese(text) && !IsExempt(text)) found.push_back({text, name});
    }
  return found;
}

void CollectValue(const form_text::TValueNode& value, const std::string& path, const std::string& where,
                  std::vector<TFound>& found);

void CollectProps(const std::vector<form_text::TPropNode>& props, const std::string& where,
                  std::vector<TFound>& found) {
  for (const auto& p : props)
    if (p.Path != "Font.Name") CollectValue(p.Value, p.Path, where + ":" + std::to_string(p.Line), found);
}

void CollectValue(const form_text::TValueNode& value, const std::string&, const std::string& where,
                  std::vector<TFound>& found) {
  if (value.IsCollection) {
    for (const auto& item : value.Items) CollectProps(item.Props, where, found);
    return;
  }
  std::vector<std::string> strings;
  if (auto* s = std::get_if<std::string>(&value.Scalar)) strings.push_back(*s);
  if (auto* l = std::get_if<TListValue>(&value.Scalar)) strings = l->Strings;
  for (const std::string& s : strings)
    if (IsJapanese(s)) found.push_back({s, where});
}

void CollectObject(const form_text::TObjectNode& node, const std::string& where, std::vector<TFound>& found) {
  CollectProps(node.Props, where, found);
  for (const auto& child : node.Children) CollectObject(child, where, found);
}

std::vector<TFound> FormTexts() {
  std::vector<fs::path> forms = {kSource / "game/Main.form", kSource / "game/rank.form"};
  for (const auto& entry : fs::directory_iterator(kSource / "examples"))
    if (entry.path().extension() == ".form") forms.push_back(entry.path());
  std::vector<TFound> found;
  for (const fs::path& form : forms) {
    const std::string name = fs::relative(form, kSource).string();
    CollectObject(form_text::ParseFormText(ReadFile(form), form_text::TFormError(name)), name, found);
  }
  return found;
}

// A format's conversions in order, by kind: "%2d" is "d". Widths may differ, as
// English words are not as wide as Japanese ones.
std::vector<std::string> Conversions(const std::string& format) {
  static const std::regex conversion(R"(%[-+ #0]*[0-9]*(?:\.[0-9]+)?(l{0,2}[a-zA-Z%]))");
  std::vector<std::string> out;
  for (std::sregex_iterator i(format.begin(), format.end(), conversion), end; i != end; ++i) out.push_back((*i)[1]);
  return out;
}

TEST(Catalogue, EveryJapaneseTextShownOrRaisedHasEnglish) {
  AddGameTranslations();
  std::vector<TFound> texts = SourceTexts();
  for (const char* known : {"不正な DIB です", "キャンセル", "はい", "お名前を教えてください", "%s を読み込めません"})
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const TFound& t) { return t.Text == known; }))
        << known << " is walked";
  const std::vector<TFound> forms = FormTexts();
  ASSERT_GT(forms.size(), 10u) << "the forms' captions are walked";
  texts.insert(texts.end(), forms.begin(), forms.end());
  for (const TFound& t : texts) {
    const char* english = EnglishOf(t.Text);
    if (!english) {
      ADD_FAILURE() << "no English for \"" << t.Text << "\" (" << t.Where << ")";
      continue;
    }
    EXPECT_EQ(Conversions(english), Conversions(t.Text))
        << "\"" << english << "\" keeps the placeholders of \"" << t.Text << "\" (" << t.Where << ")";
  }
}

// The walk itself: a Japanese text without an entry is found wherever it is written.
TEST(Catalogue, TheWalkFindsTextsInLiteralsButNotInComments) {
  const std::string source =
      "// 注釈\n/* 注釈 */ const char* a = \"未訳の文\\n\"\n  \"続き\"; char c = '\"'; auto r = R\"(生)\"; f(\"ASCII\");";
  const std::vector<std::string> literals = StringLiterals(source);
  ASSERT_EQ(literals.size(), 2u);
  EXPECT_EQ(literals[0], "未訳の文\n続き");
  EXPECT_EQ(EnglishOf(literals[0]), nullptr);
  EXPECT_EQ(Conversions("%2d位:%20s,%7ld点,%%"), (std::vector<std::string>{"d", "s", "ld", "%"}));
}

}  // namespace
