#include "game/PlaySession.h"

TPlaySession::TPlaySession(const TPlayOptions& options) : options_(options) {
  if (!options.KeysFile.empty()) keys_ = ReadKeyScript(options.KeysFile);
  if (!options.ReplayFile.empty()) replay_ = ReadReplay(options.ReplayFile);
}

void TPlaySession::GameStarted(uint32_t& seed) {
  if (replay_) {
    seed = replay_->Seed;
    cursor_ = std::make_unique<TReplayCursor>(*replay_);
  }
  seed_ = seed;
  open_ = true;
  frame_ = 0;
  endFrame_ = 0;
  recording_ = TReplay{};
  recording_.Seed = seed;
}

void TPlaySession::FrameInput(TFrameInput& input) {
  ++frame_;
  if (keys_) input.States = keys_->StatesAt(frame_);
  // Past the end of a replay the frame would read the live input; the runner closes
  // the game before that.
  if (cursor_) cursor_->Next(input);
  if (!options_.RecordFile.empty()) recording_.AddFrame(input);
}

bool TPlaySession::GameEnded(const TGameTally& tally) {
  if (endFrame_ == 0) endFrame_ = frame_;
  if (replay_) return false;
  if (!options_.Headless) return true;
  if (Ranking) {
    const std::string name = options_.Name;
    const TAskName answer = [&name](const std::string&, const std::string&, const std::string&) {
      return name;
    };
    // Other programs may share the file: the result goes into what it holds now.
    if (options_.RankingFile.empty())
      EnterResult(*Ranking, tally.Score, tally.BlocksBroken, tally.MaxChain, Today, answer);
    else
      EnterResultIntoFile(*Ranking, tally.Score, tally.BlocksBroken, tally.MaxChain, Today, answer,
                          options_.RankingFile);
  }
  return false;
}

bool TPlaySession::ReplayFinished() const {
  return cursor_ && cursor_->FramesDone() >= replay_->FrameCount();
}

TPlayResult TPlaySession::FinishGame(const TGameTally& tally) {
  open_ = false;
  const TPlayResult result{tally.Score, tally.BlocksBroken, tally.MaxSpeed, tally.MaxChain, frame_, endFrame_};
  if (!options_.RecordFile.empty()) {
    recording_.Result = result;
    recordingWritten_ = true;
    WriteReplay(options_.RecordFile, recording_);
  }
  return result;
}

void TPlaySession::FinishUnwrittenGame(const TGameTally& tally) {
  if (open_ && !recordingWritten_) FinishGame(tally);
}

std::string TPlaySession::ReplayDifference(const TPlayResult& result) const {
  if (!replay_ || result == replay_->Result) return {};
  return "replayed " + ResultJson(seed_, result) + ", recorded " + ResultJson(replay_->Seed, replay_->Result);
}

std::string ResultJson(uint32_t seed, const TPlayResult& r) {
  return Format(
      "{\"seed\":%u,\"score\":%d,\"blocksBroken\":%d,\"maxSpeed\":%d,\"maxChain\":%d,"
      "\"framesPlayed\":%u,\"endFrame\":%s}",
      seed, r.Score, r.BlocksBroken, r.MaxSpeed, r.MaxChain, r.FramesPlayed,
      r.EndFrame ? std::to_string(r.EndFrame) : std::string("null"));
}
