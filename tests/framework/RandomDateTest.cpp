/*
 * Checks Random, a generator whose whole state is the global RandSeed, for sequence, range and
 * reproducibility. It also checks that date serials count days from 1899-12-30 and convert both
 * ways. Values outside years 1 to 9999 decode to zeros and format as no text, and strftime
 * patterns map to the library's date formats.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include <vantir/framework/DateTime.h>
#include <vantir/framework/Random.h>
#include <vantir/framework/SysUtils.h>

namespace {

TEST(Random, FixedSeedReproducesTheSequence) {
  // Each step sets the seed to seed*134775813+1 (mod 2^32) and returns (seed*range)>>32. From 0
  // the seed becomes 1, and (1*256)>>32 is 0. Next it becomes 134775814, and 134775814*256>>32 is
  // 8.
  RandSeed = 0;
  EXPECT_EQ(Random(256), 0);  // seed 1
  EXPECT_EQ(RandSeed, 1u);
  EXPECT_EQ(Random(256), 8);  // seed 134775814
  EXPECT_EQ(RandSeed, 134775814u);
  RandSeed = 0xFFFFFFFFu;
  // The 32-bit product wraps before it is widened, so the braces hold the next seed, and the
  // multiplication by 10 is done in 64 bits.
  EXPECT_EQ(Random(10), static_cast<int>((uint64_t{0xFFFFFFFFu * 134775813u + 1u} * 10) >> 32));

  RandSeed = 12345;
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(Random(256));
  // Setting the same seed replays the same 50 values.
  RandSeed = 12345;
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Random(256), first[static_cast<size_t>(i)]);
}

TEST(Random, StaysInRange) {
  RandSeed = 99;
  for (int range : {1, 2, 10, 256, 0x7FFFFFFF})
    for (int i = 0; i < 200; ++i) {
      const int v = Random(range);
      ASSERT_GE(v, 0);
      ASSERT_LT(v, range);
    }
  // A zero or negative range gives 0 rather than failing.
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  const double f = Random();
  EXPECT_GE(f, 0.0);
  EXPECT_LT(f, 1.0);
  // The outcome depends on the clock, so only that it returns is checked.
  Randomize();  // from the clock: only that it runs
}

TEST(DateTime, DaysCountFromTheEndOf1899) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  // The day after 1899-12-31 is serial 2. Likewise 2000-02-29 is 36526+31+28 = 36585.
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
  EXPECT_EQ(EncodeDate(2000, 2, 29), 36585.0);
  // 2001 is no leap year, so February 29 throws.
  EXPECT_THROW(EncodeDate(2001, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(2001, 13, 1), EConvertError);
  int y, m, d;
  DecodeDate(36585.0, y, m, d);
  EXPECT_EQ((std::vector<int>{y, m, d}), (std::vector<int>{2000, 2, 29}));
  // Negative serials count back: -1 is the day before 1899-12-30.
  DecodeDate(-1.0, y, m, d);
  EXPECT_EQ((std::vector<int>{y, m, d}), (std::vector<int>{1899, 12, 29}));

  const double today = Date();
  EXPECT_EQ(today, static_cast<double>(static_cast<int64_t>(today))) << "no time of day";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // A tolerance of one day covers midnight passing between Date() and time().
  EXPECT_NEAR(today, EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), 1.0);
}

// A stored date is any 8 bytes: what is not a day of the years 1 to 9999 shows as
// no text, never as a broken one such as "0-17/06/18".
TEST(DateTime, DatesOutOfRangeGiveNoText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Besides NaN, the infinities and huge values, the list holds the days just outside 0001-01-01
  // and 9999-12-31. The last entry comes to about -1e7.
  const double outside[] = {nan, -nan, inf, -inf, 1e300, -1e300, 9.3e18, -9.3e18,
                            EncodeDate(1, 1, 1) - 1, EncodeDate(9999, 12, 31) + 1,
                            -700000.0, std::numeric_limits<double>::denorm_min() - 1e7};
  for (const double date : outside) {
    EXPECT_EQ(FormatDate("yyyy/mm/dd", date), "") << date;
    // The outputs start at 1, so the check proves DecodeDate sets them to 0.
    int y = 1, m = 1, d = 1;
    DecodeDate(date, y, m, d);
    EXPECT_EQ((std::vector<int>{y, m, d}), (std::vector<int>{0, 0, 0})) << date;
  }
  EXPECT_EQ(FormatDate("yyyy/mm/dd", EncodeDate(1, 1, 1)), "0001/01/01");
  // A time of day (+0.5) on the last day is still in range.
  EXPECT_EQ(FormatDate("yyyy/mm/dd", EncodeDate(9999, 12, 31) + 0.5), "9999/12/31");
}

TEST(DateTime, ShortDateFormatFollowsTheLocale) {
  const std::pair<const char*, const char*> cases[] = {
      {"%m/%d/%y", "mm/dd/yy"},       {"%Y年%m月%d日", "yyyy年mm月dd日"},
      {"%d.%m.%Y", "dd.mm.yyyy"},     {"%F", "yyyy-mm-dd"},
      {"%e/%-m/%Y", "d/m/yyyy"},      {"%Y. %m. %d.", "yyyy. mm. dd."},
      {"%d de %m", "dd \"de\" mm"},  {"%A %x", "yyyy/mm/dd"},
  };
  // Padded fields map to doubled letters, and %e and %-m map to unpadded d and m. Literal words
  // are quoted, %F spells out year-month-day, and "%A %x" gives yyyy/mm/dd.
  for (const auto& [strf, pattern] : cases) EXPECT_EQ(DateFormatFromStrftime(strf), pattern) << strf;

  const double date = EncodeDate(2026, 12, 5);
  EXPECT_EQ(FormatDate("yyyy/mm/dd", date), "2026/12/05");
  EXPECT_EQ(FormatDate("d.m.yy", date), "5.12.26");
  EXPECT_EQ(FormatDate("yyyy年mm月dd日", date), "2026年12月05日");
  // Quoted text comes out without its quotes.
  EXPECT_EQ(FormatDate("dd \"de\" mm", date), "05 de 12");

  const char* saved = std::getenv("LC_ALL");
  // The value is copied, since setenv may invalidate the pointer getenv returned.
  const std::string keep = saved ? saved : "";
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(ShortDateFormat(), "yyyy/mm/dd");
  EXPECT_EQ(DateToStr(date), "2026/12/05");
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  // A locale that is not installed gives the same yyyy/mm/dd as "C".
  EXPECT_EQ(ShortDateFormat(), "yyyy/mm/dd") << "a locale that is not installed";
  if (saved)
    setenv("LC_ALL", keep.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

}  // namespace
