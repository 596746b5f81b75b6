/*
 * Splits a prototype's poles into first- and second-order stage targets. Each conjugate pair is
 * taken once through its upper pole, and real poles are sorted and paired, with one left-over real
 * pole becoming a first-order stage. The pairs are then ordered by Q, and each fo is scaled to fc
 * in Hz.
 */
#include "engine/filter/sections.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>

namespace {

// fo (for fc = 1) and Q of the second-order factor with the poles p1 and p2.
SectionTarget PairTarget(std::complex<double> p1, std::complex<double> p2) {
  SectionTarget t;
  if (p1.imag() != 0) {
    t.Fo = std::abs(p1);
    // For example, p = −0.707 + j0.707 gives fo = 1 and Q = 1/(2·0.707) ≈ 0.707.
    t.Q = t.Fo / (2 * std::abs(p1.real()));
  } else {
    t.Fo = std::sqrt(p1.real() * p2.real());
    t.Q = t.Fo / std::abs(p1.real() + p2.real());
  }
  return t;
}

}  // namespace

SectionTargets CascadeSections(FilterKind kind, const PrototypeRequest& prototype, double fcHz) {
  SectionTargets out;
  if (!(fcHz > 0 && std::isfinite(fcHz))) {
    out.Problem = CascadeProblem::CutoffInvalid;
    return out;
  }
  out.LowPass = LowPassPrototype(prototype);
  if (out.LowPass.Problem) {
    out.Problem = out.LowPass.Problem;
    return out;
  }
  std::vector<std::complex<double>> real;
  std::vector<SectionTarget> pairs;
  for (const std::complex<double> p : out.LowPass.Poles) {
    if (p.imag() == 0) {
      real.push_back(p);
    } else if (p.imag() > 0) {
      pairs.push_back(PairTarget(p, std::conj(p)));
    }
  }
  // The real poles are sorted from the one nearest the origin, so with an odd count the pole of
  // smallest |p| becomes the first-order stage.
  std::sort(real.begin(), real.end(),
            [](std::complex<double> a, std::complex<double> b) { return a.real() > b.real(); });
  std::optional<SectionTarget> first;
  std::size_t i = 0;
  if (real.size() % 2 == 1) {
    first = SectionTarget{1, std::abs(real[0].real()), kNoValue};
    i = 1;
  }
  for (; i + 1 < real.size(); i += 2) pairs.push_back(PairTarget(real[i], real[i + 1]));
  std::stable_sort(pairs.begin(), pairs.end(), [](const SectionTarget& a, const SectionTarget& b) {
    return a.Q < b.Q || (a.Q == b.Q && a.Fo < b.Fo);
  });
  if (first) out.Sections.push_back(*first);
  out.Sections.insert(out.Sections.end(), pairs.begin(), pairs.end());
  for (SectionTarget& s : out.Sections) {
    // A high-pass divides fc by the normalised fo, and Q is unchanged by the transform.
    s.Fo = kind == FilterKind::LowPass ? s.Fo * fcHz : fcHz / s.Fo;
  }
  return out;
}
