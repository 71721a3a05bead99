#pragma once
// The command-line options of headless play, recording and replays. They are taken
// out of the arguments before the program reads its own, so both parsers stay small.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TPlayOptions {
  bool Headless = false;             // --headless: no window, on a virtual clock
  std::optional<uint32_t> Seed;      // --seed N: in place of the clock's seed
  uint32_t Frames = 0;               // --frames N: stop a game after N frames; 0 = no limit
  uint32_t Games = 1;                // --games N: games in a row; 0 = until stopped
  std::string KeysFile;              // --keys FILE
  // --name NAME: the ranking's name for headless results; control characters become
  // spaces, and a blank name is the default
  std::string Name = "匿名";
  bool NameGiven = false;
  std::string RankingFile;           // --ranking FILE: the only ranking headless play writes
  std::string RecordFile;            // --record FILE
  std::string ReplayFile;            // --replay FILE
  bool Draw = true;                  // false: headless frames are played, not drawn
  std::string Error;                 // why the options cannot be used; empty when they can
};

// Takes the play options (and their values) out of `args`, leaving the others.
// `autoPlay` is the program's own --autoplay, needed to check combinations.
TPlayOptions TakePlayOptions(std::vector<std::string>& args);
// Checks the combinations once every option is known.
void CheckPlayOptions(TPlayOptions& options, bool autoPlay);

