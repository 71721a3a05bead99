// The code page 932 table against the desktop's iconv it was made from: every code
// converts as iconv converts it, and back.
#include <iconv.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <vantir/platform/base/CodePage.h>
#include <vantir/platform/base/Cp932Table.h>

namespace {

// iconv's conversion of the whole input; nothing when it refuses it.
std::optional<std::string> Iconv(const char* to, const char* from, const std::string& input) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  char out[64];
  char* o = out;
  size_t oLeft = sizeof out;
  const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || inLeft) return std::nullopt;
  return std::string(out, static_cast<size_t>(o - out));
}

std::string Code(unsigned code) {
  return code > 0xFF ? std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}
                     : std::string(1, static_cast<char>(code));
}

TEST(CodePageTable, EveryCodeDecodesAsIconvDoesAndEncodesBackAsIconvDoes) {
  int mapped = 0;
  auto check = [&](unsigned code) {
    const std::string sjis = Code(code);
    const std::optional<std::string> expected = Iconv("UTF-8", "CP932", sjis);
    const std::string utf8 = Cp932ToUtf8(sjis);
    if (!expected) {
      EXPECT_NE(utf8.find("\xEF\xBF\xBD"), std::string::npos) << std::hex << code;
      return;
    }
    ++mapped;
    ASSERT_EQ(utf8, *expected) << std::hex << code;
    // Back: the code itself, or the one code iconv prefers for a character that
    // several codes share (the duplicated NEC and IBM extensions).
    ASSERT_EQ(Utf8ToCp932(utf8), Iconv("CP932", "UTF-8", utf8).value_or("(refused)")) << std::hex << code;
    const std::string again = Utf8ToCp932(utf8);
    ASSERT_EQ(Cp932ToUtf8(again), utf8) << std::hex << code;
  };
  for (unsigned b = 0; b < 0x100; ++b) check(b);
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead)
    if (IsCp932LeadByte(static_cast<uint8_t>(lead)))
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) check((lead << 8) | trail);
  EXPECT_EQ(static_cast<size_t>(mapped), kCp932CharacterCount);
}

// Encoding is made from the decoding table and a short list of characters iconv
// encodes otherwise: every character of the 16-bit plane, decodable or not (the yen
// sign, the overline), encodes as iconv encodes it, or as "?" where iconv refuses.
TEST(CodePageTable, EveryCharacterEncodesAsIconvDoes) {
  for (unsigned cp = 1; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string utf32{'\0', '\0', static_cast<char>(cp >> 8), static_cast<char>(cp & 0xFF)};
    const std::string utf8 = Iconv("UTF-8", "UTF-32BE", utf32).value();
    ASSERT_EQ(Utf8ToCp932(utf8), Iconv("CP932", "UTF-8", utf8).value_or("?")) << std::hex << cp;
  }
}

TEST(CodePageTable, CharactersOutsideShiftJisProperKeepTheirCodes) {
  // Circled digits and the wave dash as code page 932 has them, where a plain
  // Shift-JIS converter gives up.
  EXPECT_EQ(Utf8ToCp932("①～"), "\x87\x40\x81\x60");
  EXPECT_EQ(Cp932ToUtf8("\x87\x40\x81\x60"), "①～");
  // Malformed UTF-8: overlong, surrogate, beyond U+10FFFF, cut short.
  EXPECT_EQ(Utf8ToCp932("\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80|\xE3\x81"), "?|?|?|?");
}

}  // namespace
