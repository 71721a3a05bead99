#pragma once
// The top-ten table: its 48-byte record (the same layout in memory and in the
// ranking file), the defaults, the placing of a result and the lines the ranking
// window lists.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct RankingRow {
  uint8_t NameLength = 0;  // 0 to 20 when written by us; a file may hold more
  char NameBytes[20] = {};  // Shift-JIS; bytes past the length keep what they held
  uint8_t Filler1[3] = {};
  int32_t Points = 0;
  int32_t Blocks = 0;
  int32_t BestChain = 0;
  uint8_t Filler2[4] = {};
  double When = 0;  // days since 30 December 1899, no time of day

  // The name's bytes, never more than the 20-byte field holds.
  std::string NameSjis() const;
};
static_assert(sizeof(RankingRow) == 48);
static_assert(offsetof(RankingRow, Points) == 24);
static_assert(offsetof(RankingRow, When) == 40);

constexpr int kRankedRows = 10;
constexpr const char* kRankingFileName = "Vantir.rnk";

// Rows 1 to 11; row 11 only receives the row pushed out of the top ten.
class TRankingTable {
 public:
  RankingRow& operator[](int row) { return rows_.at(static_cast<size_t>(row - 1)); }
  const RankingRow& operator[](int row) const { return rows_.at(static_cast<size_t>(row - 1)); }
  // Rows 1 to 10 in file order.
  RankingRow* TopTen() { return rows_.data(); }

 private:
  std::array<RankingRow, 11> rows_{};
};

// Rows 1 to 10 become "-" with (11 - i) x 500 points on today's date.
void FillDefaultRanking(TRankingTable& table, double today);

// Moves the rows below the result down one place and fills the result's row (name
// aside); returns the result's row, 11 when it did not make the top ten. An equal
// score goes below the existing one.
int PlaceResult(TRankingTable& table, int32_t points, int32_t blocks, int32_t bestChain,
                double today);

// The player's answer (UTF-8) as the row's name: trailing blanks and control
// characters removed, in Shift-JIS, cut at the last whole character within 20 bytes.
void StoreRankingName(RankingRow& row, const std::string& answer);

// The caption of the name prompt for a result placed in that row ("1位入賞"), in the
// current language.
std::string RankingPromptCaption(int row);
constexpr const char* kRankingPromptCaption = "%d位入賞";
constexpr const char* kRankingPrompt = "お名前を教えてください";
// Stored as it is in either language; shown translated.
constexpr const char* kRankingDefaultName = "匿名";

// Asks the player's name: caption, prompt and default text in, the answer out (the
// default when the player closes without confirming).
using TAskName = std::function<std::string(const std::string& caption, const std::string& prompt,
                                           const std::string& defaultName)>;

// Asks the name for a result placed in that row, with the prompt's texts in the
// current language. The default confirmed as shown is the default as stored.
std::string AskRankingName(int row, const TAskName& askName);

// Places a finished game's result and, when it made the top ten, asks the name for
// its row. Returns the row, 11 when it did not place.
int EnterResult(TRankingTable& table, int32_t points, int32_t blocks, int32_t bestChain,
                double today, const TAskName& askName);

// Fills the defaults, then reads the ten rows of the ranking file when it exists. A
// file that cannot be read raises EInOutError; the rows read before keep the file's
// values, the others their defaults.
void LoadRanking(TRankingTable& table, double today,
                 const std::string& fileName = kRankingFileName);
// Writes rows 1 to 10. The new file is written beside the old one and replaces it
// only when complete, so a failed save (EInOutError) keeps the old table.
void SaveRanking(TRankingTable& table, const std::string& fileName = kRankingFileName);

// Enters a finished game's result into the ranking file as it is now rather than as
// this program read it: another copy of the game playing in the same folder may have
// saved since. The file is read again and saved under an advisory lock on its folder
// (TFolderLock); the name is asked in between, without the lock, so that the other
// copy never waits for a player. A file that cannot be read leaves the table as it
// was. `table` ends as the file should now be; a failed save raises EInOutError.
// Returns the result's row, 11 when it did not place. `unlocked`, when given, is set
// when the folder could not be locked for the save: a copy saving at the same time
// may then have lost its result or this one. Another copy holding the lock is waited
// for however long it holds it; `waiting`, when given, is called once it holds it
// long, to tell the player.
int EnterResultIntoFile(TRankingTable& table, int32_t points, int32_t blocks, int32_t bestChain,
                        double today, const TAskName& askName,
                        const std::string& fileName = kRankingFileName, bool* unlocked = nullptr,
                        const std::function<void()>& waiting = {});

// What the player is told when the ranking could not be saved: the file (%s) and
// the error (%s).
constexpr const char* kRankingNotSaved =
    "ランキングファイル %s に書き込めませんでした。\n%s\nこのゲームの結果はランキングに保存されていません。";

// What the player is told before playing when the ranking file cannot be saved: the
// file (%s) and why (%s).
constexpr const char* kRankingNotKept =
    "ランキングファイル %s に保存できません。\n%s\nゲームは遊べますが、結果はランキングに保存されません。";

// What the player is told, once, when the ranking's folder could not be locked for a
// save: the file (%s).
constexpr const char* kRankingUnlocked =
    "ランキングファイル %s のフォルダをロックできませんでした。\n"
    "同時に遊んでいる他のゲームの結果が失われることがあります。";
// The same for headless play, on its error output.
constexpr const char* kRankingUnlockedLine =
    "the folder of the ranking %s could not be locked: results of copies playing at the "
    "same time may be lost";

// What the player is told when another copy of the game holds the ranking's lock
// long: the file (%s). The result is saved when it is free.
constexpr const char* kRankingWaiting =
    "ランキングファイル %s は他のゲームが使用中です。\n使い終わるのを待ってから結果を保存します。";
// The same for headless play, on its error output.
constexpr const char* kRankingWaitingLine =
    "another copy of the game holds the ranking %s: the result is saved when it is done";

// The ranking window's lines (UTF-8) in the current language: the header, then one
// per row, widths counted in bytes of the Shift-JIS text. The English ones keep the
// columns where the Japanese ones have them.
extern const char* const kRankingHeader;
extern const char* const kRankingLineFormat;
std::string RankingHeader();
std::string RankingLine(int row, const RankingRow& r, const std::string& dateText);

// The heads-up texts of the chain (at 3 and more) and of the best chain.
constexpr const char* kChainText = "%d連鎖";
constexpr const char* kMaxChainText = "最大連鎖%d";
