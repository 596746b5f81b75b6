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

}  // namespace

std::string DecimalText(double value, int decimals) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  // The engine's fixed-point writer rounds the same way but drops the sign of a text of zeros.
  std::string text = Narrowed(FormatFixedWidth(value, 0, decimals));
  if (value < 0 && text.front() != '-') text.insert(text.begin(), '-');
  return text;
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

std::string EngFigureText(double value, std::string_view unit) {
  if (!std::isfinite(value)) return std::string(kNoFigureText);
  return Narrowed(EngValueText(value, 3)) + std::string(unit);
}

std::string PlainFigureText(double value) {
  if (!std::isfinite(value)) return std::string(kNoFigureText);
  return SignificantText(value, 4);
}

std::string DeviationPercentText(double result, double target) {
  if (!std::isfinite(result) || !std::isfinite(target) || target == 0) {
    return std::string(kNoFigureText);
  }
  const double percent = (result / target - 1) * 100;
  std::string text = percent >= 0 ? "+" : "";
  text += DecimalText(percent, 2);
  text += '%';
  return text;
}
