/*
 * Maps each cascade problem to the Japanese message shown to the user. Every enumerator has its
 * own case, and any other value falls through to a general cannot-compute message.
 */
#include "engine/filter/cascade_problem_text.h"

std::string CascadeProblemText(CascadeProblem problem) {
  switch (problem) {
    case CascadeProblem::CutoffInvalid:
      return "fc には正の値をセットしてください";
    case CascadeProblem::OrderOutOfRange:
      return "次数は 1 から 10 (チェビシェフは 2 から 10) で指定してください";
    case CascadeProblem::OddLinkwitzRiley:
      return "リンクウィッツ・ライリーの次数は偶数で指定してください";
    case CascadeProblem::RippleOutOfRange:
      return "リップルは 0.01dB から 3dB で指定してください";
    case CascadeProblem::StopFrequencyInvalid:
      return "阻止域周波数 fs には正の値をセットしてください";
    case CascadeProblem::AttenuationInvalid:
      return "阻止域減衰量 As には正の値をセットしてください";
    case CascadeProblem::StopInPassBand:
      return "阻止域周波数 fs が通過域の側にあります";
    case CascadeProblem::NoOrderMeets:
      return "10 次までの次数では阻止域の減衰量を満たせません";
    case CascadeProblem::GainInvalid:
      return "通過域利得 H には 1 以上の値をセットしてください";
    case CascadeProblem::ReferenceInvalid:
      return "基準インピーダンスには正の値をセットしてください";
    case CascadeProblem::SeriesInvalid:
      // ∞ is the series written as 0, the same value the report's SeriesText shows as ∞.
      return "E系列は 3,6,12,24,48,96,192 または ∞ を選んでください";
    case CascadeProblem::StageNotRealisable:
      return "実現できない段があります";
    case CascadeProblem::CutoffOutOfRange:
      return "fc には 1e-100Hz から 1e100Hz の値をセットしてください";
    case CascadeProblem::GainOutOfRange:
      return "通過域利得 H には 1e100 以下の値をセットしてください";
    case CascadeProblem::ReferenceOutOfRange:
      return "基準インピーダンスには 1e-100Ω から 1e100Ω の値をセットしてください";
    case CascadeProblem::TopologyInvalid:
      return "回路形式は sk (サレン・キー) か mfb (多重帰還) です";
    case CascadeProblem::EqualNeedsSallenKey:
      return "R1=R2, C1=C2 の形はサレン・キーだけです";
  }
  // Reached only for a value that is not one of the enumerators, such as one cast from an integer.
  return "計算できません";
}
