#pragma once

#include <functional>
#include <optional>

#include "engine/stage/filter_types.h"
#include "engine/stage/stage_transfer.h"

// The op-amp bandwidth a stage needs: the smallest gain-bandwidth product with which fo and Q
// stay within a tolerance of their ideal values (fo alone for a first-order stage, below).
//
// The op-amp is the single-pole model of StageTransferFromParts (open-loop gain A0, one pole at
// GBW / A0). With it the stage's denominator is of third order; fo and Q of the stage are those of
// its pole pair (the two slower poles), as PolePairParameters gives them, and the ideal values
// are that pair's with an ideal op-amp (the analysis's fo and Q). The deviation at a GBW is the
// larger of |fo/fo' - 1| and |Q/Q' - 1| (primed: ideal); a GBW at which the pair is unstable or
// not a complex pair deviates without bound.
//
// The needed GBW G is the smallest for which the deviation stays within the tolerance for every
// GBW from G up: the GBW is lowered from 10^9 fo in steps of 1/64 decade until the deviation
// first exceeds the tolerance, and the crossing is then bisected on a log scale to a relative
// width of 1e-9; G is the upper end of the final bracket, so the deviation at G is within the
// tolerance and reaches it to within that width.

inline constexpr double kDefaultOpenLoopGain = 1e6;

// The deviation of fo and Q at one GBW (Hz); infinite when the pair is unstable or real, NaN when
// the parts give no stage.
double GbwDeviation(FilterKind kind, StageForm form, const StageParts& parts, double gbwHz,
                    double openLoopGain = kDefaultOpenLoopGain);

// The needed GBW in Hz for a tolerance (0.01 for 1 %). NaN when the parts give no stable stage,
// the tolerance is not positive, or even 10^9 fo is not enough; 10^-3 fo when the deviation
// stays within the tolerance all the way down to there.
double CalcNeededGbw(FilterKind kind, StageForm form, const StageParts& parts, double tolerance,
                     double openLoopGain = kDefaultOpenLoopGain);

// The same for any second-order stage whose transfer with an op-amp model is given (nothing when
// its parts give no stage): the scan and the deviation of its pole pair as above. A band-pass
// (`centreGain`) also counts the deviation of its gain at the ideal fo, |H'/H − 1|: its op-amp
// works against a noise gain of about 2Q² there, so that the gain, not the pole pair, sets the
// bandwidth it needs.
using TransferWithOpAmp = std::function<std::optional<StageTransfer>(const OpAmpModel&)>;
double CalcNeededGbwOf(const TransferWithOpAmp& transfer, double tolerance, bool centreGain,
                       double openLoopGain = kDefaultOpenLoopGain);

// The needed GBW for 1 % and for 5 %, as the sensitivity view shows them.
struct NeededGbw {
  double Gbw1Percent = kNoValue;
  double Gbw5Percent = kNoValue;
};
NeededGbw CalcNeededGbws(FilterKind kind, StageForm form, const StageParts& parts,
                         double openLoopGain = kDefaultOpenLoopGain);
NeededGbw CalcNeededGbwsOf(const TransferWithOpAmp& transfer, bool centreGain,
                           double openLoopGain = kDefaultOpenLoopGain);

// The same for the first-order stage of a cascade (engine/stage/first_order_stage.h): its op-amp,
// follower or gain G = 1 + R4/R3, is the single-pole model, a closed-loop pole at
// GBW·(G + A0)/(G·A0) behind the RC pole fo. The stage's fo with it is the −3 dB frequency of
// the two poles together (the lower corner for a high-pass), and its deviation |fo'/fo − 1|; the
// needed GBW is found by the same scan. NaN when the parts give no stage.
double CalcFirstOrderNeededGbw(FilterKind kind, StageForm form, const StageParts& parts,
                               double tolerance, double openLoopGain = kDefaultOpenLoopGain);
NeededGbw CalcFirstOrderNeededGbws(FilterKind kind, StageForm form, const StageParts& parts,
                                   double openLoopGain = kDefaultOpenLoopGain);
