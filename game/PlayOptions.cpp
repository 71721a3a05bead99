/*
 * Splits the play options out of the command line and then checks how they combine.
 * TakePlayOptions walks the arguments once, consuming each known option with its value and passing
 * everything else on in order. CheckPlayOptions runs once the program's own options are parsed,
 * since it needs their --autoplay. Both keep only the first error found, in Error.
 */
#include "game/PlayOptions.h"

#include <algorithm>
#include <cstddef>

#include "game/Ranking.h"
#include "game/ShownValue.h"

namespace {

// Accepts only plain decimal digits: "007" becomes "7", and "000" becomes "0" because at least one
// digit is kept. Eleven or more digits cannot fit, so stoull never overflows, and "4294967296"
// fails the bound check. `value` is written only on success.
bool ParseCount(const std::string& text, uint32_t& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // Leading zeros do not make a number larger.
  const std::string digits = text.substr(std::min(text.find_first_not_of('0'), text.size() - 1));
  if (digits.size() > 10) return false;
  const unsigned long long n = std::stoull(digits);
  if (n > UINT32_MAX) return false;
  value = static_cast<uint32_t>(n);
  return true;
}

// A name as the ranking takes it from the command line: control characters (a line
// break in the middle, say) become spaces, and a name of nothing but blanks is the
// prompt's default, as a player who types none gets.
std::string RankingNameOption(const std::string& text) {
  std::string name;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A C1 control is two UTF-8 bytes, 0xC2 then 0x80 to 0x9F; both are consumed and one space is
    // written, just as "a\nb" becomes "a b".
    const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c1) ++i;  // U+0080 to U+009F, the other control characters
    name += c < 0x20 || c == 0x7F || c1 ? ' ' : text[i];
  }
  return name.find_first_not_of(' ') == std::string::npos ? kRankingDefaultName : name;
}

}  // namespace

TPlayOptions TakePlayOptions(std::vector<std::string>& args) {
  TPlayOptions o;
  std::vector<std::string> rest;
  // Only the first problem is kept, so the message names the earliest bad argument.
  auto fail = [&](const std::string& why) {
    if (o.Error.empty()) o.Error = why;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--headless") {
      o.Headless = true;
      continue;
    }
    static const char* const kWithValue[] = {"--seed", "--frames", "--games", "--keys",
                                             "--name", "--ranking", "--record", "--replay"};
    bool known = false;
    for (const char* option : kWithValue) known = known || a == option;
    if (!known) {
      rest.push_back(a);
      continue;
    }
    // A value-taking option at the very end has nothing to consume; the loop goes on without
    // skipping.
    if (i + 1 >= args.size()) {
      fail(a + " needs a value");
      continue;
    }
    const std::string& v = args[++i];
    uint32_t n = 0;
    if (a == "--seed") {
      if (ParseCount(v, n))
        o.Seed = n;
      else
        fail("--seed needs a number from 0 to 4294967295, not '" + ShownValue(v) + "'");
    } else if (a == "--frames" || a == "--games") {
      if (!ParseCount(v, n) || (a == "--frames" && n == 0))
        fail(a + " needs a number from " + (a == "--frames" ? "1" : "0") + " to 4294967295, not '" + ShownValue(v) + "'");
      (a == "--frames" ? o.Frames : o.Games) = n;
    } else if (a == "--name") {
      // Handled before the empty check, so an empty name becomes the default rather than an error.
      o.Name = RankingNameOption(v);
      o.NameGiven = true;
    } else if (v.empty()) {
      fail(a + " needs a non-empty value");
    } else if (a == "--keys") {
      o.KeysFile = v;
    } else if (a == "--ranking") {
      o.RankingFile = v;
    } else if (a == "--record") {
      o.RecordFile = v;
    } else {
      o.ReplayFile = v;
    }
  }
  // The caller is left with only the arguments not recognised here, in their original order.
  args = rest;
  return o;
}

void CheckPlayOptions(TPlayOptions& o, bool autoPlay) {
  if (!o.Error.empty()) return;
  if (!o.Headless) {
    const bool headlessOnly = o.Frames || o.Games != 1 || !o.KeysFile.empty() || o.NameGiven ||
                              !o.RankingFile.empty();
    if (headlessOnly) {
      o.Error = "--frames, --games, --keys, --name and --ranking need --headless";
      return;
    }
  }
  if (!o.KeysFile.empty() && autoPlay) {
    o.Error = "--keys and --autoplay both give the input; choose one";
    return;
  }
  if (!o.ReplayFile.empty()) {
    // Seed is an optional, so an explicit --seed 0 conflicts with --replay too.
    if (o.Seed || !o.KeysFile.empty() || autoPlay || !o.RecordFile.empty() || o.NameGiven ||
        !o.RankingFile.empty() || o.Games != 1)
      o.Error =
          "--replay brings its own seed and input and enters no ranking; it cannot be combined "
          "with --seed, --keys, --autoplay, --record, --name, --ranking or --games";
    return;
  }
  if (!o.RecordFile.empty() && o.Games != 1) o.Error = "--record keeps one game; it needs --games 1";
}
