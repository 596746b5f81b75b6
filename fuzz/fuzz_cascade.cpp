// libFuzzer target for everything that takes a cascade request or a cascade design file. The
// input bytes are read as a design file (as they are, so that mutated design files from the seeds
// reach every key), and again as a request: response, kind, order or a stop band (fs, As), fc,
// ripple and cutoff convention, gain, reference impedance, E-series, the equal form, the best
// part set (small series only, so that a run stays short) and an op-amp, each value drawn over
// the whole double range or within a few decades of a real one. A request's design that succeeds
// goes through the overall curves, the step, the figures, the needed GBW, the netlist and a small
// Monte Carlo run; every design that succeeds is written as a design file and read back.
//
// Checked for every input, beyond the sanitizers:
// - nothing throws, and the design's verdict is the same whether or not floating-point
//   exceptions raise;
// - a successful design has a finite positive fo, Q and H in every stage's target and result,
//   and finite parts (positive, R4 not negative) where its form has them;
// - a stable cascade gives a finite response at fc/100, fc and 100·fc, and a finite step over
//   its default span;
// - over a span the user chooses (--until, --from/--to), the step has the points asked for, all
//   finite, ending at the final value (within 0.1 % of the pass-band gain) once the span reaches
//   the default one, or none at all (refused); the sweep of a stable cascade has a finite
//   magnitude, phase and group delay;
// - a request whose cutoff, gain or impedance the doubles cannot carry is refused, so that
//   the netlist has no "nan" or "inf" in it;
// - a design written as a file reads back with the same request to the same stages;
// - its report (the window's, and `cascade --report`'s) shows every number as text or a dash,
//   never "nan" or "inf".

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/cascade_json.h"
#include "engine/files/json_text.h"
#include "engine/filter/cascade_gbw.h"
#include "engine/filter/cascade_netlist.h"
#include "engine/filter/cascade_report_text.h"
#include "engine/filter/cascade_settings.h"
#include "engine/filter/cascade_spread.h"
#include "engine/filter/cascade_step.h"
#include "engine/filter/cascade_transfer.h"
#include "engine/numeric/fp_exceptions.h"
#include "engine/response/stage_response.h"
#include "fuzz/fuzz_support.h"

namespace {

bool Positive(double x) { return x > 0 && std::isfinite(x); }

constexpr std::int32_t kSmallSeries[] = {0, 3, 6, 12};
constexpr std::int32_t kAnySeries[] = {0, 3, 6, 12, 24, 48, 96, 192};

std::int32_t Series(FuzzBytes& in, bool small) {
  const std::uint8_t b = in.Byte();
  if (small) return kSmallSeries[b % 4];
  if (b == 255) return static_cast<std::int32_t>(in.Word());  // mostly no series
  return kAnySeries[b % 8];
}

CascadeSettings RequestFrom(FuzzBytes& in) {
  CascadeSettings s;
  CascadeRequest& r = s.Design;
  const std::uint8_t shape = in.Byte();
  r.Kind = shape & 1 ? FilterKind::HighPass : FilterKind::LowPass;
  r.Prototype.Response = static_cast<CascadeResponse>((shape >> 1) % 4);
  r.EqualComponents = (shape & 8) != 0;
  r.BestPartSet = (shape & 16) != 0;
  r.Prototype.Cutoff = shape & 32 ? ChebyshevCutoff::ThreeDb : ChebyshevCutoff::RippleEdge;
  const bool stopBand = (shape & 64) != 0;
  const bool gbw = (shape & 128) != 0;
  const std::uint8_t order = in.Byte();
  r.Prototype.Order = order < 240 ? order % 12 : static_cast<std::int8_t>(order);
  r.FcHz = in.Value(1e3, 3);
  r.Prototype.RippleDb = in.Value(0.5, 1);
  r.H = 1 + in.Value(1, 1) - (in.Byte() == 0 ? 1 : 0);
  r.ReferenceZ = in.Value(1e4, 2);
  r.ESeriesR = Series(in, r.BestPartSet);
  r.ESeriesC = Series(in, r.BestPartSet);
  // A multiple-feedback filter one time in four (and its refusal with the equal form).
  r.Topology = in.Byte() % 4 == 1 ? "mfb" : "sk";
  if (gbw) s.GbwHz = in.Value(1e6, 3);
  if (stopBand) {
    const std::uint8_t how = in.Byte();
    // Mostly a stop frequency a little way into the stop band.
    s.FsHz = how % 4 == 0                    ? in.AnyDouble()
             : r.Kind == FilterKind::LowPass ? r.FcHz * in.Near(4, 1)
                                             : r.FcHz / in.Near(4, 1);
    s.AttenuationDb = how % 8 == 1 ? kNoValue : in.Value(40, 1);
  }
  return s;
}

void CheckStages(const CascadeDesign& d, FilterKind kind) {
  Check(!d.Stages.empty(), "a design without stages");
  for (const CascadeStage& stage : d.Stages) {
    // An inverting stage's target gain carries its sign.
    const double targetH = stage.Inverting ? -stage.Target.H : stage.Target.H;
    Check(Positive(stage.Target.Fo) && Positive(targetH), "a target's fo or H");
    Check(Positive(stage.Result.Fo) && Positive(stage.Result.H), "a result's fo or H");
    Check(stage.Order == 1 || stage.Order == 2, "a stage of neither order 1 nor 2");
    if (stage.Order == 2) {
      Check(Positive(stage.Target.Q) && Positive(stage.Result.Q), "a stage's Q");
    }
    // Every part its circuit has (R4 may be a wire), and the circuit of the stage's order.
    const StageCircuit& circuit = CircuitOf(stage, kind);
    Check(circuit.Order() == stage.Order, "a stage's circuit of another order");
    for (const CircuitPart& part : circuit.Parts(ResponseOf(kind))) {
      const double value = stage.Parts.*part.Value;
      const bool wire = part.Value == &StageParts::R4 && value == 0;
      Check(Positive(value) || wire, "a stage's part");
    }
  }
}

// The netlist with analyses sized for the cascade; their transient span, NaN without one.
double CheckNetlist(const CascadeSettings& s, const CascadeDesign& d) {
  const OpAmpModel opAmp = CascadeOpAmp(s);
  const auto analyses = SizeCascadeSpiceAnalyses(s.Design.Kind, d.Stages, opAmp, s.Design.FcHz);
  if (!analyses) return kNoValue;
  const auto netlist = CascadeSpiceNetlist(s.Design.Kind, d.Stages, opAmp, *analyses);
  if (!netlist) {
    // Only an op-amp whose pole's time constant (A0 / 2πGBW) leaves the doubles has no deck.
    Check(!opAmp.IsIdeal() &&
              !std::isfinite(opAmp.OpenLoopGain / (2 * std::numbers::pi * opAmp.GbwHz)),
          "a sized cascade gives no netlist");
    return analyses->TranStopS;
  }
  Check(netlist->find("nan") == std::string::npos && netlist->find("inf") == std::string::npos,
        "the netlist holds a non-number");
  return analyses->TranStopS;
}

// The figures (CalcCascadeFigures) are computed by the round trip's file text, and the step's
// default span (CascadeStepDurationS) by the netlist's sizing.
void CheckCurves(const CascadeSettings& s, const CascadeDesign& d, double extraHz) {
  const FilterKind kind = s.Design.Kind;
  const double fc = s.Design.FcHz;
  const auto real = CascadeTransferFromParts(kind, d.Stages, CascadeOpAmp(s));
  const auto requested = CascadeTransferFromTargets(kind, d.Stages);
  Check(requested.has_value(), "a design's targets give no cascade");
  const double until = CheckNetlist(s, d);
  if (!real) return;
  if (real->Stable) {
    for (const double f : {fc / 100, fc, fc * 100}) {
      const ResponsePoint p = EvaluateCascade(*real, f);
      Check(
          std::isfinite(p.MagnitudeDb) && std::isfinite(p.PhaseDeg) && std::isfinite(p.GroupDelayS),
          "a stable cascade's response is not finite");
    }
    Check(std::isfinite(until) && until > 0, "a stable cascade's step span is no positive number");
    for (const StepPoint& p : CascadeStepResponse(*real, until, 64)) {
      Check(std::isfinite(p.Output), "a stable cascade's step is not finite");
    }
  }
  std::vector<double> sweep = {fc / 100, fc / 2, fc, fc * 2, fc * 100};
  if (extraHz > 0 && std::isfinite(extraHz)) sweep.push_back(extraHz);
  const std::vector<ResponsePoint> points = SweepCascade(*real, sweep);
  Check(points.size() == sweep.size(), "a sweep of the wrong length");
  CascadeGainDb(*real, extraHz);
  const CascadeNeededGbw gbw = CalcCascadeNeededGbw(kind, d.Stages, fc);
  Check(std::isnan(gbw.Gbw1Percent) || gbw.Gbw1Percent > 0, "a needed GBW not positive");
}

// The step and the sweep over the spans a user chose.
void CheckUserSpans(const CascadeTransfer& t, const UserSpans& u) {
  if (u.UntilS > 0 && std::isfinite(u.UntilS)) {
    const std::vector<StepPoint> step = CascadeStepResponse(t, u.UntilS, u.StepPoints);
    if (!step.empty()) {
      Check(step.size() == static_cast<std::size_t>(u.StepPoints), "a step of the wrong length");
      for (const StepPoint& p : step) {
        Check(std::isfinite(p.Output), "a step over a chosen span is not finite");
      }
      double final = 1;
      for (const StageTransfer& f : t.Factors) final *= f.Zeros == 0 ? f.Gain / f.Den[0] : 0.0;
      const double span = CascadeStepDurationS(t);
      if (t.Stable && u.StepPoints > 1 && u.UntilS >= span) {
        Check(std::abs(step.back().Output - final) <= 1.001e-3 * std::abs(t.PassBandGain),
              "a step past its default span is not at its final value");
      }
    }
  }
  if (u.FromHz > 0 && u.FromHz < u.ToHz && std::isfinite(u.ToHz) && t.Stable) {
    for (const ResponsePoint& p :
         SweepCascade(t, LogSpacedFrequencies(u.FromHz, u.ToHz, u.SweepPoints))) {
      Check(
          std::isfinite(p.MagnitudeDb) && std::isfinite(p.PhaseDeg) && std::isfinite(p.GroupDelayS),
          "a stable cascade's sweep over a chosen span is not finite");
    }
  }
}

void CheckSpread(const CascadeSettings& s, const CascadeDesign& d, FuzzBytes& in) {
  CascadeSpreadRequest r;
  r.Design = d;
  r.Kind = s.Design.Kind;
  r.FcHz = s.Design.FcHz;
  r.RTolerance = in.Byte() % 8 == 0 ? in.AnyDouble() : in.Byte() / 256.0;
  r.CTolerance = in.Byte() / 256.0;
  r.Samples = 1 + in.Byte() % 4;
  r.Seed = in.Word();
  r.OpAmp = CascadeOpAmp(s);
  r.MarginDb = in.Byte() % 8 == 0 ? in.AnyDouble() : in.Byte() / 64.0;
  r.FsHz = s.FsHz;
  r.AttenuationDb = s.AttenuationDb;
  const CascadeSpread spread = CalcCascadeSpread(r);
  if (spread.Problem) return;
  Check(spread.ThreeDbs.size() == static_cast<std::size_t>(r.Samples) &&
            spread.GainsAtFc.size() == static_cast<std::size_t>(r.Samples),
        "a spread with the wrong number of samples");
  Check(spread.Passing >= 0 && spread.Passing <= r.Samples, "more passing samples than samples");
  for (const double f : spread.ThreeDbs) {
    Check(std::isnan(f) || Positive(f), "a sample's -3 dB frequency is not a positive number");
  }
}

bool SameStages(const CascadeDesign& a, const CascadeDesign& b) {
  if (a.Stages.size() != b.Stages.size()) return false;
  for (std::size_t i = 0; i < a.Stages.size(); ++i) {
    const CascadeStage& x = a.Stages[i];
    const CascadeStage& y = b.Stages[i];
    if (x.Order != y.Order || x.Form != y.Form || x.FromSearch != y.FromSearch) return false;
    for (const auto part : {&StageParts::R1, &StageParts::R2, &StageParts::R3, &StageParts::R4,
                            &StageParts::C1, &StageParts::C2}) {
      if (!SameDouble(x.Parts.*part, y.Parts.*part)) return false;
    }
    for (const auto value :
         {&TransferParameters::Fo, &TransferParameters::Q, &TransferParameters::H}) {
      if (!SameDouble(x.Target.*value, y.Target.*value)) return false;
      if (!SameDouble(x.Result.*value, y.Result.*value)) return false;
    }
  }
  return true;
}

// The report of a design, as the window prints it and `cascade --report` writes it: numbers as
// text or a dash, never "nan" or "inf".
void CheckReport(const CascadeSettings& s, const CascadeDesign& d,
                 const std::optional<CascadeTransfer>& real) {
  CascadeFigures figures;
  const auto requested = CascadeTransferFromTargets(s.Design.Kind, d.Stages);
  if (real && requested) {
    figures = CalcCascadeFigures(*real, *requested, s.Design.FcHz, d.LowPass, s.FsHz);
  }
  const std::string text = CascadeReportText(s, d, figures);
  Check(!text.empty() && text.back() == '\n', "a report that does not end its last line");
  Check(text.find("nan") == std::string::npos && text.find("inf") == std::string::npos,
        "a report shows a number that is no number");
}

// Written as a design file and read back: the same stages. A GBW the file cannot hold (not a
// positive number) is refused by the command line and the window before any file is written.
void CheckRoundTrip(const CascadeSettings& s, const CascadeDesign& d) {
  if (!std::isnan(s.GbwHz) && !Positive(s.GbwHz)) return;
  const std::string text = CascadeDesignFileText(s, d);
  const auto real = CascadeTransferFromParts(s.Design.Kind, d.Stages, CascadeOpAmp(s));
  const Json written = Json::parse(text);
  Check(written["figures"]["stable"].get<bool>() == (real && real->Stable),
        "the figures' stability differs from the transfer's");
  const CascadeFileRead read = ReadCascadeDesignFile(text);
  if (read.Problem) {
    std::fprintf(stderr, "%s\n", CascadeFileProblemText(read).c_str());
    Fail("a written design file does not read back");
  }
  Check(read.Design.Gain == d.Gain || (std::isnan(read.Design.Gain) && std::isnan(d.Gain)),
        "a design file reads back to another gain");
  Check(SameStages(read.Design, d), "a design file reads back to other stages");
  CheckReport(s, d, real);
}

void CheckDesign(const CascadeSettings& s, const CascadeDesign& d, FuzzBytes& in) {
  CheckStages(d, s.Design.Kind);
  CheckCurves(s, d, in.AnyDouble());
  CheckSpread(s, d, in);
  CheckRoundTrip(s, d);
  const UserSpans spans = DrawSpans(in, 1 / s.Design.FcHz, s.Design.FcHz);
  if (const auto real = CascadeTransferFromParts(s.Design.Kind, d.Stages, CascadeOpAmp(s))) {
    CheckUserSpans(*real, spans);
  }
}

void Run(const std::uint8_t* data, std::size_t size) {
  FpRaisingFlags = 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CascadeFileRead quietRead = ReadCascadeDesignFile(text);
  FuzzBytes in(data, size);
  CascadeSettings request = RequestFrom(in);
  CascadeSettings quietSettings = request;
  const CascadeDesign quiet = DesignFromSettings(quietSettings);

  SetFloatingPointExceptionMask();
  const CascadeFileRead read = ReadCascadeDesignFile(text);
  Check(read.Problem == quietRead.Problem && read.Key == quietRead.Key,
        "reading a file depends on whether floating-point exceptions raise");
  const CascadeDesign design = DesignFromSettings(request);
  Check(design.Problem == quiet.Problem && design.ProblemStage == quiet.ProblemStage,
        "the design depends on whether floating-point exceptions raise");

  // A file's design goes through the same calls as a request's; its stages and its round trip
  // (which writes the figures and the needed GBW) are checked here, the rest below.
  if (!read.Problem) {
    CheckStages(read.Design, read.Settings.Design.Kind);
    CheckRoundTrip(read.Settings, read.Design);
  }
  if (!design.Problem) CheckDesign(request, design, in);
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
