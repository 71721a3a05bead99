// What hosts show in English: captions, labels, buttons, menus and message boxes
// through the catalogue, an edit's text as the user typed it; and a change of the
// language shows every window's texts again.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <vantir/platform/base/TextCatalogue.h>
#include <vantir/platform/windows/MessageBoxButtons.h>
#include "tests/platform/HeadlessFixture.h"

namespace {

// Remembers which windows the host was told to show anew.
class TChangeLog : public THeadlessHost {
 public:
  // The call is recorded before it is passed on, so the base host still handles every change and
  // the log keeps the order in which changes arrived.
  void NativeWindowChanged(HWND w, TNativeChange change) override {
    changes.emplace_back(w, change);
    THeadlessHost::NativeWindowChanged(w, change);
  }
  // Looks for an exact (window, change) pair anywhere in the log. Callers clear `changes` before
  // the step under test, or entries from earlier steps would also match.
  bool Told(HWND w, TNativeChange change) const {
    return std::find(changes.begin(), changes.end(), std::make_pair(w, change)) != changes.end();
  }
  // Every change reported since the last clear, in arrival order; repeats are kept.
  std::vector<std::pair<HWND, TNativeChange>> changes;
};

class ShownTexts : public ::testing::Test {
 protected:
  void SetUp() override { SetHost(&host); }
  // Switches back to Japanese first, so the next test starts from the stored texts. Windows are
  // destroyed while this host is still set, and only then is the host removed.
  void TearDown() override {
    SetLanguage(lgJapanese);
    for (HWND w : GetTopLevelWindows()) DestroyWindow(w);
    SetHost(nullptr);
  }
  TChangeLog host;
};

// The label's text has a catalogue entry, the form's caption has none, and the edit holds text as
// if the user typed it. Only stored texts are looked up.
TEST_F(ShownTexts, HostsShowStoredTextsInTheChosenLanguageButNotTheUsersText) {
  HWND form = CreateWindowExA(0, "Form", "ランキング", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr);
  HWND label = CreateWindowExA(0, "STATIC", "キャンセル", WS_CHILD, 0, 0, 10, 10, form, nullptr, nullptr);
  HWND edit = CreateWindowExA(0, "EDIT", "キャンセル", WS_CHILD, 0, 0, 10, 10, form, nullptr, nullptr);
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 1, "キャンセル\tEsc");
  AppendMenuA(bar, MF_STRING, 2, "未訳");
  SetMenu(form, bar);

  EXPECT_EQ(ShownWindowText(form), "ランキング") << "Japanese: as stored";
  // Clears the log so only changes caused by the language switch are checked.
  host.changes.clear();
  SetLanguage(lgEnglish);
  for (HWND w : {form, label}) EXPECT_TRUE(host.Told(w, TNativeChange::Caption));
  EXPECT_TRUE(host.Told(form, TNativeChange::Menu));
  EXPECT_FALSE(host.Told(edit, TNativeChange::Caption)) << "the user's text stays as it is";

  EXPECT_EQ(ShownWindowText(form), "ランキング") << "the catalogue has only the entries of the library here";
  EXPECT_EQ(ShownWindowText(label), "Cancel");
  EXPECT_EQ(ShownWindowText(edit), "キャンセル");
  // The translation applies only to what is shown: ShownWindowText gives the English, while
  // GetWindowTextA still returns the stored Japanese.
  EXPECT_EQ(GetWindowTextA(label), "キャンセル") << "the program reads its text as it set it";
  // Only the part before the tab is looked up; the rest is kept as it is.
  EXPECT_EQ(ShownMenuString(bar, 0), "Cancel\tEsc") << "the shortcut's name after the tab stays";
  EXPECT_EQ(ShownMenuString(bar, 1), "未訳") << "a text without an entry shows as stored";

  host.changes.clear();
  SetLanguage(lgEnglish);
  EXPECT_TRUE(host.changes.empty()) << "no change, nothing shown again";
}

TEST_F(ShownTexts, MessageBoxesAndTheirButtonsSpeakTheChosenLanguage) {
  SetLanguage(lgEnglish);
  MessageBoxA(nullptr, "不正な DIB です", "エラー", MB_OK);
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(host.MessageBoxes()[0].text, "Invalid DIB");
  EXPECT_EQ(host.MessageBoxes()[0].caption, "Error");

  // For each button type: the (answer, label) pairs expected in each language, and the answer
  // expected when the box is dismissed.
  struct Case {
    UINT type;
    std::vector<std::pair<int, std::string>> english, japanese;
    int dismissed;
  } cases[] = {
      {MB_OK, {{IDOK, "OK"}}, {{IDOK, "OK"}}, IDOK},
      {MB_OKCANCEL, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, {{IDOK, "OK"}, {IDCANCEL, "キャンセル"}}, IDCANCEL},
      {MB_YESNO | MB_ICONWARNING, {{IDYES, "Yes"}, {IDNO, "No"}}, {{IDYES, "はい"}, {IDNO, "いいえ"}}, IDNO},
  };
  for (const Case& c : cases) {
    // The inner loop ends on Japanese, so each case leaves the language as the fixture's TearDown
    // would set it.
    for (TLanguage language : {lgEnglish, lgJapanese}) {
      SetLanguage(language);
      std::vector<std::pair<int, std::string>> shown;
      for (const TMessageBoxButton& b : MessageBoxButtons(c.type)) shown.emplace_back(b.Answer, b.Label);
      EXPECT_EQ(shown, language == lgEnglish ? c.english : c.japanese) << c.type;
    }
    // Does not depend on language. MB_OK gives IDOK, MB_OKCANCEL gives IDCANCEL, and MB_YESNO
    // gives IDNO.
    EXPECT_EQ(MessageBoxDismissed(c.type), c.dismissed);
  }
}

}  // namespace

namespace {

// A program that enters an original again (its own wording for a library text) has
// its English shown from then on, not the one entered first.
TEST(TextCatalogue, AnOriginalEnteredAgainTakesItsNewEnglish) {
  static const TTranslation first[] = {{"試験の文", "First wording"}};
  static const TTranslation second[] = {{"試験の文", "Second wording"}};
  AddTranslations(first);
  EXPECT_STREQ(EnglishOf("試験の文"), "First wording");
  // The second entry for the same original replaces the first for later lookups.
  AddTranslations(second);
  EXPECT_STREQ(EnglishOf("試験の文"), "Second wording");
  SetLanguage(lgEnglish);
  // Translate returns the English only while the language is English, so the language is set just
  // before this check.
  EXPECT_EQ(Translate("試験の文"), "Second wording");
  // A plain TEST has no TearDown, so the language is put back here.
  SetLanguage(lgJapanese);
}

}  // namespace
