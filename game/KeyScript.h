#pragma once
// A key script: the input states held in each frame of a game, written by hand for
// headless play. The text form, one change per line:
//
//   # comments run from '#' to the end of the line
//   1    left            from frame 1 on, left is held
//   40   right button1   from frame 40, right and the first button
//   90   -               from frame 90, nothing ("-" or no states at all)
//
// Frames count from 1 (the first frame of the game) and rise from line to line.
// States are up, down, left, right and button1 to button32, in any letter case.
// Before the first line's frame nothing is held; the last line holds to the end.
#include <cstdint>
#include <string>
#include <vector>

#include <vantir/framework/SysUtils.h>

// A key script that cannot be read; the message names the file and the line.
VANTIR_EXCEPTION(EKeyScriptError, Exception);

struct TKeyScriptChange {
  uint32_t Frame = 1;
  uint64_t States = 0;  // bit n for input state n
  bool operator==(const TKeyScriptChange&) const = default;
};

class TKeyScript {
 public:
  std::vector<TKeyScriptChange> Changes;  // frames rising

  // The states held in a frame (1 on). A game asks for its frames in rising order,
  // which walks the changes once; an earlier frame starts the walk again.
  uint64_t StatesAt(uint32_t frame);

 private:
  size_t next_ = 0;
  uint32_t asked_ = 0;
  uint64_t held_ = 0;
};

// `name` goes in front of every error ("keys.txt:3: ...").
TKeyScript ParseKeyScript(const std::string& text, const std::string& name);
TKeyScript ReadKeyScript(const std::string& fileName);
