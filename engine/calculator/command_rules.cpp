#include "engine/calculator/command_rules.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

std::u16string_view ProblemMessage(ProblemId id) {
  switch (id) {
    case ProblemId::FoMissing:
      return u"foに値を入力してください";
    case ProblemId::QMissing:
      return u"Qに値を入力してください";
    case ProblemId::NonPositiveParameter:
      return u"ゼロ以下の伝達関数パラメータは不正です";
    case ProblemId::ReferenceMissing:
      return u"参照Z に値を入力してください";
    case ProblemId::ReferenceNotPositive:
      return u"参照Z に正の値を入力してください";
    case ProblemId::EqualQBelowHalf:
      return u"回路を実現できません\r\nR1=R2,C1=C2 の場合 Q<0.5 は実現できません";
    case ProblemId::NotRealisable:
      return u"回路を実現できません\r\nE系列指定値を大きくしてみてください";
    case ProblemId::QErrorTooLarge:
      return u"Q の誤差が大き過ぎます\r\nE系列指定値を大きくしてみてください";
    case ProblemId::PartsMissingWithGain:
      return u"R1,R2,R3,R4,C1,C2 に値をセットしてください";
    case ProblemId::PartsMissing:
      return u"R1,R2,C1,C2 に値をセットしてください";
    case ProblemId::OutOfRange:
      return u"回路定数値が許容範囲を超えています";
  }
  return {};
}

GainDefault ApplyGainDefault(double h) {
  // NaN compares false, so test it on its own.
  if (std::isnan(h) || h < 1) return {1.0, true};
  return {h, false};
}

std::optional<ProblemId> CheckDesignRequest(double fo, double q, double referenceZ) {
  if (std::isnan(fo)) return ProblemId::FoMissing;
  if (std::isnan(q)) return ProblemId::QMissing;
  if (fo <= 0 || q <= 0) return ProblemId::NonPositiveParameter;
  if (std::isnan(referenceZ)) return ProblemId::ReferenceMissing;
  // Zero would divide by zero in the design and a negative value would give negative parts.
  if (referenceZ <= 0) return ProblemId::ReferenceNotPositive;
  return std::nullopt;
}

std::optional<ProblemId> CheckEqualComponentQ(bool equalMode, double q) {
  if (equalMode && q < 0.5) return ProblemId::EqualQBelowHalf;
  return std::nullopt;
}

bool QErrorExceedsLimits(double requested, double shown) {
  // A Q shown as zero is as far from any request as it gets (and must not be divided by).
  if (shown == 0) return true;
  const double ratio = requested / shown;
  return ratio > 1.3 || ratio < 0.76923;
}

bool NegativeGainResistor(bool followerDesign, double R4) { return !followerDesign && R4 < 0; }

std::optional<ProblemId> CheckAnalysisInput(const StageParts& p, bool gainResistorsNeeded) {
  bool missing = std::isnan(p.R1) || std::isnan(p.R2) || std::isnan(p.C1) || std::isnan(p.C2);
  if (gainResistorsNeeded) missing = missing || std::isnan(p.R3) || std::isnan(p.R4);
  if (!missing) return std::nullopt;
  return gainResistorsNeeded ? ProblemId::PartsMissingWithGain : ProblemId::PartsMissing;
}

std::int32_t StrToIntOrZero(std::u16string_view text) {
  // Only ASCII can be a digit or a sign; anything else makes the text no integer.
  std::string ascii;
  for (const char16_t unit : text) {
    if (unit > 0x7F) return 0;
    ascii.push_back(static_cast<char>(unit));
  }
  const char* first = ascii.data();
  const char* last = first + ascii.size();
  // from_chars takes a minus sign but no plus sign.
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') return 0;
  }
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return 0;
  return value;
}
