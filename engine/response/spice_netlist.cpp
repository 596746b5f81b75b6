#include "engine/response/spice_netlist.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "engine/numeric/number_text.h"
#include "engine/response/response_spans.h"
#include "engine/response/stage_response.h"

namespace {

constexpr double kIdealOpAmpGain = 1e9;
constexpr int kPrintSteps = 1000;

// The single-pole op-amp: a current GM·(inp − inn) into RLAG in parallel with CLAG, buffered to
// the output, with GM·RLAG = A0 and RLAG·CLAG = A0 / 2πGBW. The deck is linear, so the Newton
// iterations of a time step solve the same equations and agree at once, up to the rounding of
// each capacitor's companion current (2·C·v/Δt, added and taken away again); that rounding must
// stay below the tolerances the deck asks for. With RLAG at 1 GΩ, CLAG is 0.16 nF at 1 MHz. A gain
// node of A0·(inp − inn) behind 1 Ω and 0.16 F gives the same A(s) with a companion current 1e9
// times larger: its iterations did not agree, ngspice cut the step by 8 time after time and the
// transient stalled at steps of 1e-15 s.
constexpr double kLagResistance = 1e9;

// The op-amp's pole capacitor, A0 / (2π·GBW·RLAG).
double LagCapacitance(const OpAmpModel& opAmp) {
  return opAmp.OpenLoopGain / (2 * std::numbers::pi * opAmp.GbwHz) / kLagResistance;
}

// ngspice sizes each time step so that the truncation error of a capacitor's charge stays within
// reltol of the charge, or of chgtol where the charge is smaller. A capacitor whose charge is
// still near zero (a high-pass stage's capacitors, uncharged when the input's edge arrives) has
// only the floor reltol·chgtol; below the rounding of the charge, C·v·2⁻⁵², that rounding looks
// like truncation error and ngspice cuts the step until it stops with "timestep too small"
// (chgtol = 1e-18 failed so from 0.16 µF, 1e-14 at 1.5 mF). So chgtol is the largest capacitor's
// charge at 10 nV, rounded up to a decade: reltol·chgtol is at least 45 times that capacitor's
// rounding at 1 V, and a charge that small is nothing the curves show.
constexpr double kChargeToleranceVolts = 1e-8;

// prefix followed by suffix ("R1" and "_2").
std::string Name(const char* prefix, const std::string& suffix) {
  std::string name(prefix);
  name += suffix;
  return name;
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

std::string SpicePartLine(const std::string& name, const std::string& from, const std::string& to,
                          double value) {
  return name + " " + from + " " + to + " " + ShortestNumberText(value) + "\n";
}

std::string SpiceOpAmpLine(const OpAmpModel& opAmp, const std::string& suffix,
                           const std::string& nonInverting, const std::string& inverting,
                           const std::string& out) {
  if (opAmp.IsIdeal()) {
    return Name("EOPAMP", suffix) + " " + out + " 0 " + nonInverting + " " + inverting + " " +
           ShortestNumberText(kIdealOpAmpGain) + "\n";
  }
  return Name("XOPAMP", suffix) + " " + nonInverting + " " + inverting + " " + out + " opamp\n";
}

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

std::string SpiceDeckEnd(const OpAmpModel& opAmp, const SpiceAnalyses& analyses,
                         double largestCapacitanceF) {
  double largest = largestCapacitanceF;
  if (!opAmp.IsIdeal()) largest = std::fmax(largest, LagCapacitance(opAmp));
  // The decade at or above, for a short number in the deck: read from its text, since pow(10, n)
  // is not exact in every maths library (MinGW's gives 1.0000000000000017e-16).
  const double decade = std::ceil(
      std::log10(std::fmax(kChargeToleranceVolts * largest, std::numeric_limits<double>::min())));
  const double chargeTolerance =
      std::strtod(("1e" + std::to_string(static_cast<int>(decade))).c_str(), nullptr);
  std::string s;
  if (!opAmp.IsIdeal()) {
    const double a0 = opAmp.OpenLoopGain;
    s +=
        "* A(s) = A0 / (1 + s*A0 / (2*pi*GBW)), GBW = " + ShortestNumberText(opAmp.GbwHz) + " Hz\n";
    s += "* GM*(inp-inn) into RLAG || CLAG: GM*RLAG = A0, RLAG*CLAG = A0 / (2*pi*GBW)\n";
    s += ".subckt opamp inp inn out\n";
    s += "GGAIN 0 lag inp inn " + ShortestNumberText(a0 / kLagResistance) + "\n";
    s += "RLAG lag 0 " + ShortestNumberText(kLagResistance) + "\n";
    s += "CLAG lag 0 " + ShortestNumberText(LagCapacitance(opAmp)) + "\n";
    s += "EOUT out 0 lag 0 1\n";
    s += ".ends opamp\n";
  }
  s += ".options reltol=1e-6 vntol=1e-12 abstol=1e-15 chgtol=" +
       ShortestNumberText(chargeTolerance) + " trtol=1\n";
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

std::string SpiceStageLines(FilterKind kind, int order, StageForm form, const StageParts& p,
                            const OpAmpModel& opAmp, const std::string& suffix,
                            const std::string& in, const std::string& out) {
  const std::string a = Name("a", suffix);
  const std::string b = Name("b", suffix);
  std::string d;
  if (order == 1) {
    if (kind == FilterKind::LowPass) {
      d += SpicePartLine(Name("R1", suffix), in, b, p.R1);
      d += SpicePartLine(Name("C1", suffix), b, "0", p.C1);
    } else {
      d += SpicePartLine(Name("C1", suffix), in, b, p.C1);
      d += SpicePartLine(Name("R1", suffix), b, "0", p.R1);
    }
  } else if (kind == FilterKind::LowPass) {
    d += SpicePartLine(Name("R1", suffix), in, a, p.R1);
    d += SpicePartLine(Name("R2", suffix), a, b, p.R2);
    d += SpicePartLine(Name("C1", suffix), a, out, p.C1);
    d += SpicePartLine(Name("C2", suffix), b, "0", p.C2);
  } else {
    d += SpicePartLine(Name("C1", suffix), in, a, p.C1);
    d += SpicePartLine(Name("C2", suffix), a, b, p.C2);
    d += SpicePartLine(Name("R1", suffix), a, out, p.R1);
    d += SpicePartLine(Name("R2", suffix), b, "0", p.R2);
  }
  std::string inverting = out;
  if (HasGainResistors(form)) {
    inverting = Name("n", suffix);
    d += SpicePartLine(Name("R3", suffix), inverting, "0", p.R3);
    d += SpicePartLine(Name("R4", suffix), out, inverting, p.R4);
  }
  return d + SpiceOpAmpLine(opAmp, suffix, b, inverting, out);
}

std::optional<std::string> SpiceDeck(const std::string& comments, const std::string& circuit,
                                     const OpAmpModel& opAmp, const SpiceAnalyses& analyses,
                                     double largestCapacitanceF) {
  if (!UsableAnalyses(analyses) || !IsPositiveNumber(largestCapacitanceF)) return std::nullopt;
  // An op-amp so slow that its pole's time constant (A0 / 2πGBW) leaves the doubles has no deck.
  if (!opAmp.IsIdeal() && !IsPositiveNumber(LagCapacitance(opAmp))) {
    return std::nullopt;
  }
  return comments + "VIN in 0 DC 0 AC 1 PWL(0 0 " + ShortestNumberText(analyses.StepRiseS) +
         " 1)\n" + circuit + SpiceDeckEnd(opAmp, analyses, largestCapacitanceF);
}

std::optional<std::string> SpiceNetlist(FilterKind kind, StageForm form, const StageParts& p,
                                        const OpAmpModel& opAmp, const SpiceAnalyses& analyses) {
  const std::optional<StageTransfer> transfer = StageTransferFromParts(kind, form, p, opAmp);
  if (!transfer) return std::nullopt;
  const TransferParameters pair = PolePairParameters(*transfer);
  std::string comments = std::string("* Sallen-Key ") + KindName(kind) + " stage, " +
                         FormName(form) + ", " +
                         (opAmp.IsIdeal() ? "ideal op-amp" : "single-pole op-amp") + "\n";
  comments += "* fo = " + FigureText(pair.Fo) + " Hz, Q = " + FigureText(pair.Q) +
              ", H = " + ShortestNumberText(transfer->PassBandGain) + "\n";
  return SpiceDeck(comments, SpiceStageLines(kind, 2, form, p, opAmp, "", "in", "out"), opAmp,
                   analyses, std::fmax(p.C1, p.C2));
}

std::optional<std::string> SpiceNetlist(FilterKind kind, StageForm form, const StageParts& parts,
                                        const OpAmpModel& opAmp) {
  const std::optional<StageTransfer> transfer = StageTransferFromParts(kind, form, parts, opAmp);
  if (!transfer) return std::nullopt;
  return SpiceNetlist(kind, form, parts, opAmp, SizeSpiceAnalyses(*transfer));
}
