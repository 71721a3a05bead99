#include "game/GameTranslations.h"

#include <iterator>

namespace {

const TTranslation kGameTexts[] = {
    // The main window's menu (game/Main.form).
    {"ゲーム", "Game"},
    {"開始", "Start"},
    {"一時停止", "Pause"},
    {"最小化", "Minimize"},
    {"終了", "Exit"},
    {"設定", "Settings"},
    {"スピード", "Speed"},
    {"高速", "Fast"},
    {"中速", "Medium"},
    {"低速", "Slow"},
    {"ランキング", "Ranking"},  // also the ranking window's caption (game/rank.form)
    // The language menu names each language in itself, and itself in both.
    {"Language / 言語", "Language / 言語"},
    {"日本語", "日本語"},

    // The name prompt. The default name is stored as 匿名 in either language.
    {"%d位入賞", "Rank %d!"},
    {"お名前を教えてください", "Please enter your name"},
    {"匿名", "Anonymous"},

    // The ranking window: the English keeps the Japanese columns, byte for byte.
    {"順位        名前             点数  ブロック 最高連鎖 日時",
     "Rank                 Name     Score   Blocks   Chain Date"},
    {"%2d位:%20s,%7d点,%6d個,%3d連鎖,%s", "%3d. %20s,%9d,%8d,%7d,%s"},

    // The heads-up texts.
    {"%d連鎖", "%d chain"},
    {"最大連鎖%d", "MaxChain:%d"},

    // The caption while a replay plays, and once it has ended.
    {" [リプレイ]", " [Replay]"},
    {" [リプレイ終了]", " [Replay ended]"},

    // Messages.
    {"ランキングファイル %s に書き込めませんでした。\n%s\nこのゲームの結果はランキングに保存されていません。",
     "Could not write the ranking file %s.\n%s\nThe result of this game was not saved in the ranking."},
    {"言語の選択を %s に保存できませんでした。\n%s", "Could not keep the choice of language in %s.\n%s"},
};

}  // namespace

std::span<const TTranslation> GameTranslations() { return {std::begin(kGameTexts), std::end(kGameTexts)}; }

void AddGameTranslations() {
  static const bool added = (AddTranslations(GameTranslations()), true);
  (void)added;
}
