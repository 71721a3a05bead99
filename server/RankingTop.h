#pragma once
// The top of the ranking, kept in memory: most reads are of its first pages (the
// ranking page, the games' windows), and answering them from memory spares the
// database a sorted scan each time. Each read asks the database only for the
// ranking's version, so an entry accepted by any worker on any machine is seen at
// the next read.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "server/RankingStore.h"

class TRankingTop {
 public:
  // Keeps the best `kept` entries; pages reaching further are read from the database.
  TRankingTop(TRankingStore& store, int64_t kept);

  // Accepted entries, best first, as TRankingStore::Ranking gives them.
  std::vector<TStoredResult> Page(int64_t offset, int64_t count);

 private:
  struct TKept {
    int64_t Version = 0;
    std::vector<TStoredResult> Entries;
  };
  std::shared_ptr<const TKept> Current(int64_t version);

  TRankingStore& store_;
  const int64_t kept_;
  std::mutex mutex_;      // guards kept_top_, a moment at a time
  std::mutex reloading_;  // one reader reads the top again; the others wait for it
  std::shared_ptr<const TKept> kept_top_;
};
