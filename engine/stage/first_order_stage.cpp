/*
 * Analyses and designs the first-order stage: the design rounds each part to its series, then
 * hands the rounded parts to the analysis, so Result and Valid describe the parts actually chosen
 * rather than the targets.
 */
#include "engine/stage/first_order_stage.h"

#include <cmath>
#include <numbers>

#include "engine/numeric/e_series.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

bool PositiveFinite(double x) { return x > 0 && std::isfinite(x); }

}  // namespace

std::optional<TransferParameters> AnalyseFirstOrderStage(StageForm form, const StageParts& p) {
  if (!PositiveFinite(p.R1) || !PositiveFinite(p.C1)) return std::nullopt;
  TransferParameters t;
  t.Fo = 1 / (kTwoPi * p.R1 * p.C1);
  t.H = 1;
  if (HasGainResistors(form)) {
    if (!PositiveFinite(p.R3) || !(p.R4 >= 0 && std::isfinite(p.R4))) return std::nullopt;
    t.H = 1 + p.R4 / p.R3;
  }
  if (!PositiveFinite(t.Fo) || !std::isfinite(t.H)) return std::nullopt;
  return t;
}

FirstOrderDesign DesignFirstOrderStage(double foHz, double h, double referenceZ,
                                       std::int32_t eSeriesR, std::int32_t eSeriesC) {
  FirstOrderDesign d;
  // A gain below 1 is refused because R4 = (h − 1)·R3 would be negative; any failed check returns
  // the default design, not valid, with NaN parts.
  if (!PositiveFinite(foHz) || !PositiveFinite(referenceZ) || !(h >= 1 && std::isfinite(h))) {
    return d;
  }
  d.Form = h == 1 ? StageForm::Follower : StageForm::Gain;
  StageParts& u = d.Unrounded;
  StageParts& p = d.Parts;
  const double w = kTwoPi * foHz;
  u.R1 = referenceZ;
  p.R1 = RoundToESeries(u.R1, eSeriesR);
  u.C1 = 1 / (w * p.R1);
  p.C1 = RoundToESeries(u.C1, eSeriesC);
  // Recomputing R1 from the rounded C1 lets R1's own rounding offset the error that C1's rounding
  // left in fo.
  u.R1 = 1 / (w * p.C1);
  p.R1 = RoundToESeries(u.R1, eSeriesR);
  if (d.Form == StageForm::Gain) {
    u.R3 = referenceZ;
    p.R3 = RoundToESeries(u.R3, eSeriesR);
    u.R4 = (h - 1) * p.R3;
    p.R4 = RoundToESeries(u.R4, eSeriesR);
  }
  const std::optional<TransferParameters> result = AnalyseFirstOrderStage(d.Form, p);
  if (!result) return d;
  d.Result = *result;
  d.Valid = true;
  return d;
}
