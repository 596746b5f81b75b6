// The response curves: 1,000 points of magnitude, phase and group delay, and a step response of
// 1,000 samples, for an ideal and a single-pole op-amp; and the figures of a curve.

#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "engine/response/response_figures.h"
#include "engine/response/stage_response.h"
#include "engine/response/step_response.h"
#include "engine/stage/stage_transfer.h"

namespace {

constexpr int kPoints = 1000;

// A low-pass of Q = 2 and H = 2.5 in the equal-component form; range 1 adds a 1 MHz op-amp.
StageTransfer Stage(const benchmark::State& state) {
  const StageParts parts{10e3, 10e3, 10e3, 15e3, 10e-9, 10e-9};
  const OpAmpModel opAmp = state.range(0) == 0 ? OpAmpModel::Ideal() : OpAmpModel::SinglePole(1e6);
  return *StageTransferFromParts(FilterKind::LowPass, StageForm::EqualComponents, parts, opAmp);
}

void SetModelLabel(benchmark::State& state) {
  state.SetLabel(state.range(0) == 0 ? "ideal" : "gbw_1MHz");
}

void BM_FrequencyResponse(benchmark::State& state) {
  SetModelLabel(state);
  const StageTransfer t = Stage(state);
  const std::vector<double> f =
      LogSpacedFrequencies(t.NominalFoHz() / 100, t.NominalFoHz() * 100, kPoints);
  for (auto _ : state) {
    std::vector<ResponsePoint> points = SweepResponse(t, f);
    benchmark::DoNotOptimize(points.data());
  }
}
BENCHMARK(BM_FrequencyResponse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The stage's transfer function built anew each time, as the window does on every redraw.
void BM_TransferFromParts(benchmark::State& state) {
  SetModelLabel(state);
  const StageParts parts{10e3, 10e3, 10e3, 15e3, 10e-9, 10e-9};
  const OpAmpModel opAmp = state.range(0) == 0 ? OpAmpModel::Ideal() : OpAmpModel::SinglePole(1e6);
  for (auto _ : state) {
    std::optional<StageTransfer> t =
        StageTransferFromParts(FilterKind::LowPass, StageForm::EqualComponents, parts, opAmp);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_TransferFromParts)->Arg(0)->Arg(1);

void BM_StepResponse(benchmark::State& state) {
  SetModelLabel(state);
  const StageTransfer t = Stage(state);
  const double until = 20 / t.NominalFoHz();
  for (auto _ : state) {
    std::vector<StepPoint> step = StepResponse(t, until, kPoints);
    benchmark::DoNotOptimize(step.data());
  }
}
BENCHMARK(BM_StepResponse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ResponseFigures(benchmark::State& state) {
  SetModelLabel(state);
  const StageTransfer t = Stage(state);
  for (auto _ : state) {
    ResponseFigures f = CalcResponseFigures(t);
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_ResponseFigures)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
