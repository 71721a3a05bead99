#include "game/rank.h"

#include "framework/ClassBuilder.h"
#include "framework/DateTime.h"

VANTIR_DEFINE_CLASS(Tscoreform, TForm, [](auto& c) { c.Field("Memo1", &Tscoreform::Memo1); })

Tscoreform* scoreform = nullptr;

void Tscoreform::ListRanking(TStrings& lines, TRankingTable& table) {
  lines.Clear();
  lines.Add(kRankingHeader);
  for (int i = 1; i <= kRankedRows; ++i) lines.Add(RankingLine(i, table[i], DateToStr(table[i].When)));
}

void Tscoreform::ShowRanking(TRankingTable& table) {
  ListRanking(*Memo1->Lines(), table);
  ShowModal();
}
