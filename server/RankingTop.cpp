#include "server/RankingTop.h"

#include <algorithm>

TRankingTop::TRankingTop(TRankingStore& store, int64_t kept) : store_(store), kept_(kept) {}

std::vector<TStoredResult> TRankingTop::Page(int64_t offset, int64_t count) {
  if (offset > kept_ || count > kept_ - offset) return store_.Ranking(offset, count);
  // The version is read before the entries: entries newer than their version are read
  // again at the next read, never the other way round.
  const std::shared_ptr<const TKept> top = Current(store_.RankingVersion());
  const auto size = static_cast<int64_t>(top->Entries.size());
  const auto first = top->Entries.begin() + std::min(offset, size);
  return {first, top->Entries.begin() + std::min(offset + count, size)};
}

std::shared_ptr<const TRankingTop::TKept> TRankingTop::Current(int64_t version) {
  const auto current = [&]() -> std::shared_ptr<const TKept> {
    std::lock_guard lock(mutex_);
    if (kept_top_ && kept_top_->Version >= version) return kept_top_;
    return nullptr;
  };
  if (auto top = current()) return top;
  std::lock_guard reload(reloading_);
  if (auto top = current()) return top;
  auto fresh = std::make_shared<TKept>();
  fresh->Version = version;
  fresh->Entries = store_.Ranking(0, kept_);
  std::lock_guard lock(mutex_);
  kept_top_ = fresh;
  return fresh;
}
