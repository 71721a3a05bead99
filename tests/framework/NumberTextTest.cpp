/*
 * Checks FloatToText and TextToFloat against a shared table of exact bits and text, and against
 * std::to_chars over random doubles and near powers of two. It also checks reading against
 * std::from_chars, and that refused texts leave the output untouched.
 */
#include <vantir/framework/NumberText.h>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

// Reinterprets the 64 bits as a double without converting the value.
double FromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

// Chosen cases with their exact text and bits.
TEST(NumberText, TheSharedCasesGiveTheirTextAndReadBackToTheirBits) {
  // Each line holds hexadecimal bits and then the expected text; blank lines and lines starting
  // with '#' are skipped.
  std::ifstream in(std::string(VANTIR_SOURCE_DIR) + "/tests/framework/number_text.txt");
  ASSERT_TRUE(in) << "number_text.txt";
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string hex, text;
    fields >> hex >> text;
    const double value = FromBits(std::stoull(hex, nullptr, 16));
    EXPECT_EQ(FloatToText(value), text) << hex;
    double back = 0;
    ASSERT_TRUE(TextToFloat(text, back)) << text;
    // Comparing bits, not values, keeps -0.0 apart from 0.0.
    EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(value)) << text;
    ++cases;
  }
  // Guards against a table that was read short or empty.
  EXPECT_GT(cases, 40);
}

// Against the standard library's shortest form on this build, over random bit
// patterns (every exponent) and the powers of two, where the doubles below a value
// lie closer than those above.
TEST(NumberText, WritesWhatTheStandardShortestFormWrites) {
  // The fixed seed gives the same 5000 patterns on every run.
  std::mt19937_64 random(24);
  auto check = [](double v) {
    // NaN and the infinities are skipped, so only finite values are compared.
    if (!std::isfinite(v)) return;
    char buf[64];
    // With no format given, to_chars writes the shortest text that reads back to the same double.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    ASSERT_EQ(ec, std::errc());
    ASSERT_EQ(FloatToText(v), std::string(buf, end)) << std::bit_cast<uint64_t>(v);
    double back = 0;
    ASSERT_TRUE(TextToFloat(std::string(buf, end), back));
    ASSERT_EQ(back, v);
  };
  for (int i = 0; i < 5000; ++i) check(FromBits(random()));
  // The exponents run from -1074, the smallest subnormal, to 1023, each checked with its neighbour
  // on either side. For example, ldexp(1.0, -1074) stepped toward 0 gives 0.0.
  for (int e = -1074; e <= 1023; ++e) {
    const double p = std::ldexp(1.0, e);
    check(p);
    check(std::nextafter(p, 0.0));
    check(std::nextafter(p, INFINITY));
  }
}

// Reading: correctly rounded like the standard reader, and the same refusals.
TEST(NumberText, ReadsLikeTheStandardReaderAndRefusesWhatDoesNotFit) {
  const char* texts[] = {"0.1",     "1e-04", "1E5",          "-0.0",  "2e-310", "4.9e-324",
                         "1e308",   "1.5",   "000123.4500",  "9007199254740993",
                         "0.30000000000000004441", "1e-400", "1e309", "2e-324", "0e999"};
  for (const char* text : texts) {
    double expected = 0, got = 0;
    const auto [end, ec] = std::from_chars(text, text + std::char_traits<char>::length(text), expected);
    // The standard reads a text only if it succeeds and uses up every character. For example,
    // "1e309" is out of range, so TextToFloat must refuse it too.
    const bool standardReads = ec == std::errc() && *end == '\0';
    EXPECT_EQ(TextToFloat(text, got), standardReads) << text;
    if (standardReads) {
      EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected)) << text;
    }
  }
  // v starts at 7 and must still be 7 after every refusal, so a failed read never writes its
  // output.
  double v = 7;
  for (const char* bad : {"", "-", ".", "1.", ".5", "1e", "1e+", "1.5x", "inf", "nan", "0x10", "+1", "1 "})
    EXPECT_FALSE(TextToFloat(bad, v)) << '"' << bad << '"';
  EXPECT_EQ(v, 7);
}

}  // namespace
