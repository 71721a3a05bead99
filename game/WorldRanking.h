#pragma once
// What the game sees of the world ranking: a place to send a placing result with its
// recording, and the world's top entries as last fetched. The network behind it is
// in game/world/; the window only calls these, and none of them waits.
#include <cstdint>
#include <string>
#include <vector>

// A result for the world ranking: the name as the local ranking keeps it (in UTF-8)
// and the game's recording (EncodeReplay).
struct TWorldResult {
  std::string Name;
  std::string Recording;
};

struct TWorldEntry {
  int64_t Place = 0;
  std::string Name;
  int32_t Score = 0;
  int32_t Blocks = 0;
  int32_t MaxChain = 0;
};

// The world's top entries as the window shows them.
struct TWorldTop {
  enum class TState { NotAsked, Fetching, Fetched, Failed };
  TState State = TState::NotAsked;
  std::vector<TWorldEntry> Entries;
  std::string Failure;  // in plain words, when Failed
  uint64_t Generation = 0;  // grows with every change, so a window sees one
};

class TWorldRanking {
 public:
  virtual ~TWorldRanking() = default;
  // Whether the player chose to take part (設定 → the world ranking item).
  virtual bool On() const = 0;
  // Turned on, results kept from earlier are sent.
  virtual void SetOn(bool on) = 0;
  // When on: kept beside the ranking and sent; kept until the service took it.
  // When off: nothing.
  virtual void Send(TWorldResult result) = 0;
  // Starts fetching the top entries (when on); Top says when they came.
  virtual void FetchTop() = 0;
  virtual TWorldTop Top() const = 0;
};
