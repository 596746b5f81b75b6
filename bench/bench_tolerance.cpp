// The tolerance spread: a Monte Carlo run of 10,000 samples with its worst case, for a follower
// and a gain stage (1 % resistors, 5 % capacitors), and the worst case and the sensitivities on
// their own.

#include <benchmark/benchmark.h>

#include "engine/sensitivity.h"
#include "engine/tolerance_box.h"
#include "engine/tolerance_spread.h"

namespace {

ToleranceRequest BenchRequest(bool gain) {
  ToleranceRequest r;
  r.Kind = FilterKind::LowPass;
  r.Form = gain ? StageForm::Gain : StageForm::Follower;
  r.Parts = gain ? StageParts{10e3, 10e3, 10e3, 4.7e3, 22e-9, 10e-9}
                 : StageParts{10e3, 10e3, kNoValue, kNoValue, 22e-9, 10e-9};
  return r;
}

void BM_ToleranceSpread(benchmark::State& state) {
  const ToleranceRequest r = BenchRequest(state.range(0) != 0);
  state.SetLabel(state.range(0) != 0 ? "gain, 10000 samples" : "follower, 10000 samples");
  for (auto _ : state) {
    const ToleranceSpread s = CalcToleranceSpread(r);
    benchmark::DoNotOptimize(s.Fo.Mean);
  }
}
BENCHMARK(BM_ToleranceSpread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WorstCase(benchmark::State& state) {
  const ToleranceRequest r = BenchRequest(true);
  for (auto _ : state) {
    const WorstCase w = CalcWorstCase(r.Kind, r.Form, r.Parts, r.RTolerance, r.CTolerance);
    benchmark::DoNotOptimize(w.Q.Max);
  }
}
BENCHMARK(BM_WorstCase)->Unit(benchmark::kMicrosecond);

void BM_Sensitivities(benchmark::State& state) {
  const ToleranceRequest r = BenchRequest(true);
  for (auto _ : state) {
    const StageSensitivities s = CalcSensitivities(r.Kind, r.Form, r.Parts);
    benchmark::DoNotOptimize(s.Q.R1);
  }
}
BENCHMARK(BM_Sensitivities);

}  // namespace
