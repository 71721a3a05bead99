#include "framework/Files.h"
#include "game/Ranking.h"

void LoadRanking(TRankingTable& table, double today, const std::string& fileName) {
  FillDefaultRanking(table, today);
  if (!FileExists(fileName)) return;
  TFileOf<RankingRow> file;
  file.Assign(fileName);
  file.Reset();
  try {
    for (int i = 1; i <= kRankedRows; ++i) {
      RankingRow row;  // a short read leaves the table's row as it was
      file.Read(row);
      table[i] = row;
    }
  } catch (...) {
    file.Close();
    throw;
  }
  file.Close();
}

void SaveRanking(TRankingTable& table, const std::string& fileName) {
  TFileOf<RankingRow> file;
  file.Assign(fileName);
  file.RewriteReplacing();
  try {
    for (int i = 1; i <= kRankedRows; ++i) file.Write(table[i]);
  } catch (...) {
    file.Close();
    throw;
  }
  file.Close();
}
