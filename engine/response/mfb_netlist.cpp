#include "engine/response/mfb_netlist.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

#include "engine/numeric/number_text.h"
#include "engine/response/response_spans.h"
#include "engine/response/stage_response.h"

namespace {

constexpr int kPrintSteps = 1000;
// The transient lasts until the slowest pole's exponential has fallen to 10⁻⁵: ln(10⁵) of its
// time constants, enough for a step that starts at a hundred times the gain to settle within
// 0.1 % of it.
constexpr double kDecayTimeConstants = 11.512925464970229;  // ln(10⁵)
// A stage with a pole at rest or growing is shown for twenty periods of its fo.
constexpr double kUnsettledPeriods = 20;

const char* ResponseName(MfbResponse response) {
  switch (response) {
    case MfbResponse::LowPass:
      return "low-pass";
    case MfbResponse::HighPass:
      return "high-pass";
    case MfbResponse::BandPass:
      return "band-pass";
  }
  return "";
}

std::string FigureText(double value) {
  return std::isfinite(value) ? ShortestNumberText(value) : std::string("none");
}

// The slowest decay rate and the fastest ringing of the poles, in units of the scale ωo.
struct PoleSpread {
  double SlowestDecay = 0;    // the smallest −Re(pole); not positive when a pole does not decay
  double FastestRinging = 0;  // the largest |pole| of a complex pair
};

// The roots of c2·x² + c1·x + c0 (c2 > 0) folded into the spread.
void AddQuadratic(double c2, double c1, double c0, PoleSpread& spread) {
  const double discriminant = c1 * c1 - 4 * c2 * c0;
  if (discriminant < 0) {
    spread.SlowestDecay = std::min(spread.SlowestDecay, c1 / (2 * c2));
    spread.FastestRinging = std::max(spread.FastestRinging, std::sqrt(c0 / c2));
    return;
  }
  // The root nearer zero, −2·c0 / (c1 + √disc), without the difference that loses it.
  const double root = std::sqrt(discriminant);
  spread.SlowestDecay = std::min(spread.SlowestDecay, c1 + root > 0 ? 2 * c0 / (c1 + root) : 0.0);
}

// The poles of 1 + d1·x + d2·x² + d3·x³ (d3 = 0 for order 2).
PoleSpread SpreadOfPoles(const std::array<double, 4>& d, int order) {
  PoleSpread spread{std::numeric_limits<double>::infinity(), 0};
  if (order == 2) {
    AddQuadratic(d[2], d[1], d[0], spread);
    return spread;
  }
  // A cubic with a positive leading coefficient has a real root where it changes sign; with every
  // coefficient positive that root is negative, within the Cauchy bound.
  const auto cubic = [&d](double x) { return ((d[3] * x + d[2]) * x + d[1]) * x + d[0]; };
  const double bound =
      1 + std::max({std::abs(d[2] / d[3]), std::abs(d[1] / d[3]), std::abs(d[0] / d[3])});
  double lo = -bound;
  double hi = bound;
  for (int i = 0; i < 2000 && lo < hi; ++i) {
    const double mid = lo + (hi - lo) / 2;
    if (mid <= lo || mid >= hi) break;
    (cubic(mid) < 0 ? lo : hi) = mid;
  }
  const double r = lo + (hi - lo) / 2;
  if (!(r < 0)) return PoleSpread{0, 0};
  spread.SlowestDecay = -r;
  // d3·x³ + d2·x² + d1·x + d0 = (x − r)(d3·x² + b1·x + b0), from the two lowest powers.
  const double b0 = -d[0] / r;
  const double b1 = (b0 - d[1]) / r;
  AddQuadratic(d[3], b1, b0, spread);
  return spread;
}

}  // namespace

std::optional<SpiceAnalyses> SizeMfbSpiceAnalyses(MfbResponse response, const MfbParts& parts,
                                                  const OpAmpModel& opAmp) {
  const MfbAnalysis analysis = AnalyseMfbStage(response, parts);
  const std::optional<MfbTransfer> t = MfbTransferFromParts(response, parts, opAmp);
  if (!analysis.Valid() || !t) return std::nullopt;
  const double fo = analysis.Result.Fo;
  const double wo = 2 * std::numbers::pi * fo;
  // The denominator in x = s/ωo.
  std::array<double, 4> d{};
  double scale = 1;
  for (std::size_t i = 0; i < d.size(); ++i) {
    d[i] = t->Den[i] * scale;
    scale *= wo;
  }
  const PoleSpread spread = SpreadOfPoles(d, t->Order);
  SpiceAnalyses a;
  const double span = std::pow(10.0, kDefaultSweepDecadesEachSide);
  a.AcFromHz = fo / span;
  a.AcToHz = fo * span;
  a.AcPointsPerDecade =
      (kDefaultSweepPoints - 1) / static_cast<int>(2 * kDefaultSweepDecadesEachSide);
  double stop = kDecayTimeConstants / (spread.SlowestDecay * wo);
  if (!(spread.SlowestDecay > 0) || !std::isfinite(stop)) stop = kUnsettledPeriods / fo;
  a.TranStopS = stop;
  a.TranStepS = stop / kPrintSteps;
  // At least 100 steps a period of the fastest ringing (fo at the least).
  const double fastest = fo * std::max(1.0, spread.FastestRinging);
  a.TranMaxStepS = std::min(a.TranStepS / 4, 1 / (100 * fastest));
  a.StepRiseS = a.TranMaxStepS * 1e-6;
  return a;
}

std::string MfbSpiceStageLines(MfbResponse response, const MfbParts& p, const OpAmpModel& opAmp,
                               const std::string& suffix, const std::string& in,
                               const std::string& out) {
  const auto name = [&suffix](const char* base) { return std::string(base) + suffix; };
  const std::string x = name("x");
  const std::string n = name("n");
  std::string d;
  switch (response) {
    case MfbResponse::LowPass:
      d += SpicePartLine(name("R1"), in, x, p.R1);
      d += SpicePartLine(name("R2"), x, out, p.R2);
      d += SpicePartLine(name("R3"), x, n, p.R3);
      d += SpicePartLine(name("C1"), n, out, p.C1);
      d += SpicePartLine(name("C2"), x, "0", p.C2);
      break;
    case MfbResponse::HighPass:
      d += SpicePartLine(name("C1"), in, x, p.C1);
      d += SpicePartLine(name("C2"), x, n, p.C2);
      d += SpicePartLine(name("C3"), x, out, p.C3);
      d += SpicePartLine(name("R1"), x, "0", p.R1);
      d += SpicePartLine(name("R2"), out, n, p.R2);
      break;
    case MfbResponse::BandPass:
      d += SpicePartLine(name("R1"), in, x, p.R1);
      d += SpicePartLine(name("R2"), x, "0", p.R2);
      d += SpicePartLine(name("C1"), x, n, p.C1);
      d += SpicePartLine(name("C2"), x, out, p.C2);
      d += SpicePartLine(name("R3"), out, n, p.R3);
      break;
  }
  return d + SpiceOpAmpLine(opAmp, suffix, "0", n, out);
}

std::optional<std::string> MfbSpiceNetlist(MfbResponse response, const MfbParts& p,
                                           const OpAmpModel& opAmp, const SpiceAnalyses& analyses) {
  const MfbAnalysis analysis = AnalyseMfbStage(response, p);
  if (!analysis.Valid() || !MfbTransferFromParts(response, p, opAmp)) return std::nullopt;
  std::string comments = std::string("* multiple-feedback ") + ResponseName(response) + " stage, " +
                         (opAmp.IsIdeal() ? "ideal op-amp" : "single-pole op-amp") + "\n";
  comments += "* fo = " + FigureText(analysis.Result.Fo) +
              " Hz, Q = " + FigureText(analysis.Result.Q) + ", H = -" +
              FigureText(analysis.Result.H) + "\n";
  const double largest =
      response == MfbResponse::HighPass ? std::max({p.C1, p.C2, p.C3}) : std::max(p.C1, p.C2);
  const std::string d = MfbSpiceStageLines(response, p, opAmp, "", "in", "out");
  return SpiceDeck(comments, d, opAmp, analyses, largest);
}

std::optional<std::string> MfbSpiceNetlist(MfbResponse response, const MfbParts& parts,
                                           const OpAmpModel& opAmp) {
  const std::optional<SpiceAnalyses> analyses = SizeMfbSpiceAnalyses(response, parts, opAmp);
  if (!analyses) return std::nullopt;
  return MfbSpiceNetlist(response, parts, opAmp, *analyses);
}
