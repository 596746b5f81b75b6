// libFuzzer target for the engineering value parser. The input bytes are read as UTF-8 (a byte
// that starts no valid sequence stands for the character of the same number, U+0080 to U+00FF),
// so full-width letters, the Greek mu and every Latin-1 character are reachable.
//
// Checked for every input, beyond the sanitizers:
// - the result is NaN or finite, never infinite;
// - a finite result x with |x| in [1e-12, 1e15) survives FormatEngValue(x, 8, 3) and reading back
//   to within half a unit of the last digit shown (plus the rounding of the scaling);
// - rounding x to any series keeps it finite and near, and never misbehaves for odd series numbers.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "engine/numeric/e_series.h"
#include "engine/numeric/eng_value.h"

namespace {

std::u16string Decode(const std::uint8_t* data, std::size_t size) {
  std::u16string out;
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t b = data[i];
    std::size_t length = 0;
    char32_t c = b;
    char32_t min = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
      c = b & 0x1Fu;
      min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      c = b & 0x0Fu;
      min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      c = b & 0x07u;
      min = 0x10000;
    }
    bool valid = length > 0 && i + length <= size;
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (data[i + k] & 0xC0u) == 0x80;
      c = (c << 6) | (data[i + k] & 0x3Fu);
    }
    valid = valid && c >= min && c <= 0x10FFFF;
    if (!valid) {
      out.push_back(static_cast<char16_t>(b));
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += length;
  }
  return out;
}

void Print(std::string_view s) { std::fwrite(s.data(), 1, s.size(), stderr); }

void Print(double x) {
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, x);
  Print(std::string_view(buf, static_cast<std::size_t>(end.ptr - buf)));
}

void Print(std::u16string_view s) {
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      std::fputc(c, stderr);
    } else {
      char buf[8] = "\\u";
      const auto end = std::to_chars(buf + 2, buf + sizeof buf, static_cast<unsigned>(c), 16);
      Print(std::string_view(buf, static_cast<std::size_t>(end.ptr - buf)));
    }
  }
}

[[noreturn]] void Fail(const char* what, std::u16string_view text, double x) {
  Print(what);
  Print(": \"");
  Print(text);
  Print("\" read as ");
  Print(x);
  Print("\n");
  std::abort();
}

// The unit of the last digit that FormatEngValue(x, 8, 3) shows, from its prefix letter.
double LastDigitUnit(std::u16string_view shown) {
  double power = 1;
  switch (shown.empty() ? u'0' : shown.back()) {
    case u'p':
      power = 1e-12;
      break;
    case u'n':
      power = 1e-9;
      break;
    case u'u':
      power = 1e-6;
      break;
    case u'm':
      power = 1e-3;
      break;
    case u'k':
      power = 1e3;
      break;
    case u'M':
      power = 1e6;
      break;
    case u'G':
      power = 1e9;
      break;
    case u'T':
      power = 1e12;
      break;
    default:
      break;
  }
  return power * 1e-3;
}

void CheckRoundTrip(std::u16string_view text, double x) {
  const double a = std::fabs(x);
  if (!(a >= 1e-12 && a < 1e15)) return;
  const std::u16string shown = FormatEngValue(x, 8, 3);
  const double back = ParseEngValue(shown);
  // Half a unit of the last digit, and a few roundings of the division by the power of ten on
  // the way out and of the scaling on the way back.
  const double tolerance =
      0.5 * LastDigitUnit(shown) * (1 + 1e-12) + 8 * std::numeric_limits<double>::epsilon() * a;
  if (!(std::fabs(back - x) <= tolerance)) {
    Print("shown as \"");
    Print(shown);
    Print("\", read back as ");
    Print(back);
    Print("\n");
    Fail("round trip", text, x);
  }
}

void CheckSeries(std::u16string_view text, double x) {
  for (std::int32_t n : {3, 6, 12, 24, 48, 96, 192}) {
    const double r = RoundToESeries(x, n);
    if (x == 0) {
      if (r != 0) Fail("rounding zero", text, x);
      continue;
    }
    // Near the top of the range, rounding up may overflow, as the arithmetic would anyway.
    if (std::fabs(x) < 1e307 && !std::isfinite(r)) Fail("rounding gave no number", text, x);
    // The widest steps, those of E3, keep the result within a factor of about 1.48 (2.2 from the
    // midpoint 1.483 of 1 and 2.2).
    const double ratio = r / x;
    if (std::fabs(x) >= 1e-300 && std::fabs(x) < 1e300 && !(ratio > 0.67 && ratio < 1.49)) {
      Print("series ");
      Print(static_cast<double>(n));
      Print(", rounded to ");
      Print(r);
      Print("\n");
      Fail("rounding too far", text, x);
    }
  }
  for (std::int32_t n : {std::numeric_limits<std::int32_t>::min(), -1, 0, 1, 1000,
                         std::numeric_limits<std::int32_t>::max()}) {
    const double r = RoundToESeries(x, n);
    if (std::fabs(x) < 1e307 && !std::isfinite(r)) Fail("odd series gave no number", text, x);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = Decode(data, size);
  const double x = ParseEngValue(text);
  if (std::isinf(x)) Fail("infinite", text, x);
  if (std::isnan(x)) return 0;
  CheckRoundTrip(text, x);
  CheckSeries(text, x);
  return 0;
}
