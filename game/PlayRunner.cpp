#include "game/PlayRunner.h"

#include "game/GameState.h"
#include "game/MainForm.h"

void AttachPlaySession(TMainForm* form, TPlaySession& session, uint32_t frameLimit,
                       std::function<void(const TPlayResult&, TGameClose)> onClosed) {
  form->PlayHook = &session;
  TDXTimerEvent frame = form->DXTimer->OnTimer;
  form->DXTimer->OnTimer = [&session, frameLimit, frame, onClosed](TObject* sender, int32_t lag) {
    auto close = [&](TGameClose why) {
      const TPlayResult result = session.FinishGame(TallyOf(Game));
      if (onClosed) onClosed(result, why);
    };
    // A replay without frames has nothing to show, not one frame of live input.
    if (session.GameOpen() && session.ReplayFinished() && !session.GameOverSeen()) {
      close(TGameClose::ReplayEnd);
      return;
    }
    if (frame) frame(sender, lag);
    if (!session.GameOpen()) return;
    if (session.GameOverSeen())
      close(TGameClose::GameOver);
    else if (session.ReplayFinished())
      close(TGameClose::ReplayEnd);
    else if (frameLimit && session.FramesInGame() >= frameLimit)
      close(TGameClose::FrameLimit);
  };
}
