#pragma once
// The game's main window: it owns every component of the game (display, frame
// timer, sprite engine, input, pictures, sound, menu), starts games from the menu,
// runs one frame per tick of the timer and ends a game.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <vantir/components/DXForm.h>
#include <vantir/components/DXTimer.h>
#include <vantir/display/DXDraws.h>
#include <vantir/framework/Menus.h>
#include <vantir/framework/SysUtils.h>
#include "game/FieldNotices.h"
#include "game/GameRecorder.h"
#include "game/WorldRanking.h"
#include "game/PlayHook.h"
#include <vantir/input/DXInput.h>
#include <vantir/platform/base/TextCatalogue.h>
#include <vantir/sound/DXSounds.h>
#include <vantir/sprites/DXSprite.h>

// Milliseconds between frames: while playing, and while the Game Over screen rests.
constexpr int32_t kFrameInterval = 16;
constexpr int32_t kRestingFrameInterval = 250;

class TMainForm : public TDXForm {
  VANTIR_CLASS(TMainForm)
 public:
  explicit TMainForm(TComponent* owner);
  ~TMainForm() override;

  TDXDraw* DXDraw = nullptr;
  TDXTimer* DXTimer = nullptr;
  TDXSpriteEngine* DXSpriteEngine = nullptr;
  TDXInput* DXInput = nullptr;
  TDXImageList* ImageList = nullptr;
  TDXWaveList* DXWaveList = nullptr;
  TDXSound* DXSound = nullptr;
  TMainMenu* MainMenu = nullptr;
  TMenuItem* N1 = nullptr;
  TMenuItem* N2 = nullptr;
  TMenuItem* N6 = nullptr;
  TMenuItem* N3 = nullptr;
  TMenuItem* Exit1 = nullptr;
  TMenuItem* N4 = nullptr;
  TMenuItem* N7 = nullptr;
  TMenuItem* N8 = nullptr;
  TMenuItem* N9 = nullptr;
  TMenuItem* N10 = nullptr;
  TMenuItem* N5 = nullptr;
  TMenuItem* N11 = nullptr;
  TMenuItem* N12 = nullptr;
  TMenuItem* N13 = nullptr;
  TMenuItem* N14 = nullptr;  // 設定 > Language / 言語: 日本語 (N15) and English (N16)
  TMenuItem* N15 = nullptr;
  TMenuItem* N16 = nullptr;
  TMenuItem* N17 = nullptr;  // 設定 > the world ranking, checked while the player takes part

  void FormCreate(TObject* Sender);
  void N2Click(TObject* Sender);
  void DXTimerTimer(TObject* Sender, int32_t LagCount);
  void DXTimerActivate(TObject* Sender);
  void DXTimerDeactivate(TObject* Sender);
  void DXDrawFinalize(TObject* Sender);
  void N6Click(TObject* Sender);
  void N3Click(TObject* Sender);
  void Exit1Click(TObject* Sender);
  void N10Click(TObject* Sender);
  void N5Click(TObject* Sender);
  // The help menu: how to play, and the program's name, version and licence. Both
  // pause a running game, as the ranking does.
  void N12Click(TObject* Sender);
  void N13Click(TObject* Sender);
  void N15Click(TObject* Sender);  // MainFormLanguage.cpp
  void N16Click(TObject* Sender);
  void N17Click(TObject* Sender);  // MainFormWorld.cpp

  // The world ranking (game/WorldRanking.h), on the desktop where it is built; not
  // owned. Given, the 設定 menu shows its item, every game is recorded, and a placing
  // result of the player's goes to it with its recording and name when the player
  // takes part. Set after any play session is attached (it stands in front of it).
  void SetWorldRanking(TWorldRanking* world);

  // Where the choices made in the menu are kept (game/SettingsFile.h): the language,
  // the world ranking; empty: they last until the program ends.
  std::string LanguageSettingsFile;

  // Ends the running game: the result goes into the ranking and the ranking file.
  // Called by the sprite that ends it, inside the frame; a second call in the same
  // frame (the ball out and a block on the paddle together) finds the game over
  // already and does nothing, so a game is entered once.
  void GameOver();

  // Tells the player, once and before a game is played, when the ranking file cannot
  // be saved where it is kept (and why); the game plays on and keeps its results
  // for this run only.
  void CheckRankingKept();

  // --gamepad: the joystick the form configures (stored disabled) plays as well.
  // Called again (a pad was connected), it looks for the joystick anew.
  void EnableGamepad();
  // --autoplay: the paddle follows the ball through the input states a key gives.
  bool AutoPlay = false;
  // Frames are played but not drawn: a verifier of recordings needs only the results,
  // which drawing never changes, and most of a frame's time is its drawing.
  bool DrawFrames = true;
  // The page's own: ending the program during a game (Esc, 終了, the close box) asks
  // first, since one key or one tap would lose the game with the page. The desktop
  // ends at once.
  bool AskBeforeEndingAGame = false;
  bool CloseQuery() override;

  // Headless play, recordings and replays (game/PlaySession.h): told when a game
  // starts and ends, and given each frame's input after the poll.
  TPlayHook* PlayHook = nullptr;

  // Interactive play: the field says how to start a game and that a game is paused
  // (game/FieldNotices.h). Off for headless play, replays and --autoplay, whose frames
  // stay exactly as they are. Setting it on shows the notice the field needs now.
  void SetShowFieldNotices(bool show);
  // How a game may be started where the field is shown.
  TStartWays StartWays;

  // Words shown after the title in the caption, before " [Pause]" (a replay says that
  // it is one); empty in play.
  void SetCaptionNote(const std::string& note);

 private:
  void ShowCaption();
  // A game is running with its frames stopped (F2, F3, F4, a help window).
  bool GamePaused() const;
  // Runs `show` (a help or ranking window) with a running game paused: the pause
  // ends when it returns, unless the player had paused the game already.
  void WithGamePausedForWindow(const std::function<void()>& show);
  bool windowPause_ = false;  // a window in front holds the game still
  // The notice the field needs now, drawn and shown: the start hint before the first
  // game, the pause notice over a paused one; nothing otherwise.
  void ShowFieldNotice();
  bool showFieldNotices_ = false;
  bool gameStarted_ = false;
  // The menu's check marks and the caption after a change of language.
  void ShowLanguage();
  void ChooseLanguageFromMenu(TLanguage language);
  // Tells the player that a choice of the menu could not be kept in the settings file:
  // the text notKept, given the file and the reason.
  void TellChoiceNotKept(const char* notKept, const EInOutError& error);
  int languageListener_ = 0;
  std::string captionNote_;
  bool inactive_ = false;  // the timer's deactivation notice came last
  bool gameOverShown_ = false;  // the Game Over screen is drawn and presented

  void EnterIntoRanking();  // MainFormRanking.cpp
  // The placed row's result to the world ranking, with the last game's recording.
  void SendToWorld(int row);  // MainFormWorld.cpp
  TWorldRanking* world_ = nullptr;
  std::unique_ptr<TGameRecorder> recorder_;
  std::string rankingNotKept_;  // why, when the player was told it would not be
  bool unlockedTold_ = false;
  bool foreignSettingsTold_ = false;

  void StartPlayHook();        // MainFormPlay.cpp
  void TakeFrameInputFromHook();
  void SpawnBlock();
  void DrawPlayingText(TCanvas& canvas);
  void DrawGameOverText(TCanvas& canvas);
  void SteerTowardsBall();
};

// The one main window; the sprites reach the components and GameOver through it.
extern TMainForm* MainForm;
