#include "game/Ranking.h"

#include <algorithm>
#include <cstring>

#include <vantir/framework/SysUtils.h>
#include <vantir/platform/base/CodePage.h>

const char* const kRankingHeader = "順位        名前             点数  ブロック 最高連鎖 日時";
const char* const kRankingLineFormat = "%2d位:%20s,%7d点,%6d個,%3d連鎖,%s";

namespace {

// The answer as a name: without the blanks and control characters at its end.
std::string Trimmed(std::string answer) {
  while (!answer.empty() && static_cast<unsigned char>(answer.back()) <= ' ') answer.pop_back();
  return answer;
}

}  // namespace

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
  const std::string sjis = Utf8ToCp932(Trimmed(answer));
  // Cutting inside a two-byte character would leave a broken name.
  const size_t n = Cp932WholeCharPrefix(sjis, sizeof row.NameBytes);
  row.NameLength = static_cast<uint8_t>(n);
  std::memcpy(row.NameBytes, sjis.data(), n);
}

int EnterResult(TRankingTable& table, int32_t points, int32_t blocks, int32_t bestChain,
                double today, const TAskName& askName) {
  const int k = PlaceResult(table, points, blocks, bestChain, today);
  if (k <= kRankedRows) StoreRankingName(table[k], AskRankingName(k, askName));
  return k;
}

std::string RankingPromptCaption(int row) { return Format(kRankingPromptCaption, row); }

std::string AskRankingName(int row, const TAskName& askName) {
  const std::string shownDefault = Translate(kRankingDefaultName);
  const std::string answer = askName(RankingPromptCaption(row), Translate(kRankingPrompt), shownDefault);
  // Blanks at the end are cut on storing: "Anonymous " is the default too.
  return Trimmed(answer) == shownDefault ? std::string(kRankingDefaultName) : answer;
}

std::string RankingHeader() { return Translate(kRankingHeader); }

std::string RankingLine(int row, const RankingRow& r, const std::string& dateText) {
  // Formatted in Shift-JIS so that the field widths count its bytes.
  const std::string format = Utf8ToCp932(Translate(kRankingLineFormat));
  // The default name is stored as it is and shown in the current language.
  std::string name = r.NameSjis();
  if (name == Utf8ToCp932(kRankingDefaultName)) name = Utf8ToCp932(Translate(kRankingDefaultName));
  const std::string line = Format(format.c_str(), row, name, r.Points, r.Blocks, r.BestChain,
                                  Utf8ToCp932(dateText));
  return Cp932ToUtf8(line);
}
