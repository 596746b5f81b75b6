#include "engine/numeric/figure_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "engine/numeric/eng_value.h"

namespace {

// The engineering texts hold ASCII characters only.
std::string Narrowed(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t c : text) out += static_cast<char>(c);
  return out;
}

std::string NonFiniteText(double value) {
  if (std::isnan(value)) return "nan";
  return value > 0 ? "inf" : "-inf";
}

// The decimal digits of a positive finite value, every one of them: a double's exact decimal
// expansion has at most 767 significant digits, so 800 places after the first leave nothing to
// round. value = d1.d2d3… × 10^exponent.
struct ExactDigits {
  std::string digits;
  int exponent = 0;
};

ExactDigits ExactDigitsOf(double value) {
  constexpr int kPlaces = 800;
  std::array<char, kPlaces + 16> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::scientific, kPlaces);
  ExactDigits out;
  const char* p = buffer.data();
  for (; p != result.ptr && *p != 'e'; ++p) {
    if (*p != '.') out.digits += *p;
  }
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), result.ptr, out.exponent);
  return out;
}

// The SI prefixes from pico to tera and their powers; from 1000 T on, and below 1 p, the text
// is a mantissa and a power of ten.
constexpr std::array<std::string_view, 9> kPrefixes = {"p", "n", "\u00B5", "m", "",
                                                       "k", "M", "G",      "T"};
constexpr std::array<double, 9> kPowers = {1e-12, 1e-9, 1e-6, 1e-3, 1, 1e3, 1e6, 1e9, 1e12};
constexpr double kBeyondPrefixes = 1e15;

// The count of digits before the full stop of a fixed-point text.
std::size_t IntegerDigits(std::string_view text) {
  const std::size_t first = text.front() == '-' ? 1 : 0;
  const std::size_t stop = text.find('.');
  return (stop == std::string_view::npos ? text.size() : stop) - first;
}

}  // namespace

std::string DecimalText(double value, int decimals) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  // The engine's fixed-point writer rounds halves away from zero and writes a text of zeros
  // without a sign.
  return Narrowed(FormatFixedWidth(value, 0, decimals));
}

std::string SignificantText(double value, int digits) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (value == 0) return "0";
  const auto count = static_cast<std::size_t>(digits < 1 ? 1 : digits);
  ExactDigits exact = ExactDigitsOf(std::fabs(value));
  // The digits are exact, so a next digit of 5 or more is at least half of the last place kept.
  std::string kept = exact.digits.substr(0, count);
  if (count < exact.digits.size() && exact.digits[count] >= '5') {
    std::size_t k = count;
    while (k > 0 && kept[k - 1] == '9') kept[--k] = '0';
    if (k == 0) {
      kept.insert(kept.begin(), '1');
      kept.pop_back();
      ++exact.exponent;
    } else {
      ++kept[k - 1];
    }
  }
  while (kept.size() > 1 && kept.back() == '0') kept.pop_back();

  std::string text = value < 0 ? "-" : "";
  const int e = exact.exponent;
  if (e < -4 || e >= static_cast<int>(count)) {
    text += kept[0];
    if (kept.size() > 1) text += '.' + kept.substr(1);
    text += e < 0 ? "e-" : "e+";
    const std::string power = std::to_string(e < 0 ? -e : e);
    if (power.size() < 2) text += '0';
    return text + power;
  }
  if (e < 0) return text + "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + kept;
  const auto integers = static_cast<std::size_t>(e) + 1;
  if (kept.size() <= integers) return text + kept + std::string(integers - kept.size(), '0');
  return text + kept.substr(0, integers) + '.' + kept.substr(integers);
}

std::string EngText(double value, int decimals) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (value == 0) return DecimalText(0.0, decimals);
  // The prefix is the largest whose power the size reaches; when the digits round up to 1000
  // the value is written with the next prefix ("1.000n", not "1000.000p").
  const double size = std::fabs(value);
  std::size_t i = 0;
  while (i + 1 < kPowers.size() && size >= kPowers[i + 1]) ++i;
  if (size >= kPowers[0] && size < kBeyondPrefixes) {
    const std::string text = DecimalText(value / kPowers[i], decimals);
    if (IntegerDigits(text) <= 3) return text + std::string(kPrefixes[i]);
    if (i + 1 == kPowers.size()) return DecimalText(value / kBeyondPrefixes, decimals) + "e15";
    return DecimalText(value / kPowers[i + 1], decimals) + std::string(kPrefixes[i + 1]);
  }
  if (size < kPowers[0]) {
    // Below a pico, the digits may round up to one pico.
    const std::string text = DecimalText(value / kPowers[0], decimals);
    if (text[text.front() == '-' ? 1 : 0] == '1') return text + std::string(kPrefixes[0]);
  }
  return Narrowed(EngValueText(value, decimals));
}

std::string EngFigureText(double value, std::string_view unit) {
  if (!std::isfinite(value)) return std::string(kNoFigureText);
  return EngText(value, 3) + std::string(unit);
}

std::string FixedFigureText(double value, int decimals, std::string_view unit) {
  if (!std::isfinite(value)) return std::string(kNoFigureText);
  return DecimalText(value, decimals) + std::string(unit);
}

std::string PlainFigureText(double value) {
  if (!std::isfinite(value)) return std::string(kNoFigureText);
  return SignificantText(value, 4);
}

std::string DeviationPercentText(double result, double target) {
  if (!std::isfinite(result) || !std::isfinite(target) || target == 0) {
    return std::string(kNoFigureText);
  }
  const std::string text = DecimalText((result / target - 1) * 100, 2);
  const bool zero = text.find_first_of("123456789") == std::string::npos;
  return (text.front() == '-' || zero ? "" : "+") + text + '%';
}
