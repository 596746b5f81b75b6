/*
 * Builds the text of the cascade figures table. CascadeFigureCaption gives each row's Japanese
 * caption, and CascadeFigureValues gives every row's value in one array, in the same order as the
 * captions' switch. Missing figures print as kNoFigureText.
 */
#include "engine/filter/cascade_figures_text.h"

#include <cmath>

#include "engine/numeric/figure_text.h"

namespace {

// Levels and shares read best as plain numbers: "0.274dB" rather than "273.820mdB".
std::string Fixed(double value, const char* unit, int decimals) {
  // NaN and the infinities print as the no-figure text rather than as a number.
  if (!std::isfinite(value)) return std::string(kNoFigureText);
  return DecimalText(value, decimals) + unit;
}

}  // namespace

std::string CascadeFigureCaption(CascadeFigureRow row) {
  switch (row) {
    case CascadeFigureRow::Order:
      return "次数";
    case CascadeFigureRow::Gain:
      return "全体の利得 H";
    case CascadeFigureRow::Cutoff:
      // The caption prints the cutoff level itself, −3.01 at two decimals, so it follows
      // kCutoffLevelDb.
      return "遮断周波数 (" + DecimalText(kCutoffLevelDb, 2) + "dB)";
    case CascadeFigureRow::Ripple:
      return "通過域リップル";
    case CascadeFigureRow::Attenuation:
      return "fs での減衰量";
    case CascadeFigureRow::Deviation:
      return "指定値との最大差";
    case CascadeFigureRow::Overshoot:
      return "オーバーシュート";
    case CascadeFigureRow::Settling:
      return "整定時間 (1%)";
    case CascadeFigureRow::DelayAtDc:
      return "群遅延 (DC)";
    case CascadeFigureRow::DelayPeak:
      return "群遅延の最大";
  }
  // This is reached only for a value outside the listed rows, and gives an empty caption.
  return {};
}

std::array<std::string, kCascadeFigureRows> CascadeFigureValues(const CascadeSettings& settings,
                                                                const CascadeDesign& design,
                                                                const CascadeFigures& f) {
  // Levels and percentages get fixed decimals, while times and frequencies use engineering
  // notation. The peak delay's frequency reads DC when it is 0, the value CalcCascadeFigures sets
  // when the delay peaks at DC.
  return {
      std::to_string(settings.Design.Prototype.Order),
      SignificantText(design.Gain, 4),
      EngFigureText(f.CutoffHz, "Hz"),
      Fixed(f.RippleDb, "dB", 3),
      Fixed(f.AttenuationAtFsDb, "dB", 2),
      Fixed(f.LargestDeviationDb, "dB", 3),
      Fixed(f.OvershootPercent, "%", 2),
      EngFigureText(f.SettlingTimeS, "s"),
      EngFigureText(f.GroupDelayAtDcS, "s"),
      EngFigureText(f.GroupDelayPeakS, "s") + " @" +
          (f.GroupDelayPeakHz == 0 ? std::string("DC") : EngFigureText(f.GroupDelayPeakHz, "Hz"))};
}
