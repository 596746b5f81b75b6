#pragma once

#include <cstdint>
#include <optional>

#include "engine/stage/filter_types.h"

// The first-order stage of an odd-order cascade: an RC section at the op-amp's non-inverting
// input (low-pass: R1 in series, C1 to ground; high-pass: C1 in series, R1 to ground), the op-amp
// as a follower or, with R3 from the inverting input to ground and R4 from the output to it, as a
// non-inverting gain of 1 + R4/R3. fo = 1 / (2π R1 C1). R2 and C2 are always NaN.

struct FirstOrderDesign {
  bool Valid = false;
  StageForm Form = StageForm::Follower;
  StageParts Parts;      // rounded
  StageParts Unrounded;  // each part before its rounding
  TransferParameters Result;
};

// Designs the stage as the second-order design starts: R1 from the reference impedance, rounded;
// C1 for fo from the rounded R1, rounded; R1 again for fo from the rounded C1, rounded. A gain
// above 1 takes R3 from the reference impedance, rounded, and R4 = (H − 1)·R3 from the rounded
// R3, rounded. Series 0 leaves a part unrounded. Not valid unless fo, H − 1 ≥ 0 and the
// reference impedance give positive finite parts.
FirstOrderDesign DesignFirstOrderStage(double foHz, double h, double referenceZ,
                                       std::int32_t eSeriesR, std::int32_t eSeriesC);

// fo and H of the parts (Q NaN); nothing when a part the form needs is not a positive finite
// number (R4 may be zero).
std::optional<TransferParameters> AnalyseFirstOrderStage(StageForm form, const StageParts& parts);
