/*
 * Tests the in-memory ranking table: its default rows, where PlaceResult inserts a score, how
 * StoreRankingName trims and cuts a name into Shift JIS bytes, and how RankingLine lays out a row.
 * Rows are indexed from 1 to 10, and an eleventh row receives whatever falls off the tenth. Each
 * test builds its own table with FreshTable, so no state is shared between them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/Ranking.h"
#include <vantir/platform/base/CodePage.h>

namespace {

constexpr double kToday = 46000;

TRankingTable FreshTable() {
  TRankingTable t;
  FillDefaultRanking(t, kToday);
  return t;
}

TEST(Ranking, DefaultsDescendFrom5000) {
  const TRankingTable t = FreshTable();
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(t[i].NameSjis(), "-");
    // Row i holds (11 - i) * 500 points: 5000 in row 1 down to 500 in row 10.
    EXPECT_EQ(t[i].Points, (11 - i) * 500);
    EXPECT_EQ(t[i].When, kToday);
  }
  EXPECT_EQ(t[11].Points, 0);
}

TEST(Ranking, PlacesResults) {
  struct Case {
    int32_t points;
    int expectedRow;
  } cases[] = {{0, 11}, {5000, 2}, {5001, 1}, {500, 11}, {501, 10}};
  for (const auto& c : cases) {
    TRankingTable t = FreshTable();
    const RankingRow oldTen = t[10];
    EXPECT_EQ(PlaceResult(t, c.points, 3, 2, kToday + 1), c.expectedRow) << c.points;
    if (c.expectedRow <= 10) {
      EXPECT_EQ(t[c.expectedRow].Points, c.points);
      EXPECT_EQ(t[c.expectedRow].Blocks, 3);
      EXPECT_EQ(t[c.expectedRow].BestChain, 2);
      EXPECT_EQ(t[c.expectedRow].When, kToday + 1);
      EXPECT_EQ(t[11].Points, oldTen.Points) << "the old tenth row falls into row 11";
    }
  }
  TRankingTable t = FreshTable();
  PlaceResult(t, 5000, 0, 0, kToday);
  EXPECT_EQ(t[1].Points, 5000);
  EXPECT_EQ(t[3].Points, 4500) << "old row 2 moved down one place";
}

TEST(Ranking, StoresNamesInShiftJis) {
  struct Case {
    const char* answer;
    // Trailing spaces and control whitespace are dropped, and the name is cut at 20 bytes. "a"
    // plus nine two-byte kana makes 19 bytes, and the next kana would make 21, so it is left out
    // rather than split.
    std::string stored;
  } cases[] = {
      {"ABC   ", "ABC"},
      {"ABC\t\r\n", "ABC"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST"},
      {"あいうえおかきくけこさ", Utf8ToCp932("あいうえおかきくけこ")},
      {"aあいうえおかきくけこさ", Utf8ToCp932("aあいうえおかきくけ")},
      {"匿名", Utf8ToCp932("匿名")},
  };
  for (const auto& c : cases) {
    RankingRow row;
    StoreRankingName(row, c.answer);
    EXPECT_EQ(row.NameSjis(), c.stored) << c.answer;
  }
}

// A length read from a file can exceed the field, and NameSjis still returns no more than 20
// bytes.
TEST(Ranking, OverlongNameLengthFromAFileIsCappedAtTheField) {
  RankingRow row;
  row.NameLength = 200;
  std::memset(row.NameBytes, 'x', sizeof row.NameBytes);
  EXPECT_EQ(row.NameSjis(), std::string(20, 'x'));
}

TEST(Ranking, LinesCountWidthsInShiftJisBytes) {
  const TRankingTable t = FreshTable();
  // The name is right-aligned in a 20-byte field: 19 spaces and "-".
  EXPECT_EQ(RankingLine(1, t[1], "2026/12/12"),
            " 1位:" + std::string(19, ' ') + "-,   5000点,     0個,  0連鎖,2026/12/12");
  RankingRow wide;
  StoreRankingName(wide, "あいうえおかきくけこ");
  wide.Points = 12345678;
  // Ten kana take 2 bytes each and fill the 20-byte name field exactly.
  EXPECT_EQ(RankingLine(10, wide, "d"), "10位:あいうえおかきくけこ,12345678点,     0個,  0連鎖,d")
      << "nothing is cut when a value is wider than its field";
  EXPECT_EQ(RankingPromptCaption(1), "1位入賞");
}

}  // namespace
