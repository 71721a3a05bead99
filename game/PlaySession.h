#pragma once
// The hook behind headless play, recordings and replays: it feeds each frame from a
// key script or a replay (or leaves the live input), records the frames, counts
// them, and keeps headless and replayed results out of the player's ranking.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/KeyScript.h"
#include "game/PlayHook.h"
#include "game/PlayOptions.h"
#include "game/Ranking.h"
#include "game/Replay.h"

class TPlaySession : public TPlayHook {
 public:
  // Reads the key script or the replay the options name and checks that the
  // recording and the ranking can be saved where they are to go; their errors
  // (EKeyScriptError, EReplayError, ESaveTargetError) come out of here, before
  // anything is played.
  explicit TPlaySession(const TPlayOptions& options);

  void GameStarted(uint32_t& seed) override;
  void FrameInput(TFrameInput& input) override;
  bool GameEnded(const TGameTally& tally) override;

  // Headless results are entered here under the options' name, and saved when a
  // ranking file was given. Without a table they are not entered at all.
  TRankingTable* Ranking = nullptr;
  double Today = 0;

  // A game has started and FinishGame has not yet closed it.
  bool GameOpen() const { return open_; }
  bool GameOverSeen() const { return endFrame_ != 0; }
  uint32_t FramesInGame() const { return frame_; }
  // Every recorded frame of the replay has been played.
  bool ReplayFinished() const;
  uint32_t GameSeed() const { return seed_; }
  bool Replaying() const { return replay_.has_value(); }

  // Closes the running game with its state after its last frame and writes the
  // recording. A recording that cannot be written leaves a SaveFailure.
  TPlayResult FinishGame(const TGameTally& tally);
  // Closes a game the program leaves in the middle and writes its recording, unless
  // an earlier game of this run is recorded already: a finished game is worth more
  // than a stopped one, and a stopped one more than nothing.
  void FinishUnwrittenGame(const TGameTally& tally);
  // What the last game could not save (its recording, the ranking it was entered
  // into), a line for each naming the file; empty when everything was saved.
  // Taking them clears them.
  std::vector<std::string> TakeSaveFailures();
  // What the player should know though nothing failed (a ranking saved without its
  // folder's lock, told once a run); taking them clears them.
  std::vector<std::string> TakeNotes();
  // Where what the player should know at once goes (another copy holds the ranking
  // long, and the result waits for it).
  std::function<void(const std::string&)> Tell;
  // Empty when the replayed game reached the recorded result; otherwise what
  // differs.
  std::string ReplayDifference(const TPlayResult& result) const;

 private:
  TPlayOptions options_;
  std::optional<TKeyScript> keys_;
  std::optional<TReplay> replay_;
  std::unique_ptr<TReplayCursor> cursor_;
  TReplay recording_;
  bool recordingWritten_ = false;  // in this run, for any game
  bool open_ = false;
  uint32_t seed_ = 0;
  uint32_t frame_ = 0;
  uint32_t endFrame_ = 0;
  std::vector<std::string> saveFailures_;
  std::vector<std::string> notes_;
  bool unlockedTold_ = false;
};

// The result as the headless program prints it: one JSON object on one line.
std::string ResultJson(uint32_t seed, const TPlayResult& result);
