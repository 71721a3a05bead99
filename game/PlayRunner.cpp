/*
 * Wraps the window's frame timer so that a play session decides when each game closes, and lets a
 * replay be watched in the window with notes in its caption.
 */
#include "game/PlayRunner.h"

#include "game/GameState.h"
#include "game/MainForm.h"

void AttachPlaySession(TMainForm* form, TPlaySession& session, uint32_t frameLimit,
                       std::function<void(const TPlayResult&, TGameClose)> onClosed) {
  form->PlayHook = &session;
  // The window's own frame handler is kept and called from the new one, so each frame still plays
  // as before.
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
    // After the frame, a game over takes precedence over the replay's end, which takes precedence
    // over the frame limit.
    if (session.GameOverSeen())
      close(TGameClose::GameOver);
    else if (session.ReplayFinished())
      close(TGameClose::ReplayEnd);
    else if (frameLimit && session.FramesInGame() >= frameLimit)
      close(TGameClose::FrameLimit);
  };
}

TReplayWatch::TReplayWatch(TMainForm* form, TPlaySession& session,
                           std::function<void(const TPlayResult&, TGameClose)> onEnded)
    : form_(form), session_(session) {
  AttachPlaySession(form, session, 0, [form, onEnded](const TPlayResult& result, TGameClose why) {
    // Only a replay that ran out stops the timer, freezing its last frame; after a game over the
    // timer keeps running for the Game Over screen.
    if (why == TGameClose::ReplayEnd) form->DXTimer->SetEnabled(false);
    form->SetCaptionNote(kReplayEndedCaptionNote);
    if (onEnded) onEnded(result, why);
  });
  // Must follow AttachPlaySession, which made the session itself the hook; the watch goes in front
  // of it and forwards each call.
  form->PlayHook = this;
  form->SetCaptionNote(kReplayCaptionNote);
}

void TReplayWatch::GameStarted(uint32_t& seed) {
  session_.GameStarted(seed);
  // Puts back the playing note after an earlier end note, when the replay is watched again.
  form_->SetCaptionNote(kReplayCaptionNote);
}

void TReplayWatch::FrameInput(TFrameInput& input) { session_.FrameInput(input); }

bool TReplayWatch::GameEnded(const TGameTally& tally) {
  form_->SetCaptionNote(kReplayEndedCaptionNote);
  return session_.GameEnded(tally);
}
