// The cascade designer on an 8th-order filter: the design with rounding and with the best part
// sets (E96 resistors, E24 capacitors), 1000 points of the whole filter's response, and 10,000
// Monte Carlo samples.

#include <benchmark/benchmark.h>

#include "engine/filter/cascade_design.h"
#include "engine/filter/cascade_spread.h"
#include "engine/filter/cascade_transfer.h"
#include "engine/response/stage_response.h"

namespace {

// All benchmarks here share this one request, an eighth-order Butterworth low-pass at 1 kHz with H
// = 2, so their times describe the same filter.
CascadeRequest EighthOrder() {
  CascadeRequest r;
  r.Kind = FilterKind::LowPass;
  r.Prototype = {CascadeResponse::Butterworth, 8};
  r.FcHz = 1e3;
  r.H = 2;
  r.ESeriesR = 96;
  r.ESeriesC = 24;
  return r;
}

// The default request rounds each computed part to its series, as the file's opening comment sets
// against the best-set search.
void BM_CascadeDesignRounded(benchmark::State& state) {
  const CascadeRequest r = EighthOrder();
  for (auto _ : state) benchmark::DoNotOptimize(DesignCascade(r));
}
BENCHMARK(BM_CascadeDesignRounded)->Unit(benchmark::kMicrosecond);

// The same filter with multiple-feedback stages.
void BM_MfbCascadeDesignRounded(benchmark::State& state) {
  CascadeRequest r = EighthOrder();
  r.Topology = "mfb";
  for (auto _ : state) benchmark::DoNotOptimize(DesignCascade(r));
}
BENCHMARK(BM_MfbCascadeDesignRounded)->Unit(benchmark::kMicrosecond);

// The best-set search is timed in milliseconds where the rounded design uses microseconds, because
// it costs far more per run.
void BM_CascadeDesignBestSet(benchmark::State& state) {
  CascadeRequest r = EighthOrder();
  r.BestPartSet = true;
  for (auto _ : state) benchmark::DoNotOptimize(DesignCascade(r));
}
BENCHMARK(BM_CascadeDesignBestSet)->Unit(benchmark::kMillisecond);

void BM_CascadeResponse1000(benchmark::State& state) {
  // The design and the transfer function with a 1 MHz single-pole op-amp are built once, outside
  // the loop. Only the sweep over 1000 log-spaced points from 10 Hz to 100 kHz is timed.
  const CascadeDesign d = DesignCascade(EighthOrder());
  const auto t =
      CascadeTransferFromParts(FilterKind::LowPass, d.Stages, OpAmpModel::SinglePole(1e6));
  const std::vector<double> f = LogSpacedFrequencies(10, 1e5, 1000);
  for (auto _ : state) benchmark::DoNotOptimize(SweepCascade(*t, f));
}
BENCHMARK(BM_CascadeResponse1000)->Unit(benchmark::kMicrosecond);

void BM_CascadeMonteCarlo10k(benchmark::State& state) {
  CascadeSpreadRequest r;
  // The design is made once; each iteration repeats only the 10,000-sample spread over it.
  r.Design = DesignCascade(EighthOrder());
  r.Samples = 10000;
  for (auto _ : state) benchmark::DoNotOptimize(CalcCascadeSpread(r));
}
BENCHMARK(BM_CascadeMonteCarlo10k)->Unit(benchmark::kMillisecond);

}  // namespace
