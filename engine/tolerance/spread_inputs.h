#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// How the Monte Carlo run's seed and sample count are typed, for the window and the command line
// alike.

// The most samples one run draws.
inline constexpr std::int32_t kMostSpreadSamples = 1'000'000;

// A seed: a decimal integer from 0 to 2^64 − 1, digits only (no sign), blanks around it allowed.
// nullopt for anything else, a value beyond 2^64 − 1 included.
std::optional<std::uint64_t> ParseSpreadSeed(std::u16string_view text);

// A sample count: a decimal integer from 1 to kMostSpreadSamples, digits only, blanks around it
// allowed; nullopt for anything else.
std::optional<std::int32_t> ParseSpreadSamples(std::u16string_view text);
