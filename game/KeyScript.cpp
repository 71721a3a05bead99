/*
 * Turns the text of a key script into a list of changes, each a frame and a bit set of held
 * states, and plays them back frame by frame. ReadKeyScript reads the file under a size limit and
 * hands it to ParseKeyScript, which splits each line into words with Words, checks the first word
 * with FrameNumber and maps the rest to bits with StateByName. Any bad line throws
 * EKeyScriptError, prefixed with the name and the line number. StatesAt then walks the parsed
 * changes and keeps its place between calls.
 */
#include "game/KeyScript.h"

#include <vantir/framework/Strings.h>
#include "game/LimitedFile.h"
#include "game/ShownValue.h"

namespace {

[[noreturn]] void Fail(const std::string& name, size_t line, const std::string& what) {
  throw EKeyScriptError(ShownValue(name) + ":" + std::to_string(line) + ": " + what);
}

// Only ASCII letters are folded, and other bytes stay as they are, so a state name in full-width
// letters is not recognised.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// -1 when the word names no state.
int StateByName(const std::string& word) {
  // The directions take bits 0 to 3 and the buttons follow them, so "button1" gives 3+1 = 4 and
  // "button32" gives 35.
  static const char* const kDirections[] = {"up", "down", "left", "right"};
  const std::string w = Lower(word);
  for (int i = 0; i < 4; ++i)
    if (w == kDirections[i]) return i;
  // A length of 7 or 8 allows one or two digits, and w[6] != '0' refuses "button0" and "button07".
  if (w.size() > 6 && w.size() <= 8 && w.compare(0, 6, "button") == 0) {
    int n = 0;
    for (size_t i = 6; i < w.size(); ++i) {
      if (w[i] < '0' || w[i] > '9') return -1;
      n = n * 10 + (w[i] - '0');
    }
    if (w[6] != '0' && n >= 1 && n <= 32) return 3 + n;
  }
  return -1;
}

// Words on a line, blanks and tabs between them, the comment dropped.
std::vector<std::string> Words(std::string line) {
  if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  constexpr const char* kBlanks = " \t\v\f\r\n";
  std::vector<std::string> words;
  size_t start = line.find_first_not_of(kBlanks);
  while (start != std::string::npos) {
    const size_t end = line.find_first_of(kBlanks, start);
    words.push_back(line.substr(start, end - start));
    start = line.find_first_not_of(kBlanks, end);
  }
  return words;
}

uint32_t FrameNumber(const std::string& name, size_t line, const std::string& word) {
  if (word.find_first_not_of("0123456789") != std::string::npos)
    Fail(name, line, "a line starts with a frame number, not '" + ShownValue(word) + "'");
  // The value is built in 64 bits and checked after each digit, so "4294967296" fails on its last
  // digit instead of wrapping round.
  uint64_t n = 0;
  for (char c : word) {
    n = n * 10 + static_cast<uint64_t>(c - '0');
    if (n > UINT32_MAX) Fail(name, line, "frame " + word + " is too large");
  }
  if (n == 0) Fail(name, line, "frames count from 1");
  return static_cast<uint32_t>(n);
}

}  // namespace

uint64_t TKeyScript::StatesAt(uint32_t frame) {
  // Asking for an earlier frame restarts the walk from the first change.
  if (frame < asked_) {
    next_ = 0;
    held_ = 0;
  }
  asked_ = frame;
  while (next_ < Changes.size() && Changes[next_].Frame <= frame) held_ = Changes[next_++].States;
  return held_;
}

TKeyScript ParseKeyScript(const std::string& text, const std::string& name) {
  TKeyScript script;
  size_t lineNumber = 0;
  for (std::string line : SplitLines(text)) {
    ++lineNumber;
    // The UTF-8 byte order mark is dropped, and only at the start of the first line.
    if (lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    TKeyScriptChange change;
    change.Frame = FrameNumber(name, lineNumber, words[0]);
    // Frames must rise strictly, so a repeated frame fails here.
    if (!script.Changes.empty() && change.Frame <= script.Changes.back().Frame)
      Fail(name, lineNumber,
           Format("frame %u does not come after frame %u", change.Frame, script.Changes.back().Frame));
    for (size_t i = 1; i < words.size(); ++i) {
      // "-" is accepted only as the only state on its line; a bare frame number also yields no
      // states.
      if (words[i] == "-") {
        if (words.size() == 2) break;
        Fail(name, lineNumber, "'-' stands for no states and cannot be given with others");
      }
      const int state = StateByName(words[i]);
      if (state < 0)
        Fail(name, lineNumber,
             "unknown input state '" + ShownValue(words[i]) + "' (up, down, left, right, button1 to button32, or -)");
      // Naming the same state twice just sets the same bit again.
      change.States |= uint64_t{1} << state;
    }
    script.Changes.push_back(change);
  }
  return script;
}

TKeyScript ReadKeyScript(const std::string& fileName) {
  std::string text, error;
  // 16 << 20 bytes is the 16 MiB limit.
  if (!ReadLimitedFile(fileName, 16 << 20, text, error))
    throw EKeyScriptError(ShownValue(fileName) + ": cannot read the key script (" + error + ")");
  return ParseKeyScript(text, fileName);
}
