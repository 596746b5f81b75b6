#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/stage/filter_types.h"

// The rules of the design and analysis commands, apart from any window: the checks of a request
// in their order, the default gain, the Q-error limits, the negative-R4 rule, the parts an
// analysis needs and the E-series text. Every message is the one the user sees.

// The problems the commands report, each with its fixed message.
enum class ProblemId {
  FoMissing,             // fo has no value
  QMissing,              // Q has no value
  NonPositiveParameter,  // fo <= 0 or Q <= 0
  ReferenceMissing,      // the reference impedance has no value
  ReferenceNotPositive,  // the reference impedance is zero or negative
  EqualQBelowHalf,       // equal components cannot give Q < 0.5
  NotRealisable,         // the design gives no valid result
  QErrorTooLarge,        // warning only: the resulting Q is far from the request
  PartsMissingWithGain,  // an analysis with gain resistors lacks a part
  PartsMissing,          // an analysis without gain resistors lacks a part
  OutOfRange,            // the analysis gives no valid result
};

// The message of a problem, as the window shows it (\r\n breaks the line).
std::u16string_view ProblemMessage(ProblemId id);

// The text the gain entry is given when the default gain replaces what was typed.
inline constexpr std::u16string_view kDefaultGainText = u"1.0";

// A missing gain (NaN) or one below 1 means a follower: H = 1, and `replaced` says that the entry
// must show kDefaultGainText. An H of exactly 1 stays as typed.
struct GainDefault {
  double H;
  bool Replaced;
};
GainDefault ApplyGainDefault(double h);

// The checks of a design request before the view is refreshed, in their order; the first that
// fails. Only the presence and the sign of the reference impedance are checked.
std::optional<ProblemId> CheckDesignRequest(double fo, double q, double referenceZ);

// The check after the view is refreshed: equal components cannot realise Q < 0.5 (0.5 passes).
std::optional<ProblemId> CheckEqualComponentQ(bool equalMode, double q);

// Whether the Q that the rounded parts give, as shown (three decimals with a prefix), is too far
// from the requested Q: a ratio requested / shown above 1.3 or below 0.76923 (both limits pass).
// A shown Q of zero is too far; a ratio that is no number is not.
bool QErrorExceedsLimits(double requested, double shown);

// A design with gain resistors whose rounded R4 came out negative has no result: such a part
// cannot be bought.
bool NegativeGainResistor(bool followerDesign, double R4);

// The parts an analysis needs: R1, R2, C1, C2, and R3, R4 when gain resistors are needed.
std::optional<ProblemId> CheckAnalysisInput(const StageParts& parts, bool gainResistorsNeeded);

// The whole text as a signed decimal integer (optional sign, digits only); 0 when it is none.
std::int32_t StrToIntOrZero(std::u16string_view text);
