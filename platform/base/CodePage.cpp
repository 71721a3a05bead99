#include "platform/base/CodePage.h"

#include <iconv.h>

#include <cerrno>

namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts, replacing each unconvertible or invalid input unit with the
  // replacement. unitLength tells how many input bytes to skip for one bad unit.
  template <typename SkipFn>
  std::string Run(std::string_view input, std::string_view replacement, SkipFn badUnitLength) {
    std::string out;
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      // No converter on this machine: keep plain ASCII, replace the rest.
      for (unsigned char c : input) out += c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string(replacement);
      return out;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
      char* o = buffer;
      size_t oLeft = sizeof buffer;
      size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
      out.append(buffer, static_cast<size_t>(o - buffer));
      if (r != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ (invalid or unconvertible) or EINVAL (incomplete at the end).
      size_t skip = std::min(inLeft, badUnitLength(std::string_view(in, inLeft)));
      if (skip == 0) skip = 1;
      in += skip;
      inLeft -= skip;
      out += replacement;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state.
    char* o = buffer;
    size_t oLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &o, &oLeft);
    out.append(buffer, static_cast<size_t>(o - buffer));
    return out;
  }

 private:
  iconv_t cd_;
};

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
  thread_local Converter converter("CP932", "UTF-8");
  return converter.Run(utf8, "?", Utf8UnitLength);
}

std::string Cp932ToUtf8(std::string_view sjis) {
  thread_local Converter converter("UTF-8", "CP932");
  return converter.Run(sjis, "\xEF\xBF\xBD", Cp932UnitLength);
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
