/*
 * Builds the normalised low-pass prototypes. The request is checked, its cutoff convention and
 * level at fc are fixed, and then the poles are computed for the response. Bessel roots are
 * rescaled by a numerically found half-power frequency, and Chebyshev poles are rescaled for the 3
 * dB convention.
 */
#include "engine/filter/prototype.h"

#include <cmath>
#include <cstddef>
#include <numbers>

#include "engine/filter/bessel_poles.h"

namespace {

using Complex = std::complex<double>;

constexpr double kPi = std::numbers::pi;

std::vector<Complex> ButterworthPoles(int n) {
  std::vector<Complex> poles;
  for (int k = 1; k <= n; ++k) {
    // For n = 2 the angles are 3π/4 and 5π/4, giving −0.707 ± j0.707. For odd n the middle k gives
    // π, where sin is only near zero, hence the exact case below, which CascadeSections' imag() ==
    // 0 test relies on.
    const double angle = kPi * (2 * k + n - 1) / (2 * n);
    // The real pole of an odd order exactly on the axis.
    if (2 * k == n + 1) {
      poles.emplace_back(-1.0, 0.0);
    } else {
      poles.emplace_back(std::cos(angle), std::sin(angle));
    }
  }
  return poles;
}

double Epsilon(double rippleDb) { return std::sqrt(std::expm1(rippleDb * std::log(10.0) / 10)); }

std::vector<Complex> ChebyshevPoles(int n, double rippleDb) {
  const double a = std::asinh(1 / Epsilon(rippleDb)) / n;
  std::vector<Complex> poles;
  for (int k = 1; k <= n; ++k) {
    const double theta = kPi * (2 * k - 1) / (2 * n);
    // This is the middle pole of an odd order, where cos θ would be only near zero, so it is
    // written as exactly real to be recognised as the real pole.
    if (2 * k - 1 == n) {
      poles.emplace_back(-std::sinh(a), 0.0);
    } else {
      poles.emplace_back(-std::sinh(a) * std::sin(theta), std::cosh(a) * std::cos(theta));
    }
  }
  return poles;
}

// ln |H(jω)|² of Π(−p)/Π(jω − p): −Σ ln(|jω − p|² / |p|²), falling as ω rises for every pole
// in the left half-plane.
double LogPowerGain(const std::vector<Complex>& poles, double w) {
  double sum = 0;
  for (const Complex p : poles) {
    const double re = p.real();
    const double im = w - p.imag();
    sum += std::log((re * re + im * im) / std::norm(p));
  }
  return -sum;
}

// The frequency at which the gain is 1/√2 of DC (a monotonic response), by bisection on a log
// scale until the bracket no longer shrinks.
double HalfPowerFrequency(const std::vector<Complex>& poles) {
  // −ln 2 is ln(1/2), the power gain at the half-power frequency.
  const double target = -std::log(2.0);
  double lo = std::log(1e-3);
  double hi = std::log(1e3);
  // The bracket runs from 10^-3 to 10^3 rad/s in ln. Because the gain falls with ω, each midpoint
  // moves one end inward, and the loop stops once the midpoint equals an end in double precision.
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (mid == lo || mid == hi) break;
    (LogPowerGain(poles, std::exp(mid)) > target ? lo : hi) = mid;
  }
  return std::exp(0.5 * (lo + hi));
}

std::vector<Complex> Scaled(std::vector<Complex> poles, double factor) {
  for (Complex& p : poles) p *= factor;
  return poles;
}

}  // namespace

CutoffConvention ConventionOf(CascadeResponse response, ChebyshevCutoff cutoff) {
  switch (response) {
    case CascadeResponse::Chebyshev:
      return cutoff == ChebyshevCutoff::RippleEdge ? CutoffConvention::RippleEdge
                                                   : CutoffConvention::ThreeDb;
    case CascadeResponse::LinkwitzRiley:
      return CutoffConvention::SixDb;
    case CascadeResponse::Butterworth:
    case CascadeResponse::Bessel:
      break;
  }
  return CutoffConvention::ThreeDb;
}

double ConventionLevelDb(CutoffConvention convention, double rippleDb) {
  switch (convention) {
    case CutoffConvention::RippleEdge:
      return -rippleDb;
    case CutoffConvention::SixDb:
      return 20 * std::log10(0.5);
    case CutoffConvention::ThreeDb:
      break;
  }
  return 10 * std::log10(0.5);
}

std::optional<CascadeProblem> CheckPrototypeRequest(const PrototypeRequest& r) {
  const int lowest = r.Response == CascadeResponse::Chebyshev ? 2 : kMinCascadeOrder;
  if (r.Order < lowest || r.Order > kMaxCascadeOrder) return CascadeProblem::OrderOutOfRange;
  if (r.Response == CascadeResponse::LinkwitzRiley && r.Order % 2 != 0) {
    return CascadeProblem::OddLinkwitzRiley;
  }
  if (r.Response == CascadeResponse::Chebyshev &&
      !(r.RippleDb >= kMinRippleDb && r.RippleDb <= kMaxRippleDb)) {
    return CascadeProblem::RippleOutOfRange;
  }
  return std::nullopt;
}

Prototype LowPassPrototype(const PrototypeRequest& r) {
  Prototype out;
  out.Problem = CheckPrototypeRequest(r);
  if (out.Problem) return out;
  out.Convention = ConventionOf(r.Response, r.Cutoff);
  out.LevelDb = ConventionLevelDb(out.Convention, r.RippleDb);
  const int n = r.Order;
  switch (r.Response) {
    case CascadeResponse::Butterworth:
      out.Poles = ButterworthPoles(n);
      break;
    case CascadeResponse::Bessel: {
      const std::vector<Complex> roots = ReverseBesselRoots(n);
      // Dividing every pole by the half-power frequency moves the −3.01 dB point to 1 rad/s.
      out.Poles = Scaled(roots, 1 / HalfPowerFrequency(roots));
      break;
    }
    case CascadeResponse::Chebyshev: {
      out.Poles = ChebyshevPoles(n, r.RippleDb);
      out.RippleDb = r.RippleDb;
      out.RippleEdge = 1;
      if (r.Cutoff == ChebyshevCutoff::ThreeDb) {
        // w3 is where the ripple-edge prototype lies 3 dB below its pass-band maximum. Dividing
        // the poles by it puts that point at 1 rad/s and moves the ripple edge to 1/w3.
        const double w3 = std::cosh(std::acosh(1 / Epsilon(r.RippleDb)) / n);
        out.Poles = Scaled(out.Poles, 1 / w3);
        out.RippleEdge = 1 / w3;
      }
      // An odd order starts at its maximum at DC, while an even order starts at the bottom of the
      // ripple, r dB below that maximum.
      if (n % 2 == 0) out.MaximumAboveDcDb = r.RippleDb;
      break;
    }
    case CascadeResponse::LinkwitzRiley: {
      // The order is even here, as checked above, so n/2 Butterworth poles taken twice give n
      // poles: −3.01 dB per pass and −6.02 dB together at 1 rad/s.
      const std::vector<Complex> half = ButterworthPoles(n / 2);
      out.Poles = half;
      out.Poles.insert(out.Poles.end(), half.begin(), half.end());
      break;
    }
  }
  return out;
}
