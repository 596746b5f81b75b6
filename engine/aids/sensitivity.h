#pragma once

#include "engine/stage/filter_types.h"

// Sensitivities of a stage's fo, Q and H to each part: S = (x / y) dy/dx, the relative change of
// y per relative change of the part x, computed exactly from the closed forms of the analysis
// (fo = 1 / (2 pi sqrt(R1 R2 C1 C2)), 1/Q = t1 + t2 + (1 - H) t3, H = 1 + R4/R3).

// One figure per part; NaN for a part the form does not have (a follower's R3, R4).
struct PartSensitivities {
  double R1 = kNoValue;
  double R2 = kNoValue;
  double R3 = kNoValue;
  double R4 = kNoValue;
  double C1 = kNoValue;
  double C2 = kNoValue;
};

struct StageSensitivities {
  // The parts give a valid stage: positive, finite parts and Q, and a stage that can be computed
  // (see StageTransferFromParts).
  bool Valid = false;
  PartSensitivities Fo;
  PartSensitivities Q;
  PartSensitivities H;
};

// The equal-component form counts R1 and R2 (and C1 and C2) as the separate parts they are.
StageSensitivities CalcSensitivities(FilterKind kind, StageForm form, const StageParts& parts);
