#include "engine/numeric/eng_value.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <system_error>

// Digits are read and written here or by std::from_chars / std::to_chars, never through the C
// library's locale, which Qt sets from the environment: the full stop is the decimal separator
// everywhere.

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------------------------
// Reading

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr bool IsNumberChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'E' || c == u'e';
}

// Characters trimmed from both ends: space and the control characters.
constexpr bool IsTrimmed(char16_t c) { return c <= u' '; }

// Full-width prefix letters in groups of eight, in the order pico, nano, micro, milli, kilo, mega,
// giga, tera (the third group has the Greek mu); the first occurrence of a letter decides. The
// ASCII letters "pnumkMgtPNUmKMGT" follow the same scheme, written out in PrefixIndex.
constexpr std::u16string_view kWidePrefixes =
    u"\uFF50\uFF4E\uFF55\uFF4D\uFF4B\uFF2D\uFF47\uFF54"
    u"\uFF30\uFF2E\uFF35\uFF4D\uFF2B\uFF2D\uFF27\uFF34"
    u"\uFF30\uFF2E\u03BC\uFF4D\uFF2B\uFF2D\uFF27\uFF34";

// The small prefixes divide by a positive power of ten and the large ones multiply by one:
// 4.7 / 1e9 is not always the same Double as 4.7 * 1e-9.
constexpr double kPrefixPowers[8] = {1e12, 1e9, 1e6, 1e3, 1e3, 1e6, 1e9, 1e12};
constexpr int kFirstLargePrefix = 4;

// The value of a literal that std::from_chars found out of range: zero when it is too small (an
// underflow is no failure), NaN when it is too large. The leading nonzero digit tells which: the
// value is 0.d... times 10^magnitude.
double OutOfRange(const char* s, std::size_t n, std::ptrdiff_t exponent) {
  const bool negative = s[0] == '-';
  std::size_t k = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  std::ptrdiff_t magnitude = 0;
  while (k < n && s[k] == '0') ++k;
  if (k < n && IsDigit(s[k])) {
    // Integer digits from the leading nonzero one up to the full stop or the exponent.
    while (k < n && IsDigit(s[k])) {
      ++magnitude;
      ++k;
    }
  } else if (k < n && s[k] == '.') {
    ++k;
    while (k < n && s[k] == '0') {
      --magnitude;
      ++k;
    }
  }
  magnitude += exponent;
  if (magnitude <= 0) return negative ? -0.0 : 0.0;
  return kNaN;
}

// Exact powers of ten up to the largest that a Double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Converts a decimal literal made of number characters only: an optional sign, digits with an
// optional full stop and at least one digit on either side of it, optionally E or e with an
// optional sign and at least one digit. NaN when the text is no such literal.
double ConvertLiteral(const char* s, std::size_t n) {
  std::size_t k = 0;
  const bool negative = s[0] == '-';
  if (s[0] == '+' || s[0] == '-') ++k;

  // Up to 19 significant digits are gathered in an integer, for the short way below.
  std::uint64_t digits = 0;
  int significant = 0;
  bool tooMany = false;
  const auto gather = [&](char c) {
    if (digits == 0 && c == '0') return;
    if (significant == 19) {
      tooMany = true;
      return;
    }
    digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    ++significant;
  };
  std::size_t intDigits = 0;
  for (; k < n && IsDigit(s[k]); ++k, ++intDigits) gather(s[k]);
  std::ptrdiff_t fracDigits = 0;
  if (k < n && s[k] == '.') {
    for (++k; k < n && IsDigit(s[k]); ++k, ++fracDigits) gather(s[k]);
  }
  if (intDigits == 0 && fracDigits == 0) return kNaN;

  // The written exponent may not exceed 1024 in magnitude, even where the value would be fine
  // (0e2000). Leading zeros do not count; larger values are only capped, never overflowed.
  std::ptrdiff_t exponent = 0;
  if (k < n && (s[k] == 'e' || s[k] == 'E')) {
    ++k;
    const bool negativeExponent = k < n && s[k] == '-';
    if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
    const std::size_t exponentStart = k;
    for (; k < n && IsDigit(s[k]); ++k) {
      exponent = std::min<std::ptrdiff_t>(exponent * 10 + (s[k] - '0'), 100000);
    }
    if (k == exponentStart || exponent > 1024) return kNaN;
    if (negativeExponent) exponent = -exponent;
  }
  if (k != n) return kNaN;

  // The short way: an integer of at most 2^53 and a power of ten of at most 10^22 are both exact,
  // so the one multiplication or division rounds correctly, as a full conversion would.
  const std::ptrdiff_t power = exponent - fracDigits;
  if (!tooMany && digits <= (std::uint64_t{1} << 53) && power >= -22 && power <= 22) {
    const auto whole = static_cast<double>(digits);
    const double value =
        power >= 0 ? whole * kExactPowersOfTen[power] : whole / kExactPowersOfTen[-power];
    return negative ? -value : value;
  }

  // std::from_chars reads the same grammar but for a leading '+', and it reports a literal that
  // underflows to zero as out of range.
  const char* first = s + (s[0] == '+' ? 1 : 0);
  double value = 0;
  const auto [ptr, ec] = std::from_chars(first, s + n, value, std::chars_format::general);
  if (ptr != s + n) return kNaN;
  if (ec == std::errc()) return value;
  if (ec != std::errc::result_out_of_range) return kNaN;
  return OutOfRange(s, n, exponent);
}

// Position of c among the prefix letters, modulo 8; -1 when it is none.
int PrefixIndex(char16_t c) {
  // ASCII: case matters only for m (milli) and M (mega).
  if (c < 0x80) {
    switch (c) {
      case u'p':
      case u'P':
        return 0;
      case u'n':
      case u'N':
        return 1;
      case u'u':
      case u'U':
        return 2;
      case u'm':
        return 3;
      case u'k':
      case u'K':
        return 4;
      case u'M':
        return 5;
      case u'g':
      case u'G':
        return 6;
      case u't':
      case u'T':
        return 7;
      default:
        return -1;
    }
  }
  const std::size_t pos = kWidePrefixes.find(c);
  if (pos == std::u16string_view::npos) return -1;
  return static_cast<int>(pos % 8);
}

// ---------------------------------------------------------------------------------------------
// Writing

// The formatter's prefixes and their divisors, index 0 to 8 (pico to tera); entry i + 1 of the
// powers is also the threshold for moving past prefix i, so there is one more power than prefix.
constexpr char16_t kFormatPrefixes[9] = {u'p', u'n', u'u', u'm', 0, u'k', u'M', u'G', u'T'};
constexpr double kFormatPowers[10] = {1e-12, 1e-9, 1e-6, 1e-3, 1, 1e3, 1e6, 1e9, 1e12, 1e15};
constexpr int kNoPrefix = 4;

// True when value lies exactly half-way between two numbers with `decimals` places. Writing value
// as odd * 2^k, value * 10^decimals = odd * 5^decimals * 2^(k + decimals) has the fraction 1/2
// exactly when k = -(decimals + 1).
bool IsExactHalf(double value, int decimals) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF || (biased == 0 && significand == 0)) return false;  // inf, NaN, zero
  if (biased != 0) significand |= std::uint64_t{1} << 52;
  // value = significand * 2^(max(biased, 1) - 1075)
  const int lowestBit = std::max(biased, 1) - 1075 + std::countr_zero(significand);
  return static_cast<std::int64_t>(lowestBit) == -(static_cast<std::int64_t>(decimals) + 1);
}

// The common case done in integers, exactly: for at most three places and a magnitude below 2^50,
// value = m * 2^-s with m below 2^53 and s at least 3, so value * 10^places = m * 10^places * 2^-s
// with m * 10^places below 2^63. Adding half of 2^s before the shift rounds halves away from zero.
// Returns 0 when the value is not such a case. buf needs room for 21 characters.
std::size_t WriteFixedShort(char* buf, double value, int decimals) {
  constexpr double kLimit = 1125899906842624.0;  // 2^50
  if (decimals < 0 || decimals > 3 || !(std::fabs(value) < kLimit)) return 0;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased != 0) m |= std::uint64_t{1} << 52;
  const int shift = 1075 - std::max(biased, 1);  // at least 3 below 2^50
  constexpr std::uint64_t kPowers[] = {1, 10, 100, 1000};
  const std::uint64_t scaled = m * kPowers[decimals];
  const std::uint64_t rounded =
      shift >= 64 ? 0 : (scaled + (std::uint64_t{1} << (shift - 1))) >> shift;

  // Digits from the end: the places, the full stop, then at least one integer digit.
  char digits[24];
  char* p = digits + sizeof digits;
  std::uint64_t rest = rounded;
  for (int i = 0; i < decimals; ++i) {
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  if (decimals > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (negative && rounded != 0) *--p = '-';
  const auto length = static_cast<std::size_t>(digits + sizeof digits - p);
  std::copy(p, digits + sizeof digits, buf);
  return length;
}

// Fixed-point digits of value into buf (large enough), halves away from zero and no minus sign on
// a text that shows only zeros. Returns the length.
std::size_t WriteFixed(char* buf, std::size_t capacity, double value, int decimals) {
  if (const std::size_t length = WriteFixedShort(buf, value, decimals)) return length;
  if (IsExactHalf(value, decimals)) {
    // std::to_chars would round the half to even. With one place more the digits are exact and end
    // in 5: drop it and round the magnitude up.
    const auto result =
        std::to_chars(buf, buf + capacity, value, std::chars_format::fixed, decimals + 1);
    std::size_t length = static_cast<std::size_t>(result.ptr - buf) - (decimals == 0 ? 2 : 1);
    std::size_t k = length;
    while (k > 0) {
      --k;
      if (buf[k] == '.') continue;
      if (buf[k] == '-') {
        ++k;
        break;
      }
      if (buf[k] != '9') {
        ++buf[k];
        return length;
      }
      buf[k] = '0';
    }
    // Carried past the first digit (99.5 becomes 100).
    std::copy_backward(buf + k, buf + length, buf + length + 1);
    buf[k] = '1';
    return length + 1;
  }
  const auto result = std::to_chars(buf, buf + capacity, value, std::chars_format::fixed, decimals);
  std::size_t length = static_cast<std::size_t>(result.ptr - buf);
  if (length > 0 && buf[0] == '-' &&
      std::none_of(buf + 1, buf + length, [](char c) { return c >= '1' && c <= '9'; })) {
    std::copy(buf + 1, buf + length, buf);
    --length;
  }
  return length;
}

// Appends the digits right-aligned in width, then the suffix letter when there is one.
void AppendPadded(std::u16string& out, const char* digits, std::size_t length, std::int64_t width,
                  char16_t suffix) {
  const std::size_t padding =
      width > static_cast<std::int64_t>(length) ? static_cast<std::size_t>(width) - length : 0;
  const std::size_t start = out.size();
  out.resize(start + padding + length + (suffix != 0 ? 1 : 0), u' ');
  std::copy(digits, digits + length, out.begin() + static_cast<std::ptrdiff_t>(start + padding));
  if (suffix != 0) out.back() = suffix;
}

// Appends the fixed-width text of value, and the suffix letter when there is one, to out with a
// single allocation.
void AppendFixedWidth(std::u16string& out, double value, std::int64_t width, std::int32_t decimals,
                      char16_t suffix) {
  const std::size_t suffixLength = suffix != 0 ? 1 : 0;
  if (std::isnan(value)) {
    // One space, asterisks up to width - 1, one space: two spaces for a width of 2 or less.
    const auto stars = static_cast<std::size_t>(std::max<std::int64_t>(width - 2, 0));
    out.reserve(out.size() + stars + 2 + suffixLength);
    out.push_back(u' ');
    out.append(stars, u'*');
    out.push_back(u' ');
    if (suffix != 0) out.push_back(suffix);
    return;
  }

  const int places = std::max(decimals, 0);
  // Sign, up to 309 integer digits, the full stop, the places, one more place and a carry digit.
  const std::size_t capacity = 314 + static_cast<std::size_t>(places);
  constexpr std::size_t kInline = 400;
  if (capacity > kInline) {
    std::string buf(capacity, '\0');
    const std::size_t length = WriteFixed(buf.data(), capacity, value, places);
    AppendPadded(out, buf.data(), length, width, suffix);
    return;
  }
  char buf[kInline];
  const std::size_t length = WriteFixed(buf, capacity, value, places);
  AppendPadded(out, buf, length, width, suffix);
}

}  // namespace

double ParseEngValue(std::u16string_view text) {
  // Leading space and control characters go; trailing ones need no pass of their own, as the
  // suffix is looked for past them anyway.
  std::size_t i = 0;
  const std::size_t end = text.size();
  while (i < end && IsTrimmed(text[i])) ++i;
  const std::size_t begin = i;

  // Commas and spaces are deleted anywhere, whatever the decimal separator; the number part runs
  // up to the first other character that is not a number character. Typed values fit the stack
  // buffer; a pasted wall of digits goes to the heap.
  constexpr std::size_t kInline = 64;
  char buf[kInline];
  std::size_t count = 0;
  for (; i < end; ++i) {
    const char16_t c = text[i];
    if (c == u',' || c == u' ') continue;
    if (!IsNumberChar(c)) break;
    if (count == kInline) break;
    buf[count++] = static_cast<char>(c);
  }
  if (count == 0) return kNaN;
  double value = 0;
  if (count < kInline) {
    value = ConvertLiteral(buf, count);
  } else {
    std::string number;
    for (i = begin; i < end; ++i) {
      const char16_t c = text[i];
      if (c == u',' || c == u' ') continue;
      if (!IsNumberChar(c)) break;
      number.push_back(static_cast<char>(c));
    }
    value = ConvertLiteral(number.data(), number.size());
  }
  if (std::isnan(value)) return kNaN;

  // The suffix starts after the control characters (and the deleted commas and spaces); only its
  // first character counts, and an unknown one leaves the number unscaled.
  while (i < end && (text[i] == u',' || IsTrimmed(text[i]))) ++i;
  if (i == end) return value;
  const int prefix = PrefixIndex(text[i]);
  if (prefix < 0) return value;
  const double scaled =
      prefix < kFirstLargePrefix ? value / kPrefixPowers[prefix] : value * kPrefixPowers[prefix];
  if (std::isinf(scaled)) return kNaN;
  return scaled;
}

std::u16string FormatFixedWidth(double value, std::int32_t width, std::int32_t decimals) {
  std::u16string out;
  AppendFixedWidth(out, value, width, decimals, 0);
  return out;
}

std::u16string FormatEngValue(double value, std::int32_t width, std::int32_t decimals) {
  int i = kNoPrefix;
  if (value != 0) {
    // The comparison is false for NaN, which therefore keeps pico.
    i = 0;
    while (std::fabs(value) >= kFormatPowers[i + 1] && i < 8) ++i;
  }
  std::u16string out;
  AppendFixedWidth(out, value / kFormatPowers[i], static_cast<std::int64_t>(width) - 1, decimals,
                   kFormatPrefixes[i]);
  return out;
}

std::u16string EngValueText(double value, std::int32_t decimals) {
  if (std::isnan(value)) return u"nan";
  if (std::isinf(value)) return value > 0 ? u"inf" : u"-inf";
  const double size = std::fabs(value);
  const bool beyond = size != 0 && (size >= kFormatPowers[9] || size < kFormatPowers[0]);
  if (!beyond) {
    std::u16string text = FormatEngValue(value, 0, decimals);
    const std::size_t first = text.find_first_not_of(u' ');
    return first == std::u16string::npos ? text : text.substr(first);
  }
  // Scaled in two steps where 10^exponent alone would fall below the doubles (subnormal parts).
  const auto scaled = [value](int exponent) {
    return exponent < -290 ? value * 1e300 / std::pow(10.0, exponent + 300)
                           : value / std::pow(10.0, exponent);
  };
  int exponent = 3 * static_cast<int>(std::floor(std::log10(size) / 3));
  std::u16string mantissa = FormatFixedWidth(scaled(exponent), 0, decimals);
  // Rounding may carry the mantissa to 1000: one group of three further.
  if (std::fabs(ParseEngValue(mantissa)) >= 1000) {
    exponent += 3;
    mantissa = FormatFixedWidth(scaled(exponent), 0, decimals);
  }
  mantissa += u'e';
  for (const char c : std::to_string(exponent)) mantissa += static_cast<char16_t>(c);
  return mantissa;
}
