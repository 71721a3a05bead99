#pragma once
// What the field says in play when nothing moves on it: how to start a game on the
// start screen, and over a paused game that it is paused and how it goes on. The
// lines are the game's texts (Japanese, English in the catalogue) in the current
// language; only the interactive window draws them, never headless play, a replay
// or a game that plays itself.
#include <string>
#include <vector>

class TCanvas;

// How a game may be started where the field is shown; a host names what it offers.
struct TStartWays {
  bool Tap = false;  // a tap on the field (a touch screen)
  bool Key = true;   // F1
  bool Pad = false;  // a pad's start button
  bool Menu = true;  // ゲーム → 開始
};

// Why a running game's frames stopped, which says how it goes on.
enum class TPauseCause {
  Player,        // F2, F3 or a key of the menu: F2 resumes
  Window,        // a help or ranking window in front: closing it resumes
  OtherProgram,  // another program has the keyboard: coming back resumes
};

// The start screen's lines, first the main one: the first way offered of a tap, F1,
// the pad and the menu, then the others.
std::vector<std::string> StartHintLines(const TStartWays& ways = {});
// The pause notice's lines: its title, then how to go on.
std::vector<std::string> PauseNoticeLines(TPauseCause cause);

// Lines centred across a field of that width from `top` down, the first larger and in
// yellow, on a navy band as the Game Over panel's.
void DrawFieldNotice(TCanvas& canvas, const std::vector<std::string>& lines, int fieldWidth, int top);

constexpr const char* kStartHintTap = "画面をタップしてゲーム開始";
constexpr const char* kStartHintKey = "F1 キーでゲーム開始";
constexpr const char* kStartHintKeyToo = "F1 キーでも始まります";
constexpr const char* kStartHintPad = "パッドのスタートで開始";
constexpr const char* kStartHintPadToo = "パッドのスタートボタンでも始まります";
constexpr const char* kStartHintMenu = "メニューの ゲーム → 開始 でも始まります";
constexpr const char* kStartHintMenuOnly = "メニューからゲーム開始";
constexpr const char* kPauseTitle = "一時停止";  // the menu item's caption too
constexpr const char* kPauseByPlayer = "F2 キーで再開";
constexpr const char* kPauseByWindow = "ウィンドウを閉じると再開";
constexpr const char* kPauseByOtherProgram = "このウィンドウに戻ると再開";
