/*
 * Finds the lowest order of a response that reaches a required stop-band attenuation by stepping
 * the order upward and computing each order's attenuation at the normalised stop frequency.
 * Butterworth and Chebyshev use closed forms, while Bessel and Linkwitz–Riley go through the
 * prototype's poles. The inputs are checked first, and the search returns at the first order that
 * meets the target.
 */
#include "engine/filter/minimum_order.h"

#include <cmath>
#include <complex>

namespace {

bool PositiveFinite(double x) { return x > 0 && std::isfinite(x); }

double ButterworthAttenuationDb(int n, double omega) {
  return 10 * std::log10(1 + std::pow(omega, 2 * n));
}

double ChebyshevAttenuationDb(int n, double omega, double rippleDb, ChebyshevCutoff cutoff) {
  // ε² = 10^(r/10) − 1 is taken through expm1, which keeps its precision for ripples as small as
  // 0.01 dB.
  const double eps2 = std::expm1(rippleDb * std::log(10.0) / 10);
  if (cutoff == ChebyshevCutoff::ThreeDb) {
    // With the 3 dB convention, fc sits at the ripple-edge prototype's 3 dB frequency, so Ω is
    // rescaled into ripple-edge units before the closed form.
    omega *= std::cosh(std::acosh(1 / std::sqrt(eps2)) / n);
  }
  // Ω exceeds 1 here because the caller has checked that fs lies beyond fc, and the cosh factor is
  // at least 1, so acosh is defined.
  const double t = std::cosh(n * std::acosh(omega));
  return 10 * std::log10(1 + eps2 * t * t);
}

double AttenuationDb(const PrototypeRequest& r, double omega) {
  switch (r.Response) {
    case CascadeResponse::Butterworth:
      return ButterworthAttenuationDb(r.Order, omega);
    case CascadeResponse::Chebyshev:
      return ChebyshevAttenuationDb(r.Order, omega, r.RippleDb, r.Cutoff);
    case CascadeResponse::Bessel:
    case CascadeResponse::LinkwitzRiley:
      break;
  }
  return PrototypeAttenuationDb(LowPassPrototype(r), omega);
}

}  // namespace

double PrototypeAttenuationDb(const Prototype& prototype, double omega) {
  // −20·log10 |Π(−p) / Π(jΩ − p)|, summed as logarithms so that no product overflows.
  double sum = 0;
  for (const std::complex<double> p : prototype.Poles) {
    const double re = p.real();
    const double im = omega - p.imag();
    sum += std::log10((re * re + im * im) / std::norm(p));
  }
  // Adding MaximumAboveDcDb measures from the pass band's maximum rather than from DC, which
  // matters for an even-order Chebyshev.
  return 10 * sum + prototype.MaximumAboveDcDb;
}

MinimumOrder FindMinimumOrder(FilterKind kind, const PrototypeRequest& prototype, double fcHz,
                              double fsHz, double attenuationDb) {
  MinimumOrder out;
  PrototypeRequest r = prototype;
  // Chebyshev and Linkwitz–Riley start at 2, the lowest order each allows, and the request's own
  // Order is overwritten.
  r.Order = r.Response == CascadeResponse::Chebyshev || r.Response == CascadeResponse::LinkwitzRiley
                ? 2
                : kMinCascadeOrder;
  if (!PositiveFinite(fcHz)) {
    out.Problem = CascadeProblem::CutoffInvalid;
  } else if (!PositiveFinite(fsHz)) {
    out.Problem = CascadeProblem::StopFrequencyInvalid;
  } else if (!PositiveFinite(attenuationDb)) {
    out.Problem = CascadeProblem::AttenuationInvalid;
  } else if (const auto problem = CheckPrototypeRequest(r)) {
    out.Problem = problem;
  } else if (kind == FilterKind::LowPass ? !(fsHz > fcHz) : !(fsHz < fcHz)) {
    out.Problem = CascadeProblem::StopInPassBand;
  }
  if (out.Problem) return out;
  const double omega = kind == FilterKind::LowPass ? fsHz / fcHz : fcHz / fsHz;
  // Linkwitz–Riley tries only even orders: 2, 4, … 10.
  const int step = r.Response == CascadeResponse::LinkwitzRiley ? 2 : 1;
  for (; r.Order <= kMaxCascadeOrder; r.Order += step) {
    const double a = AttenuationDb(r, omega);
    if (a >= attenuationDb) {
      out.Order = r.Order;
      out.AttenuationDb = a;
      return out;
    }
  }
  out.Problem = CascadeProblem::NoOrderMeets;
  return out;
}
