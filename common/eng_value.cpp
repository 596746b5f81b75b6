#include "common/eng_value.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <system_error>

// Numbers are read and written with std::from_chars / std::to_chars only: they ignore the C
// library's locale, which Qt sets from the environment, so the full stop is the decimal separator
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

// Groups of eight in the order pico, nano, micro, milli, kilo, mega, giga, tera; the first
// occurrence of a letter decides, so the second m and M of the ASCII string are never reached.
constexpr std::u16string_view kAsciiPrefixes = u"pnumkMgtPNUmKMGT";
constexpr std::u16string_view kWidePrefixes =
    u"\uFF50\uFF4E\uFF55\uFF4D\uFF4B\uFF2D\uFF47\uFF54"
    u"\uFF30\uFF2E\uFF35\uFF4D\uFF2B\uFF2D\uFF27\uFF34"
    u"\uFF30\uFF2E\u03BC\uFF4D\uFF2B\uFF2D\uFF27\uFF34";

// The small prefixes divide by a positive power of ten and the large ones multiply by one:
// 4.7 / 1e9 is not always the same Double as 4.7 * 1e-9.
constexpr double kPrefixPowers[8] = {1e12, 1e9, 1e6, 1e3, 1e3, 1e6, 1e9, 1e12};
constexpr int kFirstLargePrefix = 4;

// The number part, copied as ASCII. Typed values fit the inline buffer; a pasted wall of digits
// moves to the heap.
class NumberText {
 public:
  void Push(char c) {
    if (size_ < kInline) {
      inline_[size_++] = c;
      return;
    }
    if (size_ == kInline) heap_.assign(inline_, kInline);
    heap_.push_back(c);
    ++size_;
  }
  const char* Data() const { return size_ <= kInline ? inline_ : heap_.data(); }
  std::size_t Size() const { return size_; }

 private:
  static constexpr std::size_t kInline = 64;
  char inline_[kInline];
  std::string heap_;
  std::size_t size_ = 0;
};

// Converts a decimal literal: optional sign, digits with an optional full stop and at least one
// digit on either side of it, optional E or e with an optional sign and at least one digit.
// std::from_chars alone is not enough: it takes "inf", "nan" and hex, rejects a leading '+', and
// reports a literal that underflows to zero as out of range.
double ConvertLiteral(const char* s, std::size_t n) {
  std::size_t k = 0;
  bool negative = false;
  if (k < n && (s[k] == '+' || s[k] == '-')) {
    negative = s[k] == '-';
    ++k;
  }
  const std::size_t signEnd = k;

  const std::size_t intStart = k;
  while (k < n && IsDigit(s[k])) ++k;
  const std::size_t intDigits = k - intStart;
  std::size_t fracStart = k;
  std::size_t fracDigits = 0;
  if (k < n && s[k] == '.') {
    fracStart = ++k;
    while (k < n && IsDigit(s[k])) ++k;
    fracDigits = k - fracStart;
  }
  if (intDigits + fracDigits == 0) return kNaN;

  // The written exponent may not exceed 1024 in magnitude, even where the value would be fine
  // (0e2000). Leading zeros do not count; larger values are only capped, never overflowed.
  std::ptrdiff_t exponent = 0;
  if (k < n && (s[k] == 'e' || s[k] == 'E')) {
    ++k;
    bool negativeExponent = false;
    if (k < n && (s[k] == '+' || s[k] == '-')) {
      negativeExponent = s[k] == '-';
      ++k;
    }
    const std::size_t expStart = k;
    while (k < n && IsDigit(s[k])) {
      exponent = std::min<std::ptrdiff_t>(exponent * 10 + (s[k] - '0'), 100000);
      ++k;
    }
    if (k == expStart) return kNaN;
    if (negativeExponent) exponent = -exponent;
  }
  if (k != n) return kNaN;
  if (exponent > 1024 || exponent < -1024) return kNaN;

  // from_chars takes '-' but not '+'.
  const char* first = s + (s[0] == '+' ? 1 : 0);
  double value = 0;
  const auto [ptr, ec] = std::from_chars(first, s + n, value, std::chars_format::general);
  if (ptr != s + n) return kNaN;
  if (ec == std::errc()) return value;
  if (ec != std::errc::result_out_of_range) return kNaN;

  // Out of range: too large fails, too small reads as zero. The leading nonzero digit tells which:
  // the value is 0.d... times 10^magnitude.
  std::ptrdiff_t magnitude = 0;
  std::size_t lead = signEnd;
  while (lead < n && (s[lead] == '0' || s[lead] == '.')) ++lead;
  if (lead < fracStart || fracDigits == 0) {
    magnitude = static_cast<std::ptrdiff_t>(intStart + intDigits - lead);
  } else {
    magnitude = -static_cast<std::ptrdiff_t>(lead - fracStart);
  }
  magnitude += exponent;
  if (magnitude <= 0) return negative ? -0.0 : 0.0;
  return kNaN;
}

// Position of c among the prefix letters, modulo 8; -1 when it is none.
int PrefixIndex(char16_t c) {
  std::size_t pos = kAsciiPrefixes.find(c);
  if (pos == std::u16string_view::npos) pos = kWidePrefixes.find(c);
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
  if (value == 0 || !std::isfinite(value)) return false;
  int exponent = 0;
  const double mantissa = std::frexp(std::fabs(value), &exponent);
  const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
  const int lowestBit = exponent - 53 + std::countr_zero(bits);
  return static_cast<std::int64_t>(lowestBit) == -(static_cast<std::int64_t>(decimals) + 1);
}

// Fixed-point digits of value into buf (large enough), halves away from zero and no minus sign on
// a text that shows only zeros. Returns the length.
std::size_t WriteFixed(char* buf, std::size_t capacity, double value, int decimals) {
  // std::to_chars rounds an exact half to even. One step away from zero leaves a tie on the away
  // side; for a value that can be a tie at all, the step is far smaller than a unit of the last
  // place shown, so no other value changes.
  if (IsExactHalf(value, decimals)) {
    value = std::nextafter(value, std::copysign(std::numeric_limits<double>::infinity(), value));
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
  // Sign, up to 309 integer digits, the full stop and the places.
  constexpr std::size_t kInline = 400;
  const std::size_t capacity = 312 + static_cast<std::size_t>(places);
  char inlineBuf[kInline];
  std::string heapBuf;
  char* buf = inlineBuf;
  if (capacity > kInline) {
    heapBuf.resize(capacity);
    buf = heapBuf.data();
  }
  const std::size_t length = WriteFixed(buf, capacity, value, places);

  const std::size_t padding =
      width > static_cast<std::int64_t>(length) ? static_cast<std::size_t>(width) - length : 0;
  const std::size_t start = out.size();
  out.resize(start + padding + length + suffixLength, u' ');
  std::copy(buf, buf + length, out.begin() + static_cast<std::ptrdiff_t>(start + padding));
  if (suffix != 0) out.back() = suffix;
}

}  // namespace

double ParseEngValue(std::u16string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsTrimmed(text[begin])) ++begin;
  while (end > begin && IsTrimmed(text[end - 1])) --end;

  // Commas and spaces are deleted anywhere, whatever the decimal separator; the number part runs
  // up to the first other character that is not a number character.
  NumberText number;
  std::size_t i = begin;
  for (; i < end; ++i) {
    const char16_t c = text[i];
    if (c == u',' || c == u' ') continue;
    if (!IsNumberChar(c)) break;
    number.Push(static_cast<char>(c));
  }
  if (number.Size() == 0) return kNaN;
  const double value = ConvertLiteral(number.Data(), number.Size());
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
