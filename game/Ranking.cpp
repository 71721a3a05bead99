#include "game/Ranking.h"

#include <algorithm>
#include <cstring>

#include <vantir/framework/SysUtils.h>
#include <vantir/platform/base/CodePage.h>

const char* const kRankingHeader = "順位        名前             点数  ブロック 最高連鎖 日時";

std::string RankingRow::NameSjis() const {
  // A file may claim more than the field holds; never read past it.
  const size_t n = std::min<size_t>(NameLength, sizeof NameBytes);
  return std::string(NameBytes, n);
}

void FillDefaultRanking(TRankingTable& table, double today) {
  for (int i = 1; i <= kRankedRows; ++i) {
    RankingRow row;
    row.NameLength = 1;
    row.NameBytes[0] = '-';
    row.Points = (11 - i) * 500;
    row.When = today;
    table[i] = row;
  }
}

int PlaceResult(TRankingTable& table, int32_t points, int32_t blocks, int32_t bestChain,
                double today) {
  int k = kRankedRows + 1;
  while (k > 1 && table[k - 1].Points < points) {
    table[k] = table[k - 1];
    --k;
  }
  if (k <= kRankedRows) {
    RankingRow& row = table[k];
    row.Points = points;
    row.Blocks = blocks;
    row.When = today;
    row.BestChain = bestChain;
  }
  return k;
}

void StoreRankingName(RankingRow& row, const std::string& answer) {
  std::string trimmed = answer;
  while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= ' ') trimmed.pop_back();
  const std::string sjis = Utf8ToCp932(trimmed);
  // Cutting inside a two-byte character would leave a broken name.
  const size_t n = Cp932WholeCharPrefix(sjis, sizeof row.NameBytes);
  row.NameLength = static_cast<uint8_t>(n);
  std::memcpy(row.NameBytes, sjis.data(), n);
}

int EnterResult(TRankingTable& table, int32_t points, int32_t blocks, int32_t bestChain,
                double today, const TAskName& askName) {
  const int k = PlaceResult(table, points, blocks, bestChain, today);
  if (k <= kRankedRows)
    StoreRankingName(table[k],
                     askName(RankingPromptCaption(k), kRankingPrompt, kRankingDefaultName));
  return k;
}

std::string RankingPromptCaption(int row) { return std::to_string(row) + "位入賞"; }

std::string RankingLine(int row, const RankingRow& r, const std::string& dateText) {
  // Formatted in Shift-JIS so that the field widths count its bytes.
  static const std::string format = Utf8ToCp932("%2d位:%20s,%7d点,%6d個,%3d連鎖,%s");
  const std::string line = Format(format.c_str(), row, r.NameSjis(), r.Points, r.Blocks,
                                  r.BestChain, Utf8ToCp932(dateText));
  return Cp932ToUtf8(line);
}
