// The main window's help menu (how to play, and what the program is), and the windows
// that stop a game: those, and the question before the program ends during one.
#include <vantir/framework/Forms.h>
#include "game/GameState.h"
#include "game/HelpTexts.h"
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
