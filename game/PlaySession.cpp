/*
 * Acts as the play hook for headless play, recordings and replays. GameStarted resets the per-game
 * state, FrameInput replaces and records each frame's input, GameEnded enters headless results
 * into the ranking, and FinishGame writes the recording. Save failures and notes are collected for
 * the caller to take afterwards.
 */
#include "game/PlaySession.h"

#include <utility>

#include "game/SaveTarget.h"
#include "game/ShownValue.h"

namespace {

const char* const kRecordingSaved = "the recording";
const char* const kRankingSaved = "the ranking";

}  // namespace

// The key script and replay are read and the save targets checked here, before any game starts.
TPlaySession::TPlaySession(const TPlayOptions& options) : options_(options) {
  if (!options.KeysFile.empty()) keys_ = ReadKeyScript(options.KeysFile);
  if (!options.ReplayFile.empty()) replay_ = ReadReplay(options.ReplayFile);
  if (!options.RecordFile.empty()) CheckSaveTarget(kRecordingSaved, options.RecordFile);
  if (!options.RankingFile.empty()) CheckSaveTarget(kRankingSaved, options.RankingFile);
}

void TPlaySession::GameStarted(uint32_t& seed) {
  if (replay_) {
    // A replay brings its own seed, and a fresh cursor each game plays it again from its first
    // frame.
    seed = replay_->Seed;
    cursor_ = std::make_unique<TReplayCursor>(*replay_);
  }
  seed_ = seed;
  open_ = true;
  frame_ = 0;
  // 0 means the game has not reached its end yet; GameEnded sets it.
  endFrame_ = 0;
  recording_ = TReplay{};
  recording_.Seed = seed;
}

void TPlaySession::FrameInput(TFrameInput& input) {
  // Counts from 1 on a game's first frame; that is the index the key script is asked for.
  ++frame_;
  if (keys_) input.States = keys_->StatesAt(frame_);
  // Past the end of a replay the frame would read the live input; the runner closes
  // the game before that.
  if (cursor_) cursor_->Next(input);
  // Recorded after the key script and replay have replaced it, so the recording holds the input
  // actually played.
  if (!options_.RecordFile.empty()) recording_.AddFrame(input);
}

bool TPlaySession::GameEnded(const TGameTally& tally) {
  // Only the first call sets the end frame.
  if (endFrame_ == 0) endFrame_ = frame_;
  if (replay_) return false;
  // A windowed game's result is entered by the window itself; headless play enters it here and
  // returns false.
  if (!options_.Headless) return true;
  if (Ranking) {
    const std::string name = options_.Name;
    // The name option answers every prompt, so no dialog is shown.
    const TAskName answer = [&name](const std::string&, const std::string&, const std::string&) {
      return name;
    };
    if (options_.RankingFile.empty()) {
      EnterResult(*Ranking, tally.Score, tally.BlocksBroken, tally.MaxChain, Today, answer);
    } else {
      // Other programs may share the file: the result goes into what it holds now.
      try {
        bool unlocked = false;
        EnterResultIntoFile(*Ranking, tally.Score, tally.BlocksBroken, tally.MaxChain, Today, answer,
                            options_.RankingFile, &unlocked, [this] {
                              if (Tell) Tell(Format(kRankingWaitingLine, ShownValue(options_.RankingFile)));
                            });
        // A failed save says more than a missing lock.
        if (unlocked && !unlockedTold_) {
          unlockedTold_ = true;
          notes_.push_back(Format(kRankingUnlockedLine, ShownValue(options_.RankingFile)));
        }
      } catch (const EInOutError& e) {
        saveFailures_.push_back(SaveFailure(kRankingSaved, options_.RankingFile, e));
      }
    }
  }
  return false;
}

bool TPlaySession::ReplayFinished() const {
  return cursor_ && cursor_->Finished();
}

TPlayResult TPlaySession::FinishGame(const TGameTally& tally) {
  open_ = false;
  const TPlayResult result{tally.Score, tally.BlocksBroken, tally.MaxSpeed, tally.MaxChain, frame_, endFrame_};
  if (!options_.RecordFile.empty()) {
    recording_.Result = result;
    // Once set, FinishUnwrittenGame leaves the recording alone, even when the write below failed.
    recordingWritten_ = true;
    try {
      WriteReplay(options_.RecordFile, recording_);
    } catch (const EInOutError& e) {
      saveFailures_.push_back(SaveFailure(kRecordingSaved, options_.RecordFile, e));
    }
  }
  return result;
}

// std::exchange leaves the list empty, so each failure is handed out once.
std::vector<std::string> TPlaySession::TakeSaveFailures() { return std::exchange(saveFailures_, {}); }

std::vector<std::string> TPlaySession::TakeNotes() { return std::exchange(notes_, {}); }

void TPlaySession::FinishUnwrittenGame(const TGameTally& tally) {
  if (open_ && !recordingWritten_) FinishGame(tally);
}

std::string TPlaySession::ReplayDifference(const TPlayResult& result) const {
  // Empty when nothing was replayed or the results match.
  if (!replay_ || result == replay_->Result) return {};
  return "replayed " + ResultJson(seed_, result) + ", recorded " + ResultJson(replay_->Seed, replay_->Result);
}

// An end frame of 0, as in a game closed by its frame limit, is written as null.
std::string ResultJson(uint32_t seed, const TPlayResult& r) {
  return Format(
      "{\"seed\":%u,\"score\":%d,\"blocksBroken\":%d,\"maxSpeed\":%d,\"maxChain\":%d,"
      "\"framesPlayed\":%u,\"endFrame\":%s}",
      seed, r.Score, r.BlocksBroken, r.MaxSpeed, r.MaxChain, r.FramesPlayed,
      r.EndFrame ? std::to_string(r.EndFrame) : std::string("null"));
}
