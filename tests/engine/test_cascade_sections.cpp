/*
 * Checks that CascadeSections splits each prototype into stages matching poles computed here on
 * their own: closed forms for Butterworth and Chebyshev, Laguerre roots of the Bessel polynomial,
 * and doubled Butterworth stages for Linkwitz–Riley. Each builder gives stages normalised to fc =
 * 1 and sorted by InCascadeOrder. ExpectStages scales them to kFc, multiplying fo for a low-pass
 * and inverting it for a high-pass, and compares order, fo and Q to a relative 1e-9. Further tests
 * check the prototype's gain at 1 rad/s from its poles, the problems refused for invalid requests,
 * and that every listed CascadeProblem has distinct words.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

#include "engine/filter/cascade_problem_text.h"
#include "engine/filter/prototype.h"
#include "engine/filter/sections.h"
#include "tests/engine/prototype_reference.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Every expected fo is scaled by this: fo·kFc for a low-pass, kFc/fo for a high-pass, so a
// normalised fo of 2 gives 2469 Hz or 617.25 Hz.
constexpr double kFc = 1234.5;

// A stage as the test expects it, for fc = 1 (low-pass).
struct Expected {
  int order;
  double fo;
  // Zero for a first-order stage; ExpectStages then skips it and expects NaN from CascadeSections
  // instead.
  double q;
};

// First-order stage first, then ascending Q, then ascending fo.
std::vector<Expected> InCascadeOrder(std::vector<Expected> stages) {
  // Order 1 sorts before order 2, so a first-order stage comes first; Q ties fall to fo, and fully
  // equal stages (the doubled Linkwitz–Riley ones) keep their places.
  std::stable_sort(stages.begin(), stages.end(), [](const Expected& a, const Expected& b) {
    if (a.order != b.order) return a.order < b.order;
    return a.q < b.q || (a.q == b.q && a.fo < b.fo);
  });
  return stages;
}

// Butterworth: every pole on the unit circle, the pair k at an angle (2k − 1)π/(2n) from the
// imaginary axis, so Q = 1 / (2 sin((2k − 1)π/(2n))).
std::vector<Expected> Butterworth(int n) {
  std::vector<Expected> s;
  // An odd order has one real pole at −1, a first-order stage at fo = 1.
  if (n % 2 == 1) s.push_back({1, 1, 0});
  for (int k = 1; k <= n / 2; ++k)
    s.push_back({2, 1, 1 / (2 * std::sin((2 * k - 1) * kPi / (2 * n)))});
  return InCascadeOrder(s);
}

// Chebyshev: |p|² = sinh²a + cos²θ and |Re p| = sinh a sin θ, θ = (2k − 1)π/(2n); for the 3 dB
// convention scaled by the frequency where ε² T_n² = 1.
std::vector<Expected> Chebyshev(int n, double rippleDb, bool threeDb) {
  const long double eps2 = std::pow(10.0L, rippleDb / 10.0L) - 1;
  const long double a = std::asinh(1 / std::sqrt(eps2)) / n;
  // For the 3 dB convention every pole is divided by the 3 dB frequency, so that point lands at 1
  // rad/s.
  const long double scale = threeDb ? 1 / ChebyshevThreeDbFrequency(n, rippleDb) : 1;
  std::vector<Expected> s;
  // The real pole of an odd order lies at −sinh a.
  if (n % 2 == 1) s.push_back({1, static_cast<double>(std::sinh(a) * scale), 0});
  for (int k = 1; k <= n / 2; ++k) {
    const long double theta = (2 * k - 1) * std::numbers::pi_v<long double> / (2 * n);
    const long double radius =
        std::sqrt(std::sinh(a) * std::sinh(a) + std::cos(theta) * std::cos(theta));
    const long double re = std::sinh(a) * std::sin(theta);
    // Q = |p|/(2|Re p|) ignores the scale, since scaling multiplies both the radius and the real
    // part by it.
    s.push_back({2, static_cast<double>(radius * scale), static_cast<double>(radius / (2 * re))});
  }
  return InCascadeOrder(s);
}

using ComplexL = std::complex<long double>;

// Roots by Laguerre's method with deflation, each polished on the whole polynomial.
std::vector<ComplexL> LaguerreRoots(const std::vector<long double>& coefficients) {
  std::vector<ComplexL> poly(coefficients.begin(), coefficients.end());
  // Evaluates the polynomial, stored with ascending powers, and its first two derivatives at z in
  // one Horner pass; the loop gathers half the second derivative, hence the doubling at the end.
  const auto horner = [](const std::vector<ComplexL>& c, ComplexL z, ComplexL& p, ComplexL& d1,
                         ComplexL& d2) {
    p = d1 = d2 = 0;
    for (std::size_t i = c.size(); i-- > 0;) {
      d2 = d2 * z + d1;
      d1 = d1 * z + p;
      p = p * z + c[i];
    }
    d2 *= 2;
  };
  const auto laguerre = [&](const std::vector<ComplexL>& c, ComplexL z) {
    // The degree: one less than the number of coefficients.
    const auto n = static_cast<long double>(c.size() - 1);
    for (int i = 0; i < 300; ++i) {
      ComplexL p, d1, d2;
      horner(c, z, p, d1, d2);
      // z is an exact root, and g would divide by zero.
      if (std::abs(p) == 0) break;
      const ComplexL g = d1 / p;
      const ComplexL h = g * g - d2 / p;
      const ComplexL root = std::sqrt((n - 1) * (n * h - g * g));
      // Of the two signs, the larger denominator gives the smaller step, towards the nearer root.
      const ComplexL denominator = std::abs(g + root) > std::abs(g - root) ? g + root : g - root;
      const ComplexL step = n / denominator;
      z -= step;
      // Stops once the step is below about the precision of a long double relative to z, or after
      // 300 iterations.
      if (std::abs(step) < 1e-19L * std::abs(z)) break;
    }
    return z;
  };
  std::vector<ComplexL> roots;
  while (poly.size() > 1) {
    // Each root starts from the same guess in the left half plane and is found on the deflated
    // polynomial.
    ComplexL z = laguerre(poly, ComplexL(-1, 0.5));
    // Polishing on the undeflated coefficients removes the error that each division adds to the
    // later roots.
    z = laguerre(std::vector<ComplexL>(coefficients.begin(), coefficients.end()), z);
    roots.push_back(z);
    // Synthetic division by (s − z).
    std::vector<ComplexL> quotient(poly.size() - 1);
    ComplexL carry = 0;
    for (std::size_t i = poly.size(); i-- > 1;) {
      carry = carry * z + poly[i];
      quotient[i - 1] = carry;
    }
    poly = quotient;
  }
  return roots;
}

// Bessel: the Laguerre roots scaled by the frequency where |θ(0)|² / |θ(jω)|² = 1/2.
std::vector<Expected> Bessel(int n) {
  const std::vector<long double> c = BesselPolynomial(n);
  const long double w3 = BesselHalfPowerFrequency(n);
  std::vector<Expected> s;
  for (const ComplexL& r : LaguerreRoots(c)) {
    // A root within 1e-12 of the real axis counts as real and gives a first-order stage.
    if (std::abs(r.imag()) < 1e-12L) {
      s.push_back({1, static_cast<double>(std::abs(r.real()) / w3), 0});
    } else if (r.imag() > 0) {
      s.push_back({2, static_cast<double>(std::abs(r) / w3),
                   static_cast<double>(std::abs(r) / (2 * std::abs(r.real())))});
    }
  }
  return InCascadeOrder(s);
}

// Linkwitz–Riley: every Butterworth stage of half the order twice; two equal real poles make one
// stage of Q = 1/2.
std::vector<Expected> LinkwitzRiley(int n) {
  std::vector<Expected> s;
  // For n = 6, Butterworth 3 gives {1, 1, 0} and {2, 1, 1}; the result is {2, 1, 0.5} and {2, 1,
  // 1} twice.
  for (const Expected& e : Butterworth(n / 2)) {
    if (e.order == 1) {
      s.push_back({2, 1, 0.5});
    } else {
      s.push_back(e);
      s.push_back(e);
    }
  }
  return InCascadeOrder(s);
}

void ExpectStages(const std::vector<Expected>& expected, FilterKind kind,
                  const PrototypeRequest& request, const std::string& label) {
  // The stages must come back in the order InCascadeOrder gives, as they are compared index by
  // index.
  const SectionTargets got = CascadeSections(kind, request, kFc);
  ASSERT_FALSE(got.Problem) << label;
  ASSERT_EQ(got.Sections.size(), expected.size()) << label;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string at = label + " stage " + std::to_string(i + 1);
    const double fo = kind == FilterKind::LowPass ? expected[i].fo * kFc : kFc / expected[i].fo;
    EXPECT_EQ(got.Sections[i].Order, expected[i].order) << at;
    EXPECT_NEAR(got.Sections[i].Fo / fo, 1, 1e-9) << at;
    if (expected[i].order == 2) {
      EXPECT_NEAR(got.Sections[i].Q / expected[i].q, 1, 1e-9) << at;
    } else {
      EXPECT_TRUE(std::isnan(got.Sections[i].Q)) << at;
    }
  }
}

TEST(CascadeSections, MatchPolesComputedIndependentlyForEveryResponseOrderAndKind) {
  for (const FilterKind kind : {FilterKind::LowPass, FilterKind::HighPass}) {
    const std::string k = kind == FilterKind::LowPass ? "LP" : "HP";
    // Linkwitz–Riley takes only even orders, and Chebyshev starts at 2, since order 1 is refused
    // as out of range.
    for (int n = 1; n <= 10; ++n) {
      const std::string o = " order " + std::to_string(n);
      ExpectStages(Butterworth(n), kind, {CascadeResponse::Butterworth, n}, k + " Butterworth" + o);
      ExpectStages(Bessel(n), kind, {CascadeResponse::Bessel, n}, k + " Bessel" + o);
      if (n % 2 == 0) {
        ExpectStages(LinkwitzRiley(n), kind, {CascadeResponse::LinkwitzRiley, n},
                     k + " Linkwitz-Riley" + o);
      }
      if (n < 2) continue;
      // 0.01 and 3.0 are the ends of the accepted ripple range.
      for (const double ripple : {0.01, 0.5, 1.0, 3.0}) {
        for (const bool threeDb : {false, true}) {
          const PrototypeRequest r{
              CascadeResponse::Chebyshev, n, ripple,
              threeDb ? ChebyshevCutoff::ThreeDb : ChebyshevCutoff::RippleEdge};
          ExpectStages(
              Chebyshev(n, ripple, threeDb), kind, r,
              k + " Chebyshev " + std::to_string(ripple) + (threeDb ? " 3dB" : " edge") + o);
        }
      }
    }
  }
}

// The prototype's gain at 1 rad/s against DC, from its poles: the convention's level, shifted
// by the ripple where the pass band's maximum lies above DC.
TEST(CascadePrototype, SitsAtTheConventionsLevelAtTheCutoff) {
  struct Case {
    PrototypeRequest request;
    double levelDb;  // at fc, below the pass band's maximum
    double maximumAboveDcDb;
  };
  const double threeDb = 10 * std::log10(0.5);
  const Case cases[] = {
      {{CascadeResponse::Butterworth, 5}, threeDb, 0},
      {{CascadeResponse::Bessel, 1}, threeDb, 0},
      {{CascadeResponse::Bessel, 7}, threeDb, 0},
      {{CascadeResponse::Bessel, 10}, threeDb, 0},
      {{CascadeResponse::Chebyshev, 5, 0.5}, -0.5, 0},
      {{CascadeResponse::Chebyshev, 6, 1.0}, -1.0, 1.0},
      {{CascadeResponse::Chebyshev, 4, 3.0, ChebyshevCutoff::ThreeDb}, threeDb, 3.0},
      {{CascadeResponse::Chebyshev, 9, 0.01, ChebyshevCutoff::ThreeDb}, threeDb, 0},
      {{CascadeResponse::LinkwitzRiley, 6}, 20 * std::log10(0.5), 0},
  };
  for (const Case& c : cases) {
    const Prototype p = LowPassPrototype(c.request);
    ASSERT_FALSE(p.Problem);
    // h = Π(−p)/(j − p): the gain at 1 rad/s over the gain at DC, since each factor is 1 at s = 0.
    std::complex<double> h = 1;
    for (const std::complex<double> pole : p.Poles)
      h *= -pole / (std::complex<double>(0, 1) - pole);
    const std::string label = "order " + std::to_string(c.request.Order);
    // The level is taken below the pass band's maximum, so the gain against DC is its sum with the
    // maximum's height: Chebyshev 6, 1 dB gives −1 + 1 = 0 dB.
    EXPECT_NEAR(20 * std::log10(std::abs(h)), c.levelDb + c.maximumAboveDcDb, 1e-9) << label;
    EXPECT_NEAR(p.LevelDb, c.levelDb, 1e-12) << label;
    EXPECT_EQ(p.MaximumAboveDcDb, c.maximumAboveDcDb) << label;
    // Every pole must lie in the left half plane, or the prototype would be unstable.
    for (const std::complex<double> pole : p.Poles) EXPECT_LT(pole.real(), 0) << label;
  }
}

TEST(CascadeSections, RefuseWhatTheyCannotCompute) {
  struct Case {
    PrototypeRequest request;
    double fc;
    CascadeProblem problem;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {{CascadeResponse::Butterworth, 0}, 1e3, CascadeProblem::OrderOutOfRange},
      {{CascadeResponse::Bessel, 11}, 1e3, CascadeProblem::OrderOutOfRange},
      {{CascadeResponse::Chebyshev, 1}, 1e3, CascadeProblem::OrderOutOfRange},
      {{CascadeResponse::LinkwitzRiley, 3}, 1e3, CascadeProblem::OddLinkwitzRiley},
      {{CascadeResponse::LinkwitzRiley, 12}, 1e3, CascadeProblem::OrderOutOfRange},
      {{CascadeResponse::Chebyshev, 4, 0.0099}, 1e3, CascadeProblem::RippleOutOfRange},
      {{CascadeResponse::Chebyshev, 4, 3.001}, 1e3, CascadeProblem::RippleOutOfRange},
      {{CascadeResponse::Chebyshev, 4, nan}, 1e3, CascadeProblem::RippleOutOfRange},
      {{CascadeResponse::Butterworth, 4}, 0, CascadeProblem::CutoffInvalid},
      {{CascadeResponse::Butterworth, 4}, -1e3, CascadeProblem::CutoffInvalid},
      {{CascadeResponse::Butterworth, 4}, inf, CascadeProblem::CutoffInvalid},
      {{CascadeResponse::Butterworth, 4}, nan, CascadeProblem::CutoffInvalid},
  };
  // Each problem must be the same for a low-pass and a high-pass, and a refused request yields no
  // sections.
  for (const Case& c : cases) {
    for (const FilterKind kind : {FilterKind::LowPass, FilterKind::HighPass}) {
      const SectionTargets t = CascadeSections(kind, c.request, c.fc);
      ASSERT_TRUE(t.Problem) << "order " << c.request.Order << " fc " << c.fc;
      EXPECT_EQ(*t.Problem, c.problem) << "order " << c.request.Order << " fc " << c.fc;
      EXPECT_TRUE(t.Sections.empty());
    }
  }
  // The ripple does not count outside Chebyshev; the range's ends pass.
  EXPECT_FALSE(
      CascadeSections(FilterKind::LowPass, {CascadeResponse::Butterworth, 3, 9.0}, 1e3).Problem);
  EXPECT_FALSE(
      CascadeSections(FilterKind::LowPass, {CascadeResponse::Chebyshev, 3, 0.01}, 1e3).Problem);
  EXPECT_FALSE(
      CascadeSections(FilterKind::LowPass, {CascadeResponse::Chebyshev, 3, 3.0}, 1e3).Problem);
}

}  // namespace

// Every problem has words of its own: a case left out of the switch would fall back to the
// general text, and two problems sharing words would leave the user guessing.
TEST(CascadeProblemText, EveryProblemHasItsOwnWords) {
  // Only the problems listed here are checked.
  const CascadeProblem problems[] = {
      CascadeProblem::CutoffInvalid,        CascadeProblem::OrderOutOfRange,
      CascadeProblem::OddLinkwitzRiley,     CascadeProblem::RippleOutOfRange,
      CascadeProblem::StopFrequencyInvalid, CascadeProblem::AttenuationInvalid,
      CascadeProblem::StopInPassBand,       CascadeProblem::NoOrderMeets,
      CascadeProblem::GainInvalid,          CascadeProblem::ReferenceInvalid,
      CascadeProblem::SeriesInvalid,        CascadeProblem::StageNotRealisable};
  // Holds each earlier text, so that counting a new one in it finds duplicates.
  std::vector<std::string> texts;
  for (CascadeProblem problem : problems) {
    const std::string text = CascadeProblemText(problem);
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text, "計算できません");  // the fallback
    EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 0) << text;
    texts.push_back(text);
  }
}
