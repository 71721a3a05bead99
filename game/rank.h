#pragma once
// The ranking window: a read-only list of the top ten in a fixed-pitch font.
#include <vantir/framework/Forms.h>
#include <vantir/framework/StdCtrls.h>
#include "game/Ranking.h"

class Tscoreform : public TForm {
  VANTIR_CLASS(Tscoreform)
 public:
  explicit Tscoreform(TComponent* owner);

  TMemo* Memo1 = nullptr;

  // Lists the table (header and rows 1 to 10) and shows the window modally. The
  // window keeps its designed size unless a line (a long date format) needs more
  // width; it opens over the main window. Esc closes it.
  void ShowRanking(TRankingTable& table);
  // The lines the window lists for the table.
  static void ListRanking(TStrings& lines, TRankingTable& table);

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;

 private:
  int32_t designedWidth_ = 0;
};

extern Tscoreform* scoreform;
