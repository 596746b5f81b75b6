#include "engine/aids/needed_gbw.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/response/stage_response.h"
#include "engine/stage/first_order_stage.h"
#include "engine/stage/stage_transfer.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kHighestDecades = 9;  // the scan starts at 10^9 fo
constexpr double kLowestDecades = -3;  // and ends at 10^-3 fo
constexpr int kStepsPerDecade = 64;
constexpr double kBracketWidth = 1e-9;  // relative
constexpr int kLastStep = static_cast<int>((kHighestDecades - kLowestDecades) * kStepsPerDecade);

std::optional<TransferParameters> PolePair(const TransferWithOpAmp& transfer,
                                           const OpAmpModel& model) {
  const std::optional<StageTransfer> t = transfer(model);
  if (!t) return std::nullopt;
  return PolePairParameters(*t);
}

TransferWithOpAmp SallenKey(FilterKind kind, StageForm form, const StageParts& parts) {
  return [kind, form, &parts](const OpAmpModel& model) {
    return StageTransferFromParts(kind, form, parts, model);
  };
}

double Deviation(const TransferParameters& ideal, const std::optional<TransferParameters>& pair) {
  if (!pair) return kNoValue;
  if (!(pair->Fo > 0) || !(pair->Q > 0) || !std::isfinite(pair->Q)) return kInf;
  return std::max(std::fabs(pair->Fo / ideal.Fo - 1), std::fabs(pair->Q / ideal.Q - 1));
}

// The first-order stage's deviation: its −3 dB frequency with the amplifier's pole fp behind
// the RC pole fo, against fo. With a = fo², b = fp² and x = f², the low-pass's
// (1 + x/a)(1 + x/b) = 2 gives x = 2ab / (√(a² + 6ab + b²) + a + b); the high-pass's
// (x/a) / ((1 + x/a)(1 + x/b)) = 1/2 gives x² + (a − b)x + ab = 0, whose lower root
// 2ab / (b − a + √((b − a)² − 4ab)) is its corner, and which has none (the gain never comes
// within 3 dB of the pass band's) while fp < (1 + √2)·fo.
double FirstOrderDeviation(FilterKind kind, double foHz, double poleHz) {
  const double a = foHz * foHz;
  const double b = poleHz * poleHz;
  if (!std::isfinite(b)) return 0;
  double x = 0;
  if (kind == FilterKind::LowPass) {
    x = 2 * a * b / (std::sqrt(a * a + 6 * a * b + b * b) + a + b);
  } else {
    const double discriminant = (b - a) * (b - a) - 4 * a * b;
    if (!(b > a) || !(discriminant >= 0)) return kInf;
    x = 2 * a * b / (b - a + std::sqrt(discriminant));
  }
  const double deviation = std::fabs(std::sqrt(x) / foHz - 1);
  return std::isnan(deviation) ? kInf : deviation;
}

// The amplifier's closed-loop pole of a first-order stage of gain G: GBW·(G + A0)/(G·A0).
double AmplifierPoleHz(double gbwHz, double gain, double openLoopGain) {
  return gbwHz * (gain + openLoopGain) / (gain * openLoopGain);
}

// The scan shared by both kinds of stage: from 10^9 fo down, as the header describes; passes(G)
// says whether the deviation at G stays within the tolerance.
template <class Passes>
double ScanNeededGbw(double fo, Passes&& passes) {
  const auto gbwAt = [&](int step) {
    return fo * std::pow(10.0, kHighestDecades - static_cast<double>(step) / kStepsPerDecade);
  };
  // The whole scan lies within the double range, or there is no answer.
  if (!std::isfinite(gbwAt(0)) || !(gbwAt(kLastStep) >= std::numeric_limits<double>::min())) {
    return kNoValue;
  }
  if (!passes(gbwAt(0))) return kNoValue;
  for (int step = 1; step <= kLastStep; ++step) {
    if (passes(gbwAt(step))) continue;
    double hi = gbwAt(step - 1);  // passes
    double lo = gbwAt(step);      // fails
    // The geometric mean, taken apart where lo·hi overflows; each step halves the
    // bracket's logarithm, so the count stays small from any bracket of one step.
    for (int i = 0; i < 200 && hi / lo - 1 > kBracketWidth; ++i) {
      double mid = std::sqrt(lo * hi);
      if (!std::isfinite(mid)) mid = std::sqrt(lo) * std::sqrt(hi);
      (passes(mid) ? hi : lo) = mid;
    }
    return hi;
  }
  return gbwAt(kLastStep);
}

}  // namespace

double GbwDeviation(FilterKind kind, StageForm form, const StageParts& parts, double gbwHz,
                    double openLoopGain) {
  const TransferWithOpAmp transfer = SallenKey(kind, form, parts);
  const auto ideal = PolePair(transfer, OpAmpModel::Ideal());
  if (!ideal || !(ideal->Q > 0)) return kNoValue;
  return Deviation(*ideal, PolePair(transfer, OpAmpModel::SinglePole(gbwHz, openLoopGain)));
}

double CalcNeededGbw(FilterKind kind, StageForm form, const StageParts& parts, double tolerance,
                     double openLoopGain) {
  return CalcNeededGbwOf(SallenKey(kind, form, parts), tolerance, false, openLoopGain);
}

double CalcNeededGbwOf(const TransferWithOpAmp& transfer, double tolerance, bool centreGain,
                       double openLoopGain) {
  const auto ideal = PolePair(transfer, OpAmpModel::Ideal());
  if (!ideal || !(ideal->Fo > 0) || !(ideal->Q > 0) || !std::isfinite(ideal->Q) ||
      !(tolerance > 0)) {
    return kNoValue;
  }
  double idealCentreDb = kNoValue;
  if (centreGain) {
    const std::optional<StageTransfer> t = transfer(OpAmpModel::Ideal());
    if (!t) return kNoValue;
    idealCentreDb = EvaluateResponse(*t, ideal->Fo).MagnitudeDb;
  }
  const auto passes = [&](double gbw) {
    const OpAmpModel opAmp = OpAmpModel::SinglePole(gbw, openLoopGain);
    const std::optional<StageTransfer> t = transfer(opAmp);
    const std::optional<TransferParameters> pair =
        t ? std::optional<TransferParameters>(PolePairParameters(*t)) : std::nullopt;
    double deviation = Deviation(*ideal, pair);
    if (centreGain && t) {
      const double ratio =
          std::pow(10.0, (EvaluateResponse(*t, ideal->Fo).MagnitudeDb - idealCentreDb) / 20);
      deviation = std::max(deviation, std::fabs(ratio - 1));
    }
    return deviation <= tolerance;
  };
  return ScanNeededGbw(ideal->Fo, passes);
}

double CalcFirstOrderNeededGbw(FilterKind kind, StageForm form, const StageParts& parts,
                               double tolerance, double openLoopGain) {
  const std::optional<TransferParameters> ideal = AnalyseFirstOrderStage(form, parts);
  if (!ideal || !(ideal->Fo > 0 && std::isfinite(ideal->Fo)) ||
      !(ideal->H > 0 && std::isfinite(ideal->H)) || !(tolerance > 0) ||
      !(openLoopGain > 0 && std::isfinite(openLoopGain))) {
    return kNoValue;
  }
  const auto passes = [&](double gbw) {
    return FirstOrderDeviation(kind, ideal->Fo, AmplifierPoleHz(gbw, ideal->H, openLoopGain)) <=
           tolerance;
  };
  return ScanNeededGbw(ideal->Fo, passes);
}

NeededGbw CalcNeededGbws(FilterKind kind, StageForm form, const StageParts& parts,
                         double openLoopGain) {
  return {CalcNeededGbw(kind, form, parts, 0.01, openLoopGain),
          CalcNeededGbw(kind, form, parts, 0.05, openLoopGain)};
}

NeededGbw CalcNeededGbwsOf(const TransferWithOpAmp& transfer, bool centreGain,
                           double openLoopGain) {
  return {CalcNeededGbwOf(transfer, 0.01, centreGain, openLoopGain),
          CalcNeededGbwOf(transfer, 0.05, centreGain, openLoopGain)};
}

NeededGbw CalcFirstOrderNeededGbws(FilterKind kind, StageForm form, const StageParts& parts,
                                   double openLoopGain) {
  return {CalcFirstOrderNeededGbw(kind, form, parts, 0.01, openLoopGain),
          CalcFirstOrderNeededGbw(kind, form, parts, 0.05, openLoopGain)};
}
