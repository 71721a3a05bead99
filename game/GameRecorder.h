#pragma once
// Keeps the recording of every game played in the window, for the world ranking,
// which takes a result only with the recording that reaches it. It stands in front
// of another hook (a recording or key script session) and passes everything on, so
// the game plays exactly as it would without it.
#include <cstdint>
#include <optional>
#include <string>

#include "game/PlayHook.h"
#include "game/Replay.h"

class TGameRecorder : public TPlayHook {
 public:
  explicit TGameRecorder(TPlayHook* inner = nullptr) : inner_(inner) {}

  void GameStarted(uint32_t& seed) override;
  void FrameInput(TFrameInput& input) override;
  bool GameEnded(const TGameTally& tally) override;

  // The last game that ended, as a recording's bytes; none before one has ended or
  // while a newer one runs.
  std::optional<std::string> LastGame() const;
  TPlayHook* Inner() const { return inner_; }

 private:
  TPlayHook* inner_;
  TReplay game_;
  uint32_t frames_ = 0;
  bool ended_ = false;
};
