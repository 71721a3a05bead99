#pragma once
// Puts a play session on the main window: the window calls it as a game starts,
// plays and ends, and after every frame the runner closes a game that is over, has
// reached its frame limit or has played all of its replay.
#include <cstdint>
#include <functional>

#include "game/PlaySession.h"

class TMainForm;

// Why a game was closed.
enum class TGameClose { GameOver, FrameLimit, ReplayEnd };

// `frameLimit` 0 means none. `onClosed` runs after the frame that closed a game,
// outside it, so it may start the next game or end the program. The session must
// outlive the window's frames.
void AttachPlaySession(TMainForm* form, TPlaySession& session, uint32_t frameLimit,
                       std::function<void(const TPlayResult&, TGameClose)> onClosed);

// Watching a replay in the window: the caption says that it is a replay, and when it
// has ended; a game over shows its Game Over screen, and a replay that has shown all
// its frames before its game ended stays on its last frame. F1 watches it again.
// `onEnded`, when given, hears each watched game's result as it ends.
class TReplayWatch : public TPlayHook {
 public:
  TReplayWatch(TMainForm* form, TPlaySession& session,
               std::function<void(const TPlayResult&, TGameClose)> onEnded = {});
  void GameStarted(uint32_t& seed) override;
  void FrameInput(TFrameInput& input) override;
  bool GameEnded(const TGameTally& tally) override;

 private:
  TMainForm* form_;
  TPlaySession& session_;
};

constexpr const char* kReplayCaptionNote = " [リプレイ]";
constexpr const char* kReplayEndedCaptionNote = " [リプレイ終了]";
