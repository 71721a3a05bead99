#include <vantir/platform/base/CodePage.h>

#include <algorithm>
#include <vector>

#include <vantir/platform/base/Cp932Table.h>

namespace {

// Conversions go through one table on every build (some C libraries' converters lack
// this code page or map some of its characters differently).
long Decode(unsigned code) {
  const TCp932Run* end = kCp932Runs + kCp932RunCount;
  const TCp932Run* run = std::upper_bound(kCp932Runs, end, code, [](unsigned c, const TCp932Run& r) { return c < r.first; });
  if (run == kCp932Runs) return -1;
  --run;
  return code - run->first < run->count ? long{kCp932Characters[run->start + (code - run->first)]} : -1;
}

// The encoding table, characters to codes, made from the decoding one when first asked.
std::vector<TCp932Pair> MakeEncoding() {
  std::vector<TCp932Pair> table;
  table.reserve(kCp932CharacterCount + kCp932EncodedApartCount);
  for (const TCp932Run* run = kCp932Runs; run != kCp932Runs + kCp932RunCount; ++run)
    for (unsigned i = 0; i < run->count; ++i)
      table.push_back({kCp932Characters[run->start + i], static_cast<uint16_t>(run->first + i)});
  table.insert(table.end(), kCp932EncodedApart, kCp932EncodedApart + kCp932EncodedApartCount);
  // Of the entries for one character, the last stands: the highest code, or the one
  // listed apart.
  std::stable_sort(table.begin(), table.end(), [](const TCp932Pair& a, const TCp932Pair& b) { return a.from < b.from; });
  std::vector<TCp932Pair> encoding;
  encoding.reserve(table.size());
  for (size_t i = 0; i < table.size(); ++i)
    if (i + 1 == table.size() || table[i + 1].from != table[i].from) encoding.push_back(table[i]);
  return encoding;
}

long Encode(unsigned cp) {
  static const std::vector<TCp932Pair> encoding = MakeEncoding();
  const auto it = std::lower_bound(encoding.begin(), encoding.end(), cp,
                                   [](const TCp932Pair& p, unsigned v) { return p.from < v; });
  return it != encoding.end() && it->from == cp ? long{it->to} : -1;
}

void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The code point of a well-formed UTF-8 sequence at the start of s (no overlong
// forms, no surrogates, at most U+10FFFF), with its length; -1 when it is not one.
long DecodeUtf8(std::string_view s, size_t& length) {
  const auto b = static_cast<unsigned char>(s[0]);
  length = 1;
  if (b < 0x80) return b;
  size_t n;
  unsigned long cp;
  if ((b >> 5) == 0x6) n = 2, cp = b & 0x1F;
  else if ((b >> 4) == 0xE) n = 3, cp = b & 0x0F;
  else if ((b >> 3) == 0x1E) n = 4, cp = b & 0x07;
  else return -1;
  if (s.size() < n) return -1;
  for (size_t i = 1; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (c & 0x3F);
  }
  static const unsigned long least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  length = n;
  return static_cast<long>(cp);
}

size_t Utf8UnitLength(std::string_view s) {
  const auto b = static_cast<unsigned char>(s[0]);
  size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  // A malformed sequence only swallows its lead byte and valid continuation bytes.
  size_t i = 1;
  while (i < n && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

size_t Cp932UnitLength(std::string_view s) {
  const auto b = static_cast<unsigned char>(s[0]);
  if (IsCp932LeadByte(b) && s.size() >= 2) {
    const auto t = static_cast<unsigned char>(s[1]);
    if (t >= 0x40 && t != 0x7F && t <= 0xFC) return 2;
  }
  return 1;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    size_t length = 1;
    const long cp = DecodeUtf8(utf8.substr(i), length);
    const long code = cp < 0 || cp > 0xFFFF ? -1 : Encode(static_cast<unsigned>(cp));
    if (code < 0) {
      out += '?';
      i += cp < 0 ? Utf8UnitLength(utf8.substr(i)) : length;
      continue;
    }
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
    i += length;
  }
  return out;
}

std::string Cp932ToUtf8(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  size_t i = 0;
  while (i < sjis.size()) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    long cp = -1;
    size_t length = 1;
    if (IsCp932LeadByte(b) && i + 1 < sjis.size()) {
      cp = Decode((unsigned{b} << 8) | static_cast<unsigned char>(sjis[i + 1]));
      length = 2;
    }
    if (cp < 0 && !IsCp932LeadByte(b)) {
      cp = Decode(b);
      length = 1;
    }
    if (cp < 0) {
      out += "\xEF\xBF\xBD";
      i += Cp932UnitLength(sjis.substr(i));
      continue;
    }
    AppendUtf8(out, static_cast<unsigned>(cp));
    i += length;
  }
  return out;
}

size_t Cp932WholeCharPrefix(std::string_view sjis, size_t maxBytes) {
  size_t i = 0;
  while (i < sjis.size()) {
    const size_t n = IsCp932LeadByte(static_cast<uint8_t>(sjis[i])) ? 2 : 1;
    if (i + n > maxBytes || i + n > sjis.size()) break;
    i += n;
  }
  return i;
}

void CharLowerBuffA(std::string& sjis) {
  for (size_t i = 0; i < sjis.size(); ++i) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (IsCp932LeadByte(b)) {
      ++i;  // the trail byte is not a letter of its own
    } else if (b >= 'A' && b <= 'Z') {
      sjis[i] = static_cast<char>(b + ('a' - 'A'));
    }
  }
}
