#pragma once

#include <optional>
#include <vector>

#include "engine/filter/cascade_types.h"
#include "engine/filter/prototype.h"
#include "engine/stage/filter_types.h"

// The stages a prototype splits into. Each conjugate pole pair (and each pair of real poles, as
// in a Linkwitz–Riley filter of odd half order) is one second-order stage with fo = |p|·fc and
// Q = |p| / (2·|Re p|) (for two real poles p1, p2: fo = √(p1 p2)·fc, Q = √(p1 p2)/|p1 + p2|);
// an odd order adds one first-order stage at fo = |p|·fc. A high-pass takes the low-pass to
// high-pass transform: fo = fc / |p|, the same Q. The first-order stage comes first, then the
// pairs in ascending Q (of equal Q, the lower fo first).

struct SectionTarget {
  int Order = 2;         // 1 or 2
  double Fo = kNoValue;  // Hz
  double Q = kNoValue;   // NaN for a first-order stage
};

struct SectionTargets {
  std::optional<CascadeProblem> Problem;
  Prototype LowPass;  // the prototype the stages come from
  std::vector<SectionTarget> Sections;
};

// The stages for a cutoff fc in Hz. CutoffInvalid unless fc is a positive finite number, then
// the prototype's checks.
SectionTargets CascadeSections(FilterKind kind, const PrototypeRequest& prototype, double fcHz);
