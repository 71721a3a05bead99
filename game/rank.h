#pragma once
// The ranking window: a read-only list of the top ten in a fixed-pitch font, and
// below it the world's best when the player takes part in the world ranking.
#include <cstdint>
#include <vantir/framework/Forms.h>
#include <vantir/framework/StdCtrls.h>
#include "game/Ranking.h"
#include "game/WorldRanking.h"

class Tscoreform : public TForm {
  VANTIR_CLASS(Tscoreform)
 public:
  explicit Tscoreform(TComponent* owner);

  TMemo* Memo1 = nullptr;

  // Lists the table (header and rows 1 to 10) and shows the window modally. The
  // window keeps its designed size unless a line (a long date format) needs more
  // width; it opens over the main window. Esc closes it. When the player takes part
  // in the world ranking, its top entries are fetched and follow as they come, and
  // the window grows to hold them.
  void ShowRanking(TRankingTable& table);
  // The desktop's world ranking (game/world), when it has one; not owned.
  TWorldRanking* World = nullptr;
  // The lines the window lists for the table, and for the world's top when given.
  static void ListRanking(TStrings& lines, TRankingTable& table, const TWorldTop* world = nullptr);

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;

 private:
  void ShowWithWorld(TRankingTable& table);
  void FitToLines();
  void ShowOverMainWindow();
  int32_t designedWidth_ = 0;
  int32_t designedHeight_ = 0;
};

extern Tscoreform* scoreform;

// The world's part of the window.
constexpr const char* kWorldRankingTitle = "世界ランキング";
constexpr const char* kWorldRankingFetching = "世界ランキングを取得しています…";
constexpr const char* kWorldRankingFailed = "世界ランキングを取得できませんでした。";
constexpr const char* kWorldRankingEmpty = "世界ランキングにはまだ誰もいません。";
// The local lines' columns, without the date the service does not keep.
constexpr const char* kWorldRankingLineFormat = "%2d位:%20s,%7d点,%6d個,%3d連鎖";
