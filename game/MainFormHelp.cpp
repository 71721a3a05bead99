// The main window's help menu: how to play, and what the program is.
#include "game/GameState.h"
#include "game/HelpWindow.h"
#include "game/MainForm.h"

void TMainForm::PauseForWindow() {
  // The window in front takes the keys; a game left running would play on without them.
  if (Game.Playing) {
    DXTimer->SetEnabled(false);
    DXDraw->SetCursor(crDefault);
  }
  ShowCaption();
}

void TMainForm::N12Click(TObject*) {
  PauseForWindow();
  ShowHowToPlay();
}

void TMainForm::N13Click(TObject*) {
  PauseForWindow();
  ShowAbout();
}
