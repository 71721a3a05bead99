/*
 * Converts between calendar dates and doubles counting days from 30 December 1899, and formats
 * them as text. EncodeDate and DecodeDate work through a day count since 1970 shifted by a fixed
 * offset. DecodeDate and FormatDate check IsDateInRange first, so stray doubles give zeros or
 * empty text. ShortDateFormat reads the LC_TIME locale's strftime date format, and
 * DateFormatFromStrftime rewrites it into the yyyy/mm/dd pattern that FormatDate reads; DateToStr
 * chains the two.
 */
#include <vantir/framework/DateTime.h>

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include <vantir/framework/Consts.h>
#include <vantir/framework/SysUtils.h>

namespace {

constexpr const char* kFallbackFormat = "yyyy/mm/dd";

// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years start in March here, so January and February belong to the year before and the leap day
  // falls last in the year.
  y -= m <= 2;
  // Floor division for negative years: y = -1 gives era -1, not 0, so yoe stays within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the March-based year: March maps to 0 and February to 11, and the 153/5 step gives the
  // 31 and 30 day month lengths; 1 April gives 31.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Leap days are removed before dividing by 365, so doe 1459, the last day of a leap year, still
  // gives yoe 3.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Months 1 and 2 close the March-based year and so belong to the next calendar year.
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// EncodeDate(1899, 12, 30) gives 0 and EncodeDate(1900, 1, 1) gives 2.
const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Last two digits, zero-padded: 2024 gives "24", 5 gives "05".
std::string TwoDigits(int v) {
  std::string s = std::to_string(v % 100);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

TDateTime EncodeDate(int year, int month, int day) {
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 29 February passes only in leap years: 2024 passes, and 1900 throws.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > lengths[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0))
    throw EConvertError(Format(SInvalidDate, year, month, day));
  return static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset);
}

bool IsDateInRange(TDateTime date) {
  // Written so that NaN fails it; infinities and huge values fall outside.
  static const double first = static_cast<double>(DaysFromCivil(1, 1, 1) - kEpochOffset);
  static const double end = static_cast<double>(DaysFromCivil(10000, 1, 1) - kEpochOffset);
  return date >= first && date < end;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
  if (!IsDateInRange(date)) {
    year = month = day = 0;
    return;
  }
  // floor keeps fractional dates below zero on the right day: -0.5 decodes as 29 December 1899,
  // where truncation would give the 30th.
  CivilFromDays(static_cast<int64_t>(std::floor(date)) + kEpochOffset, year, month, day);
}

TDateTime Date() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string DateFormatFromStrftime(const std::string& format) {
  std::string out;
  bool quoted = false;
  // Letters are wrapped in double quotes so FormatDate does not read them as tokens: "%d de %m"
  // becomes dd "de" mm. A double quote cannot be carried, so it forces the fallback.
  auto literal = [&](char c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '"';
    if (letter && c == '"') return false;  // cannot be quoted in a pattern
    if (letter != quoted) {
      out += '"';
      quoted = letter;
    }
    out += c;
    return true;
  };
  auto token = [&](const char* t) {
    if (quoted) {
      out += '"';
      quoted = false;
    }
    out += t;
  };
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      if (!literal(format[i])) return kFallbackFormat;
      continue;
    }
    if (++i >= format.size()) return kFallbackFormat;
    char c = format[i];
    bool unpadded = false;
    // %-m and %-d ask for no padding; a '-' at the very end stays in c and falls to the fallback.
    if (c == '-' && i + 1 < format.size()) {
      unpadded = true;
      c = format[++i];
    }
    switch (c) {
      case 'Y': token("yyyy"); break;
      case 'y': token("yy"); break;
      case 'm': token(unpadded ? "m" : "mm"); break;
      case 'd': token(unpadded ? "d" : "dd"); break;
      case 'e': token("d"); break;
      case 'F': token("yyyy-mm-dd"); break;
      case 'D': token("mm/dd/yy"); break;
      case '%': literal('%'); break;
      default: return kFallbackFormat;  // names, weekdays, eras: not a short date
    }
  }
  if (quoted) out += '"';
  return out;
}

std::string ShortDateFormat() {
  const char* name = nullptr;
  // LC_ALL overrides LC_TIME, which overrides LANG; variables that are set but empty are skipped.
  for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      name = v;
      break;
    }
  }
  const std::string locale = name ? name : "";
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0)
    return kFallbackFormat;
  locale_t loc = newlocale(LC_TIME_MASK, locale.c_str(), static_cast<locale_t>(nullptr));
  if (!loc) return kFallbackFormat;
  // Copied before freelocale, which may invalidate the pointer nl_langinfo_l returned.
  const std::string format = nl_langinfo_l(D_FMT, loc);
  freelocale(loc);
  return DateFormatFromStrftime(format);
}

std::string FormatDate(const std::string& pattern, TDateTime date) {
  if (!IsDateInRange(date)) return {};
  int y, m, d;
  DecodeDate(date, y, m, d);
  std::string out;
  // Longer tokens are tried first, so "d/m/yyyy" for 5 March 2024 gives "5/3/2024". Any m or d
  // outside quotes is a token.
  for (size_t i = 0; i < pattern.size();) {
    auto starts = [&](const char* t) { return pattern.compare(i, std::char_traits<char>::length(t), t) == 0; };
    if (pattern[i] == '"') {
      const size_t end = pattern.find('"', i + 1);
      // An unclosed quote makes the rest of the pattern literal.
      out += pattern.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      i = end == std::string::npos ? pattern.size() : end + 1;
    } else if (starts("yyyy")) {
      std::string s = std::to_string(y);
      // Years below 1000 are padded: 987 gives "0987".
      out += std::string(s.size() < 4 ? 4 - s.size() : 0, '0') + s;
      i += 4;
    } else if (starts("yy")) {
      out += TwoDigits(y);
      i += 2;
    } else if (starts("mm")) {
      out += TwoDigits(m);
      i += 2;
    } else if (starts("m")) {
      out += std::to_string(m);
      i += 1;
    } else if (starts("dd")) {
      out += TwoDigits(d);
      i += 2;
    } else if (starts("d")) {
      out += std::to_string(d);
      i += 1;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

std::string DateToStr(TDateTime date) { return FormatDate(ShortDateFormat(), date); }
