/*
 * Holds the game's English texts as a static table of pairs, each keyed by the text the game hands
 * to the catalogue, and offers them to the text catalogue. Keys are either the Japanese captions
 * and messages written out here or constants shared with the field notices, help and page texts,
 * so an edited constant still finds its English. GameTranslations exposes the table as a span, and
 * AddGameTranslations registers it with AddTranslations. Because Format looks up its format before
 * filling in values, both texts of a pair are format strings for the same arguments.
 */
#include "game/GameTranslations.h"

#include <iterator>

#include "game/FieldNotices.h"
#include "game/HelpTexts.h"
#include "game/PageTexts.h"

namespace {

// Each English text must take the same conversions in the same order as its key, since the key's
// arguments are passed to the English one; a %d where the key has %s would make snprintf read an
// argument as the wrong type. Widths may differ: the English ranking row ends the name at column
// 25, score at 35, blocks at 44 and chain at 52, and the English header ends Name, Score, Blocks
// and Chain at those columns, with Date starting at 53. The pause title shares the menu's entry,
// its key being the same text.
const TTranslation kGameTexts[] = {
    // The page's help and its word on an unknown --lang (game/PageTexts.h).
    {kPageUsage,
     "The page takes its arguments in its address, as in index.html?--seed=42&--autoplay:\n"
     "  --seed=N     start from random seed N (0 to 4294967295) instead of the clock's\n"
     "  --autoplay   start a game at once; the paddle follows the ball by itself;\n"
     "               games that play themselves enter nothing into the ranking\n"
     "  --gamepad    play with a game controller as well as the keys, from the first\n"
     "               press of one of its buttons\n"
     "  --lang=en    show the game in English (--lang=ja in Japanese)\n"
     "  --replay=ADDRESS\n"
     "               play the recording at ADDRESS (the world ranking page's links)\n"
     "  --ranking-server=ADDRESS\n"
     "               the world ranking service (by default the server of this page)\n"
     "  --help       show this text\n"
     "Keys: F1 start, F2 pause, F3 minimise, Esc exit, 1 2 3 paddle speed, F4 ranking;\n"
     "the cursor keys, H J K L or the keypad move the paddle."},
    {kUnknownLanguage, "--lang takes en or ja, not '%s'."},
    {kReplayWentAnotherWay, "This replay ended otherwise than recorded: %s"},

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
    {"世界ランキングに参加", "Take part in the world ranking"},
    {"世界ランキングの設定を %s に保存できませんでした。\n%s", "The world ranking setting could not be kept in %s.\n%s"},
    // The language menu names each language in itself, and itself in both.
    {"Language / 言語", "Language / 言語"},
    {"日本語", "日本語"},

    // The name prompt. The default name is stored as 匿名 in either language.
    {"%d位入賞", "Rank %d!"},
    {"お名前を教えてください", "Please enter your name"},
    {"ランキングファイル %s に保存できません。\n%s\nゲームは遊べますが、結果はランキングに保存されません。",
     "The ranking file %s cannot be saved.\n%s\nYou can play, but results will not be kept in the ranking."},
    {"ランキングファイル %s のフォルダをロックできませんでした。\n"
     "同時に遊んでいる他のゲームの結果が失われることがあります。",
     "The folder of the ranking file %s could not be locked.\n"
     "Results of other copies playing at the same time may be lost."},
    {"ランキングファイル %s は他のゲームが使用中です。\n使い終わるのを待ってから結果を保存します。",
     "Another copy of the game is using the ranking file %s.\nThe result will be saved when it is done."},
    {"フォルダ %s は他のユーザーのもの、または他のユーザーも書き込めるフォルダなので、設定を保存しません",
     "The folder %s belongs to another user, or other users may write in it, so settings are not kept there"},
    {"このブラウザーではランキングを保存できません。ランキングはこのページを閉じるまでの間だけ保たれます。",
     "This browser cannot keep the ranking. It lasts only until this page is closed."},
    {"匿名", "Anonymous"},

    // The ranking window: the English keeps the Japanese columns, byte for byte.
    {"順位        名前             点数  ブロック 最高連鎖 日時",
     "Rank                 Name     Score   Blocks   Chain Date"},
    {"%2d位:%20s,%7d点,%6d個,%3d連鎖,%s", "%3d. %20s,%9d,%8d,%7d,%s"},
    // Its world part, below the local ten (game/rank.h).
    {"世界ランキング", "World ranking"},
    {"世界ランキングを取得しています…", "Fetching the world ranking..."},
    {"世界ランキングを取得できませんでした。", "The world ranking could not be fetched."},
    {"世界ランキングにはまだ誰もいません。", "Nobody is in the world ranking yet."},
    {"%2d位:%20s,%7d点,%6d個,%3d連鎖", "%3d. %20s,%9d,%8d,%7d"},

    // The heads-up texts.
    {"%d連鎖", "%d chain"},
    {"最大連鎖%d", "MaxChain:%d"},

    // What the field says in play (game/FieldNotices.h); its title 一時停止 is the menu's.
    {kStartHintTap, "Tap to start a game"},
    {kStartHintKey, "Press F1 to start a game"},
    {kStartHintKeyToo, "or press F1"},
    {kStartHintPad, "Press Start on a pad"},
    {kStartHintPadToo, "or press Start on the pad"},
    {kStartHintMenu, "or choose Start in the Game menu"},
    {kStartHintMenuOnly, "Start from the menu"},
    {kPauseByPlayer, "Press F2 to resume"},
    {kPauseByWindow, "Closing the window resumes"},
    {kPauseByOtherProgram, "Coming back to this window resumes"},

    // The caption while a replay plays, and once it has ended.
    {" [リプレイ]", " [Replay]"},
    {" [リプレイ終了]", " [Replay ended]"},

    // The help menu (game/HelpTexts.h).
    {"ヘルプ", "Help"},
    {"遊び方", "How to play"},
    {"バージョン情報", "About"},
    {"閉じる", "Close"},
    {kHowToPlayText,
     "Break the blocks that fall one by one from the top with the ball.\n"
     "Move the paddle at the bottom of the field to send the ball back.\n"
     "\n"
     "Rules\n"
     "- Each time the ball hits a block, the power of the moment (Power)\n"
     "  is scored. Every hit raises the power by 50, and it slowly\n"
     "  fades with time.\n"
     "- A block breaks when the power of its hits reaches its strength.\n"
     "  Breaking it also scores by the speed of the ball.\n"
     "- A block that falls to the bottom unbroken comes back at the top,\n"
     "  harder.\n"
     "- Blocks broken one after another before the ball touches the\n"
     "  paddle make a chain; from a chain of 3 it earns a bonus, the\n"
     "  longer the chain the larger.\n"
     "- The game is over when the ball drops out at the bottom or a\n"
     "  falling block touches the paddle.\n"
     "- A result among the best 10 enters the ranking under your name.\n"
     "- While you use another window the game stops.\n"
     "\n"
     "Keys\n"
     "F1   start a game (during a game: start over)\n"
     "F2   pause and resume\n"
     "F3   minimise (F2 resumes)\n"
     "F4   ranking\n"
     "F10 (Alt)  menu (arrows to choose, Enter to pick)\n"
     "F11  full screen and back\n"
     "Esc  exit\n"
     "Left Right (H L, keypad 4 6)  move the paddle\n"
     "Up Down (K J, keypad 8 2)  send the ball back faster or slower\n"
     "1 2 3  paddle speed (slow, medium, fast)\n"
     "\n"
     "Touch screen (the browser's page)\n"
     "Tap the field  start a game\n"
     "Touch the field's left or right half  move the paddle\n"
     "\n"
     "Gamepad (started with --gamepad)\n"
     "Stick, d-pad  move the paddle\n"
     "Start button (A too while no game runs)  start a game (the page)"},
    {kAboutText,
     "%s\nVersion %s\n\nA game of breaking blocks that fall from the top\n\nDistributed under the zlib license."},

    // Messages.
    {kEndDuringGame, "A game is in progress. Ending the program now loses it. End the program?"},
    {"ランキングファイル %s に書き込めませんでした。\n%s\nこのゲームの結果はランキングに保存されていません。",
     "Could not write the ranking file %s.\n%s\nThe result of this game was not saved in the ranking."},
    {"言語の選択を %s に保存できませんでした。\n%s", "Could not keep the choice of language in %s.\n%s"},
};

}  // namespace

// The span points into the static table, so it stays valid for the whole run, and each call gives
// the same range in the table's order.
std::span<const TTranslation> GameTranslations() { return {std::begin(kGameTexts), std::end(kGameTexts)}; }

void AddGameTranslations() {
  // The comma expression calls AddTranslations while this function-local static is first
  // initialised, then yields true for it; later calls find the static already initialised and skip
  // the call, so the catalogue gets the table only once. A local static is initialised once even
  // if two threads arrive together.
  static const bool added = (AddTranslations(GameTranslations()), true);
  (void)added;
}
