// The windows opened in front of the game (how to play, what the program is, and the
// ranking), each holding a running game still while it is open, and the question
// before the program ends during a game.
#include <vantir/framework/Forms.h>
#include "game/GameState.h"
#include "game/HelpTexts.h"
#include "game/HelpWindow.h"
#include "game/MainForm.h"
#include "game/rank.h"

void TMainForm::WithGamePausedForWindow(const std::function<void()>& show) {
  // The window in front takes the keys; a game left running would play on without
  // them. The pause is the window's only when the game was running: one the player
  // made stays until F2.
  const bool running = Game.Playing && DXTimer->Enabled();
  if (Game.Playing) {
    DXTimer->SetEnabled(false);
    DXDraw->SetCursor(crDefault);
  }
  windowPause_ = running;
  ShowCaption();
  ShowFieldNotice();
  auto end = [this, running] {
    windowPause_ = false;
    if (running && Game.Playing && !DXTimer->Enabled()) {
      DXTimer->SetEnabled(true);
      DXDraw->SetCursor(crNone);
    }
    ShowCaption();
    ShowFieldNotice();
  };
  try {
    show();
  } catch (...) {
    end();
    throw;
  }
  end();
}

void TMainForm::N12Click(TObject*) { WithGamePausedForWindow(ShowHowToPlay); }

void TMainForm::N13Click(TObject*) { WithGamePausedForWindow(ShowAbout); }

void TMainForm::N5Click(TObject*) {
  WithGamePausedForWindow([this] {
    // The Game Over screen's slow frames stop too, and stay stopped.
    DXTimer->SetEnabled(false);
    scoreform->ShowRanking(Game.Ranking);
  });
}

bool TMainForm::CloseQuery() {
  if (!TDXForm::CloseQuery()) return false;
  if (!AskBeforeEndingAGame || !Game.Playing) return true;
  const bool running = DXTimer->Enabled();
  DXTimer->SetEnabled(false);
  ShowCaption();
  const bool end = Application->MessageBox(Translate(kEndDuringGame), Application->Title(),
                                           MB_YESNO | MB_ICONWARNING) == IDYES;
  if (!end && running) DXTimer->SetEnabled(true);
  ShowCaption();
  return end;
}
