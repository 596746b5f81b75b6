#include "engine/aids/needed_gbw.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/stage/stage_transfer.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kHighestDecades = 9;  // the scan starts at 10^9 fo
constexpr double kLowestDecades = -3;  // and ends at 10^-3 fo
constexpr int kStepsPerDecade = 64;
constexpr double kBracketWidth = 1e-9;  // relative
constexpr int kLastStep = static_cast<int>((kHighestDecades - kLowestDecades) * kStepsPerDecade);

std::optional<TransferParameters> PolePair(FilterKind kind, StageForm form, const StageParts& p,
                                           const OpAmpModel& model) {
  const std::optional<StageTransfer> t = StageTransferFromParts(kind, form, p, model);
  if (!t) return std::nullopt;
  return PolePairParameters(*t);
}

double Deviation(const TransferParameters& ideal, const std::optional<TransferParameters>& pair) {
  if (!pair) return kNoValue;
  if (!(pair->Fo > 0) || !(pair->Q > 0) || !std::isfinite(pair->Q)) return kInf;
  return std::max(std::fabs(pair->Fo / ideal.Fo - 1), std::fabs(pair->Q / ideal.Q - 1));
}

}  // namespace

double GbwDeviation(FilterKind kind, StageForm form, const StageParts& parts, double gbwHz,
                    double openLoopGain) {
  const auto ideal = PolePair(kind, form, parts, OpAmpModel::Ideal());
  if (!ideal || !(ideal->Q > 0)) return kNoValue;
  return Deviation(*ideal,
                   PolePair(kind, form, parts, OpAmpModel::SinglePole(gbwHz, openLoopGain)));
}

double CalcNeededGbw(FilterKind kind, StageForm form, const StageParts& parts, double tolerance,
                     double openLoopGain) {
  const auto ideal = PolePair(kind, form, parts, OpAmpModel::Ideal());
  if (!ideal || !(ideal->Fo > 0) || !(ideal->Q > 0) || !std::isfinite(ideal->Q) ||
      !(tolerance > 0)) {
    return kNoValue;
  }
  const auto passes = [&](double gbw) {
    return Deviation(*ideal, PolePair(kind, form, parts,
                                      OpAmpModel::SinglePole(gbw, openLoopGain))) <= tolerance;
  };
  const auto gbwAt = [&](int step) {
    return ideal->Fo *
           std::pow(10.0, kHighestDecades - static_cast<double>(step) / kStepsPerDecade);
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

NeededGbw CalcNeededGbws(FilterKind kind, StageForm form, const StageParts& parts,
                         double openLoopGain) {
  return {CalcNeededGbw(kind, form, parts, 0.01, openLoopGain),
          CalcNeededGbw(kind, form, parts, 0.05, openLoopGain)};
}
