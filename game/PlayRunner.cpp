#include "game/PlayRunner.h"

#include "game/GameState.h"
#include "game/MainForm.h"

void AttachPlaySession(TMainForm* form, TPlaySession& session, uint32_t frameLimit,
                       std::function<void(const TPlayResult&, TGameClose)> onClosed) {
  form->PlayHook = &session;
  TDXTimerEvent frame = form->DXTimer->OnTimer;
  form->DXTimer->OnTimer = [&session, frameLimit, frame, onClosed](TObject* sender, int32_t lag) {
    if (frame) frame(sender, lag);
    if (!session.GameOpen()) return;
    TGameClose why;
    if (session.GameOverSeen())
      why = TGameClose::GameOver;
    else if (session.ReplayFinished())
      why = TGameClose::ReplayEnd;
    else if (frameLimit && session.FramesInGame() >= frameLimit)
      why = TGameClose::FrameLimit;
    else
      return;
    const TPlayResult result = session.FinishGame(TallyOf(Game));
    if (onClosed) onClosed(result, why);
  };
}
