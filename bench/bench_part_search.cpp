// The search for the best E-series part set: the full search over the default ranges (resistors
// one decade either side of 10 k, capacitors 1 pF to 10 uF) for E96 and E192 resistors with E24
// capacitors, in each form; the same for the multiple-feedback stage's responses.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/aids/mfb_part_search.h"
#include "engine/aids/part_search.h"

namespace {

struct SearchBench {
  const char* name;
  FilterKind kind;
  StageForm form;
  double fo, q, h;
};

constexpr SearchBench kSearches[] = {
    {"lpf_follower", FilterKind::LowPass, StageForm::Follower, 1e3, 0.7071, 1},
    {"hpf_follower", FilterKind::HighPass, StageForm::Follower, 1e3, 0.7071, 1},
    {"lpf_gain", FilterKind::LowPass, StageForm::Gain, 1e3, 0.7071, 2},
    {"hpf_gain_high_q", FilterKind::HighPass, StageForm::Gain, 2.2e3, 5, 2.5},
    {"lpf_equal", FilterKind::LowPass, StageForm::EqualComponents, 1e3, 0.7071, 1},
};

void BM_PartSearch(benchmark::State& state) {
  const SearchBench& s = kSearches[state.range(0)];
  PartSearchRequest r;
  r.Kind = s.kind;
  r.Form = s.form;
  r.Fo = s.fo;
  r.Q = s.q;
  r.H = s.h;
  r.ESeriesR = static_cast<std::int32_t>(state.range(1));
  r.ESeriesC = 24;
  state.SetLabel(std::string(s.name) + " E" + std::to_string(r.ESeriesR) + " x E24");
  for (auto _ : state) {
    const PartSearchResult result = SearchPartSets(r);
    benchmark::DoNotOptimize(result.Sets.data());
    if (result.Sets.size() != 10) state.SkipWithError("fewer than ten sets");
  }
}
BENCHMARK(BM_PartSearch)->ArgsProduct({{0, 1, 2, 3, 4}, {96, 192}})->Unit(benchmark::kMillisecond);

// The worst requests the search accepts: E192 x E192 over every part that exists (0.1 ohm to
// 1 Gohm, 0.1 pF to 1 F), in each form, and targets at the edge of what the ranges reach.
constexpr SearchBench kWidest[] = {
    {"lpf_follower", FilterKind::LowPass, StageForm::Follower, 1e3, 0.707, 1},
    {"lpf_gain", FilterKind::LowPass, StageForm::Gain, 1e3, 0.707, 2},
    {"hpf_gain_high_q", FilterKind::HighPass, StageForm::Gain, 1e3, 5, 2.9},
    {"lpf_gain_h_at_reach", FilterKind::LowPass, StageForm::Gain, 1e3, 0.707, 1e10},
    {"lpf_follower_q_1e6", FilterKind::LowPass, StageForm::Follower, 1e3, 1e6, 1},
    {"lpf_equal", FilterKind::LowPass, StageForm::EqualComponents, 1e3, 0.707, 1},
};

void BM_PartSearchEveryPart(benchmark::State& state) {
  const SearchBench& s = kWidest[state.range(0)];
  PartSearchRequest r;
  r.Kind = s.kind;
  r.Form = s.form;
  r.Fo = s.fo;
  r.Q = s.q;
  r.H = s.h;
  r.ESeriesR = r.ESeriesC = 192;
  r.RMin = kLeastResistorOhm;
  r.RMax = kMostResistorOhm;
  r.CMin = kLeastCapacitorF;
  r.CMax = kMostCapacitorF;
  r.Top = 3;
  state.SetLabel(std::string(s.name) + " E192 x E192, every part");
  for (auto _ : state) {
    const PartSearchResult result = SearchPartSets(r);
    benchmark::DoNotOptimize(result.Sets.data());
    if (result.Problem || result.Sets.empty()) state.SkipWithError("no sets");
  }
}
BENCHMARK(BM_PartSearchEveryPart)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

// The multiple-feedback stage's search over the default ranges, E96 resistors with E24
// capacitors, for each response.
struct MfbSearchBench {
  const char* name;
  MfbResponse response;
  double fo, q, h;
};

constexpr MfbSearchBench kMfbSearches[] = {
    {"lpf", MfbResponse::LowPass, 1e3, 0.7071, 1},
    {"hpf", MfbResponse::HighPass, 1e3, 0.7071, 1},
    {"bpf_q5", MfbResponse::BandPass, 1e3, 5, 2},
};

void BM_MfbPartSearch(benchmark::State& state) {
  const MfbSearchBench& s = kMfbSearches[state.range(0)];
  MfbPartSearchRequest r;
  r.Response = s.response;
  r.Fo = s.fo;
  r.Q = s.q;
  r.H = s.h;
  r.ESeriesR = 96;
  r.ESeriesC = 24;
  state.SetLabel(std::string(s.name) + " E96 x E24");
  for (auto _ : state) {
    const MfbPartSearchResult result = SearchMfbPartSets(r);
    benchmark::DoNotOptimize(result.Sets.data());
    if (result.Sets.size() != 10) state.SkipWithError("fewer than ten sets");
  }
}
BENCHMARK(BM_MfbPartSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
