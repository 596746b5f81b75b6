// The filter calculation: a whole design, rounded to E24 resistors and E12 capacitors and ending
// with the analysis of the rounded parts, and one analysis on its own; the multiple-feedback
// stage's design, rounded to E96 resistors and E24 capacitors.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/calculator/analysis.h"
#include "engine/calculator/calc_state.h"
#include "engine/calculator/design.h"
#include "engine/numeric/fp_exceptions.h"
#include "engine/stage/mfb_stage.h"

namespace {

// One design case for BM_Design. isLpf picks low-pass or high-pass and equalMode picks the
// equal-component form. fo, q and h are the target frequency, Q and gain, passed both to CalcState
// and to CalcCircuitConstants.
struct DesignRequest {
  const char* name;
  bool isLpf;
  bool equalMode;
  double fo, q, h;
};

// Six cases, each kind three ways: as a follower (h = 1), as a gain stage (h = 2.5), and in the
// equal-component form. All target 1 kHz and Q 0.707, so only the kind and form change between
// rows.
constexpr DesignRequest kRequests[] = {
    {"lpf_follower", true, false, 1000, 0.707, 1}, {"lpf_gain", true, false, 1000, 0.707, 2.5},
    {"lpf_equal", true, true, 1000, 0.707, 1},     {"hpf_follower", false, false, 1000, 0.707, 1},
    {"hpf_gain", false, false, 1000, 0.707, 2.5},  {"hpf_equal", false, true, 1000, 0.707, 1},
};

void BM_Design(benchmark::State& state) {
  // state.range(0) indexes this table, and DenseRange(0, 5) below visits every row exactly once.
  const DesignRequest& r = kRequests[state.range(0)];
  state.SetLabel(r.name);
  SetFloatingPointExceptionMask();
  // CalcState is shared, global state. Resetting it to defaults keeps values left by an earlier
  // benchmark or case out of this one.
  CalcState = TCalcState{};
  CalcState.IsLPF = r.isLpf;
  CalcState.EqualMode = r.equalMode;
  CalcState.HIn = r.h;
  for (auto _ : state) {
    // Set before every call, so the check after the loop sees only the last iteration's outcome.
    CalcState.ResultValid = true;
    CalcCircuitConstants(r.fo, r.q, r.h, 24, 12, r.isLpf, 10e3);
    benchmark::DoNotOptimize(CalcState.QOut);
  }
  if (!CalcState.ResultValid) state.SkipWithError("the design gave no valid result");
}
BENCHMARK(BM_Design)->DenseRange(0, 5);

void BM_Analysis(benchmark::State& state) {
  SetFloatingPointExceptionMask();
  CalcState = TCalcState{};
  CalcState.IsLPF = true;
  CalcState.HIn = 2.5;
  double r1 = 10e3, r2 = 10e3, r3 = 10e3, r4 = 15e3, c1 = 12e-9, c2 = 22e-9;
  for (auto _ : state) {
    // Passing r1 through DoNotOptimize each time stops the compiler treating the part values as
    // constants and folding the calculation away.
    benchmark::DoNotOptimize(r1);
    CalcState.ResultValid = true;
    CalcTransferFunction(r1, r2, r3, r4, c1, c2);
    benchmark::DoNotOptimize(CalcState.QOut);
  }
}
BENCHMARK(BM_Analysis);

struct MfbRequest {
  const char* name;
  MfbResponse response;
  double fo, q, h;
};

// The band-pass case asks for Q 5 where the other two ask for 0.707.
constexpr MfbRequest kMfbRequests[] = {
    {"lpf", MfbResponse::LowPass, 1000, 0.707, 2.5},
    {"hpf", MfbResponse::HighPass, 1000, 0.707, 2.5},
    {"bpf", MfbResponse::BandPass, 1000, 5, 2.5},
};

void BM_MfbDesign(benchmark::State& state) {
  const MfbRequest& r = kMfbRequests[state.range(0)];
  state.SetLabel(r.name);
  TransferParameters target{r.fo, r.q, r.h};
  bool valid = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(target);
    const MfbDesign d = DesignMfbStage(r.response, target, 10e3, 96, 24);
    // The flag accumulates across iterations, so one invalid design anywhere in the run marks the
    // whole case as failed. BM_Design checks only the last one.
    valid = valid && d.Valid();
    benchmark::DoNotOptimize(d.Result.Q);
  }
  if (!valid) state.SkipWithError("the design gave no valid result");
}
BENCHMARK(BM_MfbDesign)->DenseRange(0, 2);

}  // namespace
