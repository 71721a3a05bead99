#include <vantir/framework/FileReplacement.h>
#include <vantir/framework/Files.h>
#include <vantir/framework/SysUtils.h>
#include "game/Ranking.h"

namespace {

// Rows 1 to 10 as the file holds them now; the table stays as it is when the file is
// missing or cannot be read.
void ReadAgain(TRankingTable& table, double today, const std::string& fileName) {
  if (!FileExists(fileName)) return;
  TRankingTable now = table;
  try {
    LoadRanking(now, today, fileName);
  } catch (const EInOutError&) {
    return;
  }
  for (int i = 1; i <= kRankedRows; ++i) table[i] = now[i];
}

}  // namespace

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

int EnterResultIntoFile(TRankingTable& table, int32_t points, int32_t blocks, int32_t bestChain,
                        double today, const TAskName& askName, const std::string& fileName,
                        bool* unlocked, const std::function<void()>& waiting) {
  const TLockWait wait{.Notice = waiting};
  {
    TFolderLock lock(fileName, wait);
    ReadAgain(table, today, fileName);
  }
  // The prompt's place is the one the result takes in the file as it was a moment
  // ago; the name is placed where the result belongs when it is saved.
  std::string name = kRankingDefaultName;
  TRankingTable trial = table;
  const int place = PlaceResult(trial, points, blocks, bestChain, today);
  if (place <= kRankedRows) name = AskRankingName(place, askName);

  TFolderLock lock(fileName, wait);
  if (unlocked && !lock.Held()) *unlocked = true;
  ReadAgain(table, today, fileName);
  const int row = EnterResult(table, points, blocks, bestChain, today,
                              [&](const std::string&, const std::string&, const std::string&) { return name; });
  SaveRanking(table, fileName);
  return row;
}
