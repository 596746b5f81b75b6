// The number routines beside the bare standard conversions on the same inputs. Each benchmark runs
// over a whole mix per iteration; items_per_second gives the rate per value.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <string_view>

#include "engine/numeric/e_series.h"
#include "engine/numeric/eng_value.h"

namespace {

// What users type into the fields, and the number part of each for the bare conversion.
constexpr std::u16string_view kTyped[] = {
    u"1k",  u"4.7k",   u"10 n",  u"1.2e-6", u"22u", u"15915.49", u"0.707", u"100",
    u"33p", u"4.7 uF", u"1,000", u"2.2M",   u"10K", u"1.0",      u"470",   u"6.8n"};
constexpr std::string_view kNumberParts[] = {"1",     "4.7", "10",  "1.2e-6", "22",   "15915.49",
                                             "0.707", "100", "33",  "4.7",    "1000", "2.2",
                                             "10",    "1.0", "470", "6.8"};

// What the design and the analysis show.
constexpr double kShown[] = {15915.4943, 0.70710678, 1.0,  2.9,  4.7e-9, 2.2e-8,  1e4,    11000,
                             33e-12,     123456.789, -470, 1000, 975.47, 0.74162, 1.5e-6, 6.8e-9};

// Component values as the design computes them, with the series a user picks.
struct Rounding {
  double value;
  std::int32_t series;
};
constexpr Rounding kRounded[] = {{4200, 12},      {15915.49, 24}, {2.5, 24},     {4.7e-9, 12},
                                 {9187, 192},     {0.0047, 6},    {1.23e-7, 96}, {33000, 48},
                                 {1.5915e-8, 12}, {22360.7, 24},  {707.1, 3},    {1.0e-6, 192},
                                 {8.2e-10, 24},   {56234.1, 96},  {3.3, 12},     {0.99, 24}};

void BM_ParseEngValue(benchmark::State& state) {
  for (auto _ : state) {
    for (std::u16string_view text : kTyped) benchmark::DoNotOptimize(ParseEngValue(text));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(kTyped)));
}
BENCHMARK(BM_ParseEngValue);

void BM_FromChars(benchmark::State& state) {
  for (auto _ : state) {
    for (std::string_view text : kNumberParts) {
      double value = 0;
      std::from_chars(text.data(), text.data() + text.size(), value);
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(kNumberParts)));
}
BENCHMARK(BM_FromChars);

void BM_FormatEngValue(benchmark::State& state) {
  for (auto _ : state) {
    for (double value : kShown) benchmark::DoNotOptimize(FormatEngValue(value, 8, 3));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(kShown)));
}
BENCHMARK(BM_FormatEngValue);

void BM_ToCharsFixed3(benchmark::State& state) {
  char buf[64];
  for (auto _ : state) {
    for (double value : kShown) {
      const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
      benchmark::DoNotOptimize(result.ptr);
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(kShown)));
}
BENCHMARK(BM_ToCharsFixed3);

void BM_RoundToESeries(benchmark::State& state) {
  for (auto _ : state) {
    for (const Rounding& r : kRounded) {
      benchmark::DoNotOptimize(RoundToESeries(r.value, r.series));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(kRounded)));
}
BENCHMARK(BM_RoundToESeries);

}  // namespace
