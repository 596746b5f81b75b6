// The tolerance spread: a Monte Carlo run of 10,000 samples with its worst case, for a follower
// and a gain stage (1 % resistors, 5 % capacitors), the gain stage also with a 100 kHz op-amp;
// the worst case, the sensitivities and the needed op-amp bandwidth on their own; the band of
// gain the 10,000 samples cover over the response window's 201-point sweep.

#include <benchmark/benchmark.h>

#include "engine/aids/needed_gbw.h"
#include "engine/aids/sensitivity.h"
#include "engine/response/stage_response.h"
#include "engine/stage/stage_transfer.h"
#include "engine/tolerance/spread_band.h"
#include "engine/tolerance/tolerance_box.h"
#include "engine/tolerance/tolerance_spread.h"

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
  ToleranceRequest r = BenchRequest(state.range(0) != 0);
  if (state.range(0) == 2) r.OpAmp = OpAmpModel::SinglePole(100e3);
  const char* labels[] = {"follower, 10000 samples", "gain, 10000 samples",
                          "gain, 100 kHz op-amp, 10000 samples"};
  state.SetLabel(labels[state.range(0)]);
  for (auto _ : state) {
    const ToleranceSpread s = CalcToleranceSpread(r);
    benchmark::DoNotOptimize(s.Fo.Mean);
  }
}
BENCHMARK(BM_ToleranceSpread)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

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

void BM_NeededGbw(benchmark::State& state) {
  const ToleranceRequest r = BenchRequest(true);
  for (auto _ : state) {
    const NeededGbw g = CalcNeededGbws(r.Kind, r.Form, r.Parts);
    benchmark::DoNotOptimize(g.Gbw1Percent);
  }
}
BENCHMARK(BM_NeededGbw)->Unit(benchmark::kMillisecond);

void BM_GainBand(benchmark::State& state) {
  const ToleranceRequest r = BenchRequest(true);
  const auto nominal = StageTransferFromParts(r.Kind, r.Form, r.Parts, r.OpAmp);
  const std::vector<double> frequencies = DefaultSweepFrequencies(*nominal);
  for (auto _ : state) {
    const GainBand band = CalcGainBand(r, frequencies);
    benchmark::DoNotOptimize(band.MaxDb.data());
  }
}
BENCHMARK(BM_GainBand)->Unit(benchmark::kMillisecond);

}  // namespace
