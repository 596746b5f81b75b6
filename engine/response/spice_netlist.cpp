#include "engine/response/spice_netlist.h"

#include <cmath>
#include <numbers>

#include "engine/numeric/number_text.h"
#include "engine/response/response_spans.h"
#include "engine/response/stage_response.h"

namespace {

constexpr double kIdealOpAmpGain = 1e9;
constexpr int kPrintSteps = 1000;

std::string Line(const char* name, const char* from, const char* to, double value) {
  return std::string(name) + " " + from + " " + to + " " + ShortestNumberText(value) + "\n";
}

const char* KindName(FilterKind kind) {
  return kind == FilterKind::LowPass ? "low-pass" : "high-pass";
}

const char* FormName(StageForm form) {
  switch (form) {
    case StageForm::Follower:
      return "unity-gain follower";
    case StageForm::Gain:
      return "gain resistors";
    case StageForm::EqualComponents:
      return "equal components";
  }
  return "";
}

// A figure of the comment line: the number, or "none" where there is none (the pole pair of an
// unstable stage may have no fo or Q).
std::string FigureText(double value) {
  return std::isfinite(value) ? ShortestNumberText(value) : std::string("none");
}

bool IsPositiveNumber(double v) { return std::isfinite(v) && v > 0; }

// Whether the analyses can be written as a deck the simulator reads.
bool UsableAnalyses(const SpiceAnalyses& a) {
  return IsPositiveNumber(a.AcFromHz) && IsPositiveNumber(a.AcToHz) && a.AcFromHz <= a.AcToHz &&
         a.AcPointsPerDecade > 0 && IsPositiveNumber(a.TranStepS) &&
         IsPositiveNumber(a.TranStopS) && IsPositiveNumber(a.TranMaxStepS) &&
         IsPositiveNumber(a.StepRiseS);
}

}  // namespace

SpiceAnalyses SizeSpiceAnalyses(const StageTransfer& transfer) {
  SpiceAnalyses a;
  const double fo = transfer.NominalFoHz();
  const FrequencySpan sweep = DefaultSweepSpan(transfer);
  a.AcFromHz = sweep.FromHz;
  a.AcToHz = sweep.ToHz;
  a.AcPointsPerDecade =
      (kDefaultSweepPoints - 1) / static_cast<int>(2 * kDefaultSweepDecadesEachSide);
  const double stop = DefaultStepSpanS(transfer);
  a.TranStopS = stop;
  a.TranStepS = stop / kPrintSteps;
  // At least 100 steps a period of the fastest ringing (the pole pair's fo at the most).
  double fastest = fo;
  const TransferParameters pair = PolePairParameters(transfer);
  if (std::isfinite(pair.Fo) && pair.Fo > fastest) fastest = pair.Fo;
  a.TranMaxStepS = std::min(a.TranStepS / 4, 1 / (100 * fastest));
  a.StepRiseS = a.TranMaxStepS * 1e-6;
  return a;
}

std::string SpiceDeckEnd(const OpAmpModel& opAmp, const SpiceAnalyses& analyses) {
  std::string s;
  if (!opAmp.IsIdeal()) {
    const double a0 = opAmp.OpenLoopGain;
    s +=
        "* A(s) = A0 / (1 + s*A0 / (2*pi*GBW)), GBW = " + ShortestNumberText(opAmp.GbwHz) + " Hz\n";
    s += ".subckt opamp inp inn out\n";
    s += "EGAIN pole 0 inp inn " + ShortestNumberText(a0) + "\n";
    s += "RPOLE pole lag 1\n";
    s += "CPOLE lag 0 " + ShortestNumberText(a0 / (2 * std::numbers::pi * opAmp.GbwHz)) + "\n";
    s += "EOUT out 0 lag 0 1\n";
    s += ".ends opamp\n";
  }
  s += ".options reltol=1e-6 vntol=1e-12 abstol=1e-15 chgtol=1e-18 trtol=1\n";
  s += ".save v(out)\n";
  s += ".ac dec " + std::to_string(analyses.AcPointsPerDecade) + " " +
       ShortestNumberText(analyses.AcFromHz) + " " + ShortestNumberText(analyses.AcToHz) + "\n";
  s += ".tran " + ShortestNumberText(analyses.TranStepS) + " " +
       ShortestNumberText(analyses.TranStopS) + " 0 " + ShortestNumberText(analyses.TranMaxStepS) +
       "\n";
  s += ".print ac vdb(out) vp(out)\n";
  s += ".print tran v(out)\n";
  s += ".end\n";
  return s;
}

std::optional<std::string> SpiceNetlist(FilterKind kind, StageForm form, const StageParts& p,
                                        const OpAmpModel& opAmp, const SpiceAnalyses& analyses) {
  const std::optional<StageTransfer> transfer = StageTransferFromParts(kind, form, p, opAmp);
  if (!transfer || !UsableAnalyses(analyses)) return std::nullopt;
  const bool gainResistors = HasGainResistors(form);
  const TransferParameters pair = PolePairParameters(*transfer);

  std::string s = std::string("* Sallen-Key ") + KindName(kind) + " stage, " + FormName(form) +
                  ", " + (opAmp.IsIdeal() ? "ideal op-amp" : "single-pole op-amp") + "\n";
  s += "* fo = " + FigureText(pair.Fo) + " Hz, Q = " + FigureText(pair.Q) +
       ", H = " + ShortestNumberText(transfer->PassBandGain) + "\n";
  s += "VIN in 0 DC 0 AC 1 PWL(0 0 " + ShortestNumberText(analyses.StepRiseS) + " 1)\n";
  if (kind == FilterKind::LowPass) {
    s += Line("R1", "in", "a", p.R1);
    s += Line("R2", "a", "b", p.R2);
    s += Line("C1", "a", "out", p.C1);
    s += Line("C2", "b", "0", p.C2);
  } else {
    s += Line("C1", "in", "a", p.C1);
    s += Line("C2", "a", "b", p.C2);
    s += Line("R1", "a", "out", p.R1);
    s += Line("R2", "b", "0", p.R2);
  }
  const char* inverting = "out";
  if (gainResistors) {
    s += Line("R3", "n", "0", p.R3);
    s += Line("R4", "out", "n", p.R4);
    inverting = "n";
  }
  if (opAmp.IsIdeal()) {
    s += std::string("EOPAMP out 0 b ") + inverting + " " + ShortestNumberText(kIdealOpAmpGain) +
         "\n";
  } else {
    s += std::string("XOPAMP b ") + inverting + " out opamp\n";
  }
  return s + SpiceDeckEnd(opAmp, analyses);
}

std::optional<std::string> SpiceNetlist(FilterKind kind, StageForm form, const StageParts& parts,
                                        const OpAmpModel& opAmp) {
  const std::optional<StageTransfer> transfer = StageTransferFromParts(kind, form, parts, opAmp);
  if (!transfer) return std::nullopt;
  return SpiceNetlist(kind, form, parts, opAmp, SizeSpiceAnalyses(*transfer));
}
