// libFuzzer target for everything that takes a stage's parts. The input bytes become a stage
// (kind, form, six parts drawn over the whole double range or within a few decades of real
// values, an op-amp ideal or of some GBW), a tolerance run and a part search, which then go
// through the transfer, the sweep, the step, the figures, the netlist, the sensitivities, the
// needed GBW, the worst case, the Monte Carlo spread and the search, and at last the step and the
// sweep over spans drawn as a user would give them.
//
// Checked for every input, beyond the sanitizers:
// - nothing throws, and the verdicts are the same whether or not floating-point exceptions raise;
// - a stable stage gives a finite magnitude, phase and group delay at finite frequencies, and a
//   finite step over its default span;
// - over a span the user chooses (--until, --from/--to, as the command line takes them), the
//   step has the points asked for and, for a stable stage, finite outputs that end at the final
//   value (within 0.1 % of the pass-band gain) once the span reaches the default one, or none at
//   all (refused); the sweep has finite values at every frequency of a stable stage;
// - a netlist of finite parts has no "nan" or "inf" in it;
// - a part the buying-range warning names is present and outside the range;
// - a proven worst case bounds every Monte Carlo sample;
// - search results come in rank order, each with the error RatePartSet gives it;
// - a multiple-feedback stage (its parts, a design target, an op-amp) has valid figures that are
//   positive numbers, a valid design whose parts are positive numbers and whose result is the
//   analysis of those parts, and transfer coefficients that are all numbers;
// - its part search over small ranges (a decade or two of E3 or E6 values) gives sets in rank
//   order, each with the error RateMfbPartSet gives it, its parts within the ranges and, for the
//   low-pass, its capacitors keeping the margin.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "engine/aids/mfb_part_search.h"
#include "engine/aids/needed_gbw.h"
#include "engine/aids/part_search.h"
#include "engine/aids/sensitivity.h"
#include "engine/numeric/fp_exceptions.h"
#include "engine/response/response_figures.h"
#include "engine/response/spice_netlist.h"
#include "engine/response/stage_response.h"
#include "engine/response/step_response.h"
#include "engine/stage/mfb_stage.h"
#include "engine/stage/part_range.h"
#include "engine/stage/stage_transfer.h"
#include "engine/tolerance/tolerance_box.h"
#include "engine/tolerance/tolerance_spread.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Stage {
  FilterKind kind;
  StageForm form;
  StageParts parts;
  OpAmpModel opAmp;
};

// What the engine decides about a stage, for the comparison with and without raising exceptions.
struct Verdicts {
  bool transfer;
  bool figures;
  bool netlist;
  bool sensitivities;
  bool neededGbw;
};

Verdicts Decide(const Stage& s) {
  return {StageTransferFromParts(s.kind, s.form, s.parts, s.opAmp).has_value(),
          StageFigures(s.kind, s.form, s.parts, s.opAmp).has_value(),
          SpiceNetlist(s.kind, s.form, s.parts, s.opAmp).has_value(),
          CalcSensitivities(s.kind, s.form, s.parts).Valid,
          std::isfinite(CalcNeededGbw(s.kind, s.form, s.parts, 0.05))};
}

void CheckCurves(const StageTransfer& t, double extraHz) {
  if (!t.Stable) return;
  std::vector<double> frequencies = DefaultSweepFrequencies(t);
  if (extraHz > 0 && std::isfinite(extraHz)) frequencies.push_back(extraHz);
  for (const double f : frequencies) {
    const ResponsePoint p = EvaluateResponse(t, f);
    Check(std::isfinite(p.MagnitudeDb) && std::isfinite(p.PhaseDeg) && std::isfinite(p.GroupDelayS),
          "a stable stage's response is not finite");
  }
  for (const ResponsePoint& p : SweepResponse(t, DefaultSweepFrequencies(t))) {
    Check(std::isfinite(p.MagnitudeDb) && std::isfinite(p.PhaseDeg),
          "a stable stage's sweep is not finite");
  }
  const ResponseFigures figures = CalcResponseFigures(t);
  const double until = DefaultStepDurationS(t);
  if (std::isfinite(until)) {
    Check(until > 0, "the step span is not positive");
    for (const StepPoint& p : StepResponse(t, until, 101)) {
      Check(std::isfinite(p.Output), "a stable stage's step is not finite");
    }
    Check(std::isfinite(figures.OvershootPercent) && figures.OvershootPercent >= 0,
          "the overshoot of a step that has a span is no number");
  }
}

// The step and the sweep over the spans a user chose.
void CheckUserSpans(const StageTransfer& t, const UserSpans& u) {
  if (u.UntilS > 0 && std::isfinite(u.UntilS)) {
    const std::vector<StepPoint> step = StepResponse(t, u.UntilS, u.StepPoints);
    if (!step.empty()) {
      Check(step.size() == static_cast<std::size_t>(u.StepPoints), "a step of the wrong length");
      Check(u.StepPoints == 1 || step.back().TimeS == u.UntilS, "a step that ends elsewhere");
      if (t.Stable) {
        for (const StepPoint& p : step) {
          Check(std::isfinite(p.Output), "a stable stage's step over a chosen span is not finite");
        }
        const double final = t.Zeros == 0 ? t.Gain / t.Den[0] : 0.0;
        const double span = DefaultStepDurationS(t);
        if (u.StepPoints > 1 && u.UntilS >= span) {
          Check(std::abs(step.back().Output - final) <= 1.001e-3 * std::abs(t.PassBandGain),
                "a step past its default span is not at its final value");
        }
      }
    }
  }
  if (u.FromHz > 0 && u.FromHz < u.ToHz && std::isfinite(u.ToHz)) {
    const std::vector<double> f = LogSpacedFrequencies(u.FromHz, u.ToHz, u.SweepPoints);
    Check(f.size() == static_cast<std::size_t>(u.SweepPoints), "a sweep of the wrong length");
    for (const double x : f) Check(x > 0 && std::isfinite(x), "a sweep frequency is no number");
    if (t.Stable) {
      for (const ResponsePoint& p : SweepResponse(t, f)) {
        Check(std::isfinite(p.MagnitudeDb) && std::isfinite(p.PhaseDeg) &&
                  std::isfinite(p.GroupDelayS),
              "a stable stage's sweep over a chosen span is not finite");
      }
    }
  }
}

void CheckNetlist(const Stage& s) {
  const std::optional<std::string> netlist = SpiceNetlist(s.kind, s.form, s.parts, s.opAmp);
  if (!netlist) return;
  Check(netlist->find("nan") == std::string::npos && netlist->find("inf") == std::string::npos,
        "the netlist holds a non-number");
}

void CheckSpread(const Stage& s, FuzzBytes& in) {
  ToleranceRequest request;
  request.Kind = s.kind;
  request.Form = s.form;
  request.Parts = s.parts;
  request.OpAmp = s.opAmp;
  request.RTolerance = in.Byte() % 8 == 0 ? in.AnyDouble() : in.Byte() / 256.0;
  request.CTolerance = in.Byte() / 256.0;
  request.Samples = 1 + in.Byte() % 16;
  request.Seed = in.Word();
  const ToleranceSpread spread = CalcToleranceSpread(request);
  if (spread.Problem || !spread.Worst.Proven || spread.Worst.Unstable) return;
  const WorstCase& w = spread.Worst;
  for (const TransferParameters& v : spread.Values) {
    if (std::isnan(v.Fo)) continue;
    Check(v.Fo >= w.Fo.Min && v.Fo <= w.Fo.Max, "a sample's fo lies outside the worst case");
    Check(v.Q >= w.Q.Min && v.Q <= w.Q.Max, "a sample's Q lies outside the worst case");
    Check(v.H >= w.H.Min && v.H <= w.H.Max, "a sample's H lies outside the worst case");
  }
}

void CheckSearch(const Stage& s, FuzzBytes& in) {
  PartSearchRequest r;
  r.Kind = s.kind;
  r.Form = s.form;
  r.Fo = in.Near(1e3, 3);
  r.Q = in.Near(0.7, 1);
  r.H = 1 + in.Near(1, 1);
  r.ESeriesR = in.Byte() % 2 == 0 ? 3 : 6;
  r.ESeriesC = in.Byte() % 2 == 0 ? 3 : 6;
  r.ReferenceZ = in.Value(1e4, 3);
  const std::uint8_t ranges = in.Byte();
  if (ranges & 1) {
    r.RMin = in.Value(1e3, 3);
    r.RMax = in.Value(1e5, 3);
  }
  if (ranges & 2) {
    r.CMin = in.Value(1e-9, 3);
    r.CMax = in.Value(1e-7, 3);
  }
  r.Top = 1 + in.Byte() % 4;
  r.OneGainPairPerRatio = (ranges & 4) != 0;
  const PartSearchResult result = SearchPartSets(r);
  for (std::size_t i = 0; i < result.Sets.size(); ++i) {
    const PartSet& set = result.Sets[i];
    if (i > 0) Check(!RanksBefore(set, result.Sets[i - 1]), "search results out of rank order");
    const PartSet rated = RatePartSet(r, set.Parts);
    Check(SameDouble(rated.Error, set.Error), "a set's error differs from RatePartSet's");
  }
}

// Every part the warning names is present and outside the values on sale, and its text shows
// the part's value as a number.
void CheckPartRange(const StageParts& parts) {
  for (const PartOutOfRange& part : PartsOutOfRange(parts)) {
    Check(!std::isnan(part.Value), "a missing part is named as out of range");
    const bool inside = part.Resistor
                            ? part.Value >= kLeastResistanceOhm && part.Value <= kMostResistanceOhm
                            : part.Value >= kLeastCapacitanceF && part.Value <= kMostCapacitanceF;
    Check(!inside, "a part on sale is named as out of range");
    const std::string text = PartOutOfRangeText(part);
    Check(text.find("nan") == std::string::npos, "a warning shows nan");
  }
}

struct MfbVerdicts {
  MfbProblem analysis;
  MfbProblem design;
  bool transfer;
};

bool PositiveFinite(double x) { return x > 0 && std::isfinite(x); }

bool Inside(double x, double lo, double hi) { return x >= lo && x <= hi; }

// The multiple-feedback part search for a drawn target over small ranges.
void CheckMfbSearch(MfbResponse response, const TransferParameters& target, FuzzBytes& in) {
  MfbPartSearchRequest r;
  r.Response = response;
  r.Fo = target.Fo;
  r.Q = target.Q;
  r.H = target.H;
  r.ESeriesR = in.Byte() % 2 == 0 ? 3 : 6;
  r.ESeriesC = in.Byte() % 2 == 0 ? 3 : 6;
  r.ReferenceZ = in.Value(1e4, 3);
  const std::uint8_t ranges = in.Byte();
  if (ranges & 1) {
    r.RMin = in.Value(1e3, 3);
    r.RMax = r.RMin * in.Near(10, 1);
  }
  if (ranges & 2) {
    r.CMin = in.Value(1e-9, 3);
    r.CMax = r.CMin * in.Near(10, 1);
  } else {
    r.CMin = 1e-9;
    r.CMax = 100e-9;
  }
  r.Top = 1 + in.Byte() % 4;
  const MfbPartSearchResult result = SearchMfbPartSets(r);
  if (result.Problem) return;
  const double rMin = std::isnan(r.RMin) ? r.ReferenceZ / 10 : r.RMin;
  const double rMax = std::isnan(r.RMax) ? r.ReferenceZ * 10 : r.RMax;
  for (std::size_t i = 0; i < result.Sets.size(); ++i) {
    const MfbPartSet& set = result.Sets[i];
    if (i > 0) {
      Check(MfbRanksBefore(result.Sets[i - 1], set), "MFB search results out of rank order");
    }
    const MfbPartSet rated = RateMfbPartSet(r, set.Parts);
    Check(SameDouble(rated.Error, set.Error) && SameDouble(rated.ErrorSum, set.ErrorSum),
          "an MFB set's error differs from RateMfbPartSet's");
    const MfbParts& p = set.Parts;
    const bool highPass = response == MfbResponse::HighPass;
    for (const double x : {p.R1, p.R2, highPass ? p.R1 : p.R3}) {
      Check(Inside(x, rMin * (1 - 1e-9), rMax * (1 + 1e-9)), "an MFB resistor outside its range");
    }
    for (const double x : {p.C1, p.C2, highPass ? p.C3 : p.C1}) {
      Check(Inside(x, r.CMin * (1 - 1e-9), r.CMax * (1 + 1e-9)),
            "an MFB capacitor outside its range");
    }
    if (response == MfbResponse::LowPass) {
      Check(p.C2 / p.C1 >= 4 * r.Q * r.Q * (1 + r.H), "an MFB low-pass set without its margin");
    }
  }
}

// The multiple-feedback stage: analysis, transfer and design of drawn parts and targets.
void CheckMfb(FuzzBytes& in, const OpAmpModel& opAmp) {
  const MfbResponse response = static_cast<MfbResponse>(in.Byte() % 3);
  MfbParts parts;
  parts.R1 = in.Value(1e4, 3);
  parts.R2 = in.Value(1e4, 3);
  parts.R3 = in.Value(1e4, 3);
  parts.C1 = in.Value(1e-8, 3);
  parts.C2 = in.Value(1e-8, 3);
  parts.C3 = in.Value(1e-8, 3);
  TransferParameters target;
  target.Fo = in.Value(1e3, 3);
  target.Q = in.Value(0.7, 1);
  target.H = in.Value(2, 1);
  const double z = in.Value(1e4, 3);
  const std::uint8_t series = in.Byte();
  const std::int32_t eR = series % 2 == 0 ? 0 : 96;
  const std::int32_t eC = (series / 2) % 3 == 0 ? 0 : (series / 2) % 3 == 1 ? 6 : 24;
  const auto decide = [&] {
    return MfbVerdicts{AnalyseMfbStage(response, parts).Problem,
                       DesignMfbStage(response, target, z, eR, eC).Problem,
                       MfbTransferFromParts(response, parts, opAmp).has_value()};
  };
  FpRaisingFlags = 0;
  const MfbVerdicts quiet = decide();
  SetFloatingPointExceptionMask();
  const MfbVerdicts raising = decide();
  Check(quiet.analysis == raising.analysis && quiet.design == raising.design &&
            quiet.transfer == raising.transfer,
        "an MFB verdict depends on whether floating-point exceptions raise");

  const MfbAnalysis a = AnalyseMfbStage(response, parts);
  if (a.Valid()) {
    Check(PositiveFinite(a.Result.Fo) && PositiveFinite(a.Result.Q) && PositiveFinite(a.Result.H),
          "a valid MFB analysis is not a positive number");
  }
  if (const auto t = MfbTransferFromParts(response, parts, opAmp)) {
    for (const double x : t->Num) Check(std::isfinite(x), "an MFB numerator is no number");
    for (const double x : t->Den) Check(std::isfinite(x), "an MFB denominator is no number");
  }
  const MfbDesign d = DesignMfbStage(response, target, z, eR, eC);
  if (d.Valid()) {
    const MfbAnalysis again = AnalyseMfbStage(response, d.Parts);
    Check(again.Valid(), "a valid MFB design's parts have no analysis");
    Check(SameDouble(again.Result.Fo, d.Result.Fo) && SameDouble(again.Result.Q, d.Result.Q) &&
              SameDouble(again.Result.H, d.Result.H),
          "a valid MFB design's result is not the analysis of its parts");
  } else {
    Check(std::isnan(d.Result.Fo) && std::isnan(d.Result.Q) && std::isnan(d.Result.H),
          "a refused MFB design has a result");
  }
  CheckMfbSearch(response, target, in);
}

void Run(const std::uint8_t* data, std::size_t size) {
  FuzzBytes in(data, size);
  Stage s;
  const std::uint8_t shape = in.Byte();
  s.kind = shape % 2 == 0 ? FilterKind::LowPass : FilterKind::HighPass;
  s.form = static_cast<StageForm>((shape / 2) % 3);
  s.parts.R1 = in.Value(1e4, 3);
  s.parts.R2 = in.Value(1e4, 3);
  s.parts.R3 = in.Value(1e4, 3);
  s.parts.R4 = in.Value(1e4, 3);
  s.parts.C1 = in.Value(1e-8, 3);
  s.parts.C2 = in.Value(1e-8, 3);
  const std::uint8_t opAmp = in.Byte();
  // One read after the other: the order of a call's arguments is not fixed.
  const double gbw = opAmp % 3 == 1 ? in.Near(1e6, 4) : in.AnyDouble();
  const double openLoopGain = in.Near(1e5, 3);
  s.opAmp = opAmp % 3 == 0   ? OpAmpModel::Ideal()
            : opAmp % 3 == 1 ? OpAmpModel::SinglePole(gbw)
                             : OpAmpModel::SinglePole(gbw, openLoopGain);
  const double extraHz = in.AnyDouble();

  FpRaisingFlags = 0;
  const Verdicts quiet = Decide(s);
  SetFloatingPointExceptionMask();
  const Verdicts raising = Decide(s);
  Check(std::memcmp(&quiet, &raising, sizeof quiet) == 0,
        "the verdict depends on whether floating-point exceptions raise");

  if (const auto t = StageTransferFromParts(s.kind, s.form, s.parts, s.opAmp)) {
    CheckCurves(*t, extraHz);
  }
  CheckNetlist(s);
  CheckPartRange(s.parts);
  CalcSensitivities(s.kind, s.form, s.parts);
  CalcNeededGbws(s.kind, s.form, s.parts);
  CalcWorstCase(s.kind, s.form, s.parts, in.Byte() / 256.0, in.Byte() / 256.0, s.opAmp);
  CheckSpread(s, in);
  CheckSearch(s, in);
  const UserSpans spans = DrawSpans(in, 1e-3, 1e3);
  if (const auto t = StageTransferFromParts(s.kind, s.form, s.parts, s.opAmp)) {
    CheckUserSpans(*t, spans);
  }
  // The same bytes read again from the start: the stage's own draws above keep their layout.
  FuzzBytes mfb(data, size);
  CheckMfb(mfb, s.opAmp);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    Run(data, size);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "exception: %s\n", e.what());
    std::abort();
  } catch (...) {
    Fail("an exception of unknown type");
  }
  return 0;
}
