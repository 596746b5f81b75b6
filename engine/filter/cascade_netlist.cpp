#include "engine/filter/cascade_netlist.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "engine/filter/cascade_step.h"
#include "engine/filter/cascade_transfer.h"
#include "engine/numeric/number_text.h"
#include "engine/response/stage_response.h"

namespace {

constexpr double kIdealOpAmpGain = 1e9;
constexpr int kPrintSteps = 1000;

// prefix followed by suffix ("R1" and "_2"), built by appending.
std::string Name(const char* prefix, const std::string& suffix) {
  std::string name(prefix);
  name += suffix;
  return name;
}

std::string Line(const std::string& name, const std::string& from, const std::string& to,
                 double value) {
  return name + " " + from + " " + to + " " + ShortestNumberText(value) + "\n";
}

std::string OpAmp(const OpAmpModel& opAmp, const std::string& suffix, const std::string& plus,
                  const std::string& minus, const std::string& out) {
  if (opAmp.IsIdeal()) {
    return Name("EOPAMP", suffix) + " " + out + " 0 " + plus + " " + minus + " " +
           ShortestNumberText(kIdealOpAmpGain) + "\n";
  }
  return Name("XOPAMP", suffix) + " " + plus + " " + minus + " " + out + " opamp\n";
}

// One stage's lines between the nodes in and out.
std::string Stage(FilterKind kind, const CascadeStage& s, const OpAmpModel& opAmp,
                  const std::string& k, const std::string& in, const std::string& out) {
  const StageParts& p = s.Parts;
  const std::string a = Name("a", k);
  const std::string b = Name("b", k);
  std::string d;
  if (s.Order == 1) {
    if (kind == FilterKind::LowPass) {
      d += Line(Name("R1", k), in, b, p.R1);
      d += Line(Name("C1", k), b, "0", p.C1);
    } else {
      d += Line(Name("C1", k), in, b, p.C1);
      d += Line(Name("R1", k), b, "0", p.R1);
    }
  } else if (kind == FilterKind::LowPass) {
    d += Line(Name("R1", k), in, a, p.R1);
    d += Line(Name("R2", k), a, b, p.R2);
    d += Line(Name("C1", k), a, out, p.C1);
    d += Line(Name("C2", k), b, "0", p.C2);
  } else {
    d += Line(Name("C1", k), in, a, p.C1);
    d += Line(Name("C2", k), a, b, p.C2);
    d += Line(Name("R1", k), a, out, p.R1);
    d += Line(Name("R2", k), b, "0", p.R2);
  }
  std::string inverting = out;
  if (HasGainResistors(s.Form)) {
    inverting = Name("n", k);
    d += Line(Name("R3", k), inverting, "0", p.R3);
    d += Line(Name("R4", k), out, inverting, p.R4);
  }
  return d + OpAmp(opAmp, k, b, inverting, out);
}

}  // namespace

std::optional<std::string> CascadeSpiceNetlist(FilterKind kind,
                                               const std::vector<CascadeStage>& stages,
                                               const OpAmpModel& opAmp,
                                               const SpiceAnalyses& analyses) {
  if (!CascadeTransferFromParts(kind, stages, opAmp)) return std::nullopt;
  std::string s = std::string("* Sallen-Key ") +
                  (kind == FilterKind::LowPass ? "low-pass" : "high-pass") + " cascade of " +
                  std::to_string(stages.size()) + " stages, " +
                  (opAmp.IsIdeal() ? "ideal op-amps" : "single-pole op-amps") + "\n";
  for (std::size_t i = 0; i < stages.size(); ++i) {
    const CascadeStage& st = stages[i];
    s += "* stage " + std::to_string(i + 1) + ": order " + std::to_string(st.Order) +
         ", fo = " + ShortestNumberText(st.Result.Fo) + " Hz";
    if (st.Order == 2) s += ", Q = " + ShortestNumberText(st.Result.Q);
    s += ", H = " + ShortestNumberText(st.Result.H) + "\n";
  }
  s += "VIN in 0 DC 0 AC 1 PWL(0 0 " + ShortestNumberText(analyses.StepRiseS) + " 1)\n";
  std::string in = "in";
  for (std::size_t i = 0; i < stages.size(); ++i) {
    const std::string k = Name("_", std::to_string(i + 1));
    const std::string out = i + 1 == stages.size() ? "out" : Name("o", std::to_string(i + 1));
    s += Stage(kind, stages[i], opAmp, k, in, out);
    in = out;
  }
  return s + SpiceDeckEnd(opAmp, analyses);
}

std::optional<SpiceAnalyses> SizeCascadeSpiceAnalyses(FilterKind kind,
                                                      const std::vector<CascadeStage>& stages,
                                                      const OpAmpModel& opAmp, double fcHz) {
  const auto t = CascadeTransferFromParts(kind, stages, opAmp);
  if (!t || !(fcHz > 0 && std::isfinite(fcHz))) return std::nullopt;
  SpiceAnalyses a;
  const double span = std::pow(10.0, kDefaultSweepDecadesEachSide);
  a.AcFromHz = fcHz / span;
  a.AcToHz = fcHz * span;
  a.AcPointsPerDecade =
      (kDefaultSweepPoints - 1) / static_cast<int>(2 * kDefaultSweepDecadesEachSide);
  double stop = CascadeStepDurationS(*t);
  if (!std::isfinite(stop)) stop = 20 / fcHz;
  a.TranStopS = stop;
  a.TranStepS = stop / kPrintSteps;
  double fastest = fcHz;
  // At least 100 steps a period of the fastest ringing (each pole pair's fo at the most).
  for (const StageTransfer& f : t->Factors) {
    if (f.Order == 1) continue;
    const double pair = PolePairParameters(f).Fo;
    if (std::isfinite(pair)) fastest = std::max(fastest, pair);
  }
  a.TranMaxStepS = std::min(a.TranStepS / 4, 1 / (100 * fastest));
  a.StepRiseS = a.TranMaxStepS * 1e-6;
  return a;
}

std::optional<std::string> CascadeSpiceNetlist(FilterKind kind,
                                               const std::vector<CascadeStage>& stages,
                                               const OpAmpModel& opAmp, double fcHz) {
  const std::optional<SpiceAnalyses> a = SizeCascadeSpiceAnalyses(kind, stages, opAmp, fcHz);
  if (!a) return std::nullopt;
  return CascadeSpiceNetlist(kind, stages, opAmp, *a);
}
