#include <vantir/framework/NumberText.h>

#include <locale.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The C library's conversions follow the thread's locale (a program may have set a
// decimal comma); ours are in the "C" locale for the duration of a call.
class TCLocale {
 public:
  TCLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    previous_ = c ? uselocale(c) : static_cast<locale_t>(0);
  }
  ~TCLocale() {
    if (previous_) uselocale(previous_);
  }
  TCLocale(const TCLocale&) = delete;
  TCLocale& operator=(const TCLocale&) = delete;

 private:
  locale_t previous_;
};

// A decimal: value = 0.digits... scaled so that the first digit stands at 10^exponent.
struct TDecimal {
  std::string digits;  // no leading zero, at least one digit
  int exponent = 0;
};

// The value rounded to `precision` significant digits (correctly rounded by printf).
TDecimal Rounded(double magnitude, int precision) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, magnitude);
  TDecimal d;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.digits += *p;
  d.exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  return d;
}

double Read(const TDecimal& d) {
  const std::string text = d.digits + "e" + std::to_string(d.exponent - static_cast<int>(d.digits.size()) + 1);
  return std::strtod(text.c_str(), nullptr);
}

// The next decimal of the same number of digits up (+1) or down (-1).
TDecimal Step(TDecimal d, int direction) {
  std::string& s = d.digits;
  const size_t n = s.size();
  if (direction > 0) {
    size_t i = n;
    while (i > 0 && s[i - 1] == '9') s[--i] = '0';
    if (i == 0) {
      s.insert(s.begin(), '1');
      s.pop_back();
      ++d.exponent;
    } else {
      ++s[i - 1];
    }
  } else {
    size_t i = n;
    while (i > 0 && s[i - 1] == '0') s[--i] = '9';
    --s[i - 1];
    if (s[0] == '0') {  // 1000 - 1: one digit fewer at this exponent; keep the count
      s.erase(s.begin());
      s += '9';
      --d.exponent;
    }
  }
  return d;
}

// The shortest digits that read back as the value; of several such of one length,
// the one printf rounds to (the closest).
TDecimal Shortest(double magnitude) {
  for (int precision = 1; precision < 17; ++precision) {
    const TDecimal d = Rounded(magnitude, precision);
    if (Read(d) == magnitude) return d;
    // At a power of two the doubles below lie closer together than those above, so
    // the closest decimal may miss while its neighbour on the other side reads back.
    for (int direction : {1, -1}) {
      const TDecimal n = Step(d, direction);
      if (n.digits.size() == static_cast<size_t>(precision) && n.digits[0] != '0' && Read(n) == magnitude)
        return n;
    }
  }
  return Rounded(magnitude, 17);
}

void TrimZeros(TDecimal& d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
}

std::string Scientific(const TDecimal& d) {
  std::string s(1, d.digits[0]);
  if (d.digits.size() > 1) s += '.' + d.digits.substr(1);
  const int e = d.exponent;
  s += e < 0 ? "e-" : "e+";
  const int a = e < 0 ? -e : e;
  if (a < 10) s += '0';
  s += std::to_string(a);
  return s;
}

// Whole numbers are written with their exact digits (beyond 2^53 these differ from
// the shortest digits padded with zeros; the length is the same).
std::string Fixed(const TDecimal& d, double magnitude) {
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent < 0) return "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
  if (d.exponent + 1 >= n) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", magnitude);
    return buf;
  }
  return d.digits.substr(0, static_cast<size_t>(d.exponent + 1)) + '.' +
         d.digits.substr(static_cast<size_t>(d.exponent + 1));
}

}  // namespace

std::string FloatToText(double value) {
  const std::string sign = std::signbit(value) ? "-" : "";
  const double magnitude = std::fabs(value);
  if (magnitude == 0) return sign + "0";
  TCLocale c;
  TDecimal d = Shortest(magnitude);
  TrimZeros(d);
  const std::string fixed = Fixed(d, magnitude);
  const std::string scientific = Scientific(d);
  return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

bool TextToFloat(std::string_view text, double& value) {
  size_t i = 0;
  const size_t n = text.size();
  auto digit = [&](size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
  if (i < n && text[i] == '-') ++i;
  bool nonZero = false;
  if (!digit(i)) return false;
  for (; digit(i); ++i) nonZero |= text[i] != '0';
  if (i < n && text[i] == '.') {
    if (!digit(++i)) return false;
    for (; digit(i); ++i) nonZero |= text[i] != '0';
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  if (i != n) return false;
  const std::string s(text);
  double v;
  {
    TCLocale c;
    v = std::strtod(s.c_str(), nullptr);
  }
  if (!std::isfinite(v) || (v == 0 && nonZero)) return false;
  value = v;
  return true;
}
