#include "engine/tolerance/spread_inputs.h"

#include <limits>

namespace {

// The digits between the surrounding blanks as an unsigned value; nullopt when the text holds
// anything else or the value passes `most`.
std::optional<std::uint64_t> ParseDigits(std::u16string_view text, std::uint64_t most) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - u'0');
    if (value > (most - digit) / 10) return std::nullopt;  // value * 10 + digit > most
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

std::optional<std::uint64_t> ParseSpreadSeed(std::u16string_view text) {
  return ParseDigits(text, std::numeric_limits<std::uint64_t>::max());
}

std::optional<std::int32_t> ParseSpreadSamples(std::u16string_view text) {
  const auto value = ParseDigits(text, static_cast<std::uint64_t>(kMostSpreadSamples));
  if (!value || *value < 1) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}
