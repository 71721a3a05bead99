// The key script from any text: a script is refused with its name and line in the
// message, or read into changes whose frames rise; the states a game reads frame by
// frame match the changes, and the script written out again reads back the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/KeyScript.h"
#include "game/Replay.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

const char* const kStateNames[] = {"up", "down", "left", "right"};

std::string Written(const TKeyScript& script) {
  std::string text;
  for (const TKeyScriptChange& change : script.Changes) {
    text += std::to_string(change.Frame);
    if (change.States == 0) text += " -";
    for (int s = 0; s < kInputStateCount; ++s) {
      if (!(change.States >> s & 1)) continue;
      text += ' ';
      text += s < 4 ? std::string(kStateNames[s]) : "button" + std::to_string(s - 3);
    }
    text += '\n';
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TKeyScript script;
  try {
    script = ParseKeyScript(text, "keys.txt");
  } catch (const EKeyScriptError& e) {
    Check(e.Message.rfind("keys.txt:", 0) == 0);
    // Junk in the file reaches the terminal only as \xNN.
    Check(std::none_of(e.Message.begin(), e.Message.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }));
    return 0;
  }
  for (size_t i = 0; i < script.Changes.size(); ++i) {
    Check(script.Changes[i].Frame >= 1);
    Check((script.Changes[i].States & ~kInputStateMask) == 0);
    if (i > 0) Check(script.Changes[i].Frame > script.Changes[i - 1].Frame);
  }
  // Each change's frame and the one before it, in rising order, then once more from
  // the start.
  for (int pass = 0; pass < 2; ++pass) {
    uint64_t held = 0;
    for (const TKeyScriptChange& change : script.Changes) {
      if (change.Frame > 1) Check(script.StatesAt(change.Frame - 1) == held);
      held = change.States;
      Check(script.StatesAt(change.Frame) == held);
    }
  }
  TKeyScript again = ParseKeyScript(Written(script), "again");
  Check(again.Changes == script.Changes);
  return 0;
}
