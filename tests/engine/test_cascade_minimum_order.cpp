#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/filter/minimum_order.h"

namespace {

struct OrderCase {
  FilterKind kind;
  PrototypeRequest prototype;  // its order is not read
  double fc;
  double fs;
  double as;
  int order;  // 0: no order up to 10 meets it
};

// Each order worked out by hand; Ω = fs/fc (low-pass) or fc/fs (high-pass), A(n) the attenuation
// of order n at Ω below the pass band's maximum.
const OrderCase kOrderCases[] = {
    // Butterworth, A = 10 log10(1 + Ω^2n). Ω = 2: A(6) = 10 log10(4097) = 36.1,
    // A(7) = 10 log10(16385) = 42.1.
    {FilterKind::LowPass, {CascadeResponse::Butterworth}, 1e3, 2e3, 40, 7},
    // Ω = 4: A(4) = 10 log10(65537) = 48.2, A(5) = 10 log10(1048577) = 60.2.
    {FilterKind::HighPass, {CascadeResponse::Butterworth}, 1e3, 250, 60, 5},
    // Ω = 1.01: A(1) = 10 log10(2.0201) = 3.05.
    {FilterKind::LowPass, {CascadeResponse::Butterworth}, 1e3, 1010, 3, 1},
    // Ω = 1.1: A(10) = 10 log10(1 + 6.73) = 8.9 only.
    {FilterKind::LowPass, {CascadeResponse::Butterworth}, 1e3, 1100, 40, 0},
    // Chebyshev 0.5 dB, ripple edge: ε² = 0.12202, A = 10 log10(1 + ε² cosh²(n acosh Ω)). Ω = 2,
    // acosh 2 = 1.31696: A(4) = 30.6, A(5) = 42.0, A(6) = 53.5.
    {FilterKind::LowPass, {CascadeResponse::Chebyshev, 2, 0.5}, 1e3, 2e3, 40, 5},
    {FilterKind::LowPass, {CascadeResponse::Chebyshev, 2, 0.5}, 1e3, 2e3, 43, 6},
    // The same with fc at 3 dB: the ripple edge lies at fc / cosh(acosh(1/ε)/n), 1/ε = 2.8628:
    // n = 5: Ω' = 2·1.0594 = 2.1189, A(5) = 44.9.
    {FilterKind::LowPass,
     {CascadeResponse::Chebyshev, 2, 0.5, ChebyshevCutoff::ThreeDb},
     1e3,
     2e3,
     43,
     5},
    // Chebyshev 1 dB, ε² = 0.25893, Ω = 1.5 (high-pass), acosh 1.5 = 0.96242: A(5) = 29.91,
    // A(6) = 38.3.
    {FilterKind::HighPass, {CascadeResponse::Chebyshev, 2, 1.0}, 1.5e3, 1e3, 30, 6},
    // Bessel: θ2 = s² + 3s + 3 is 3 dB down at ω3² = (√45 − 3)/2 (ω3 = 1.36165); at 2 ω3,
    // |θ|²/9 = ((3 − 7.4164)² + 9·7.4164)/9 = 9.584: A(2) = 9.82. θ3 = s³ + 6s² + 15s + 15 is
    // 3 dB down where x³ + 6x² + 45x − 225 = 0, x = ω3² = 3.0824; at 2 ω3 (x = 12.33),
    // (225 + 45x + 6x² + x³)/225 = 15.85: A(3) = 12.0. A(1) = 10 log10(5) = 6.99.
    {FilterKind::LowPass, {CascadeResponse::Bessel}, 1e3, 2e3, 9, 2},
    {FilterKind::LowPass, {CascadeResponse::Bessel}, 1e3, 2e3, 11, 3},
    {FilterKind::HighPass, {CascadeResponse::Bessel}, 1e3, 500, 11, 3},
    {FilterKind::HighPass, {CascadeResponse::Bessel}, 1e3, 500, 6, 1},
    // Linkwitz–Riley, Butterworth of n/2 squared: A = 20 log10(1 + Ω^n). Ω = 4: A(2) = 24.6,
    // A(4) = 48.2, A(6) = 72.2; even orders only.
    {FilterKind::LowPass, {CascadeResponse::LinkwitzRiley}, 1e3, 4e3, 48, 4},
    {FilterKind::LowPass, {CascadeResponse::LinkwitzRiley}, 1e3, 4e3, 49, 6},
    {FilterKind::HighPass, {CascadeResponse::LinkwitzRiley}, 1e3, 250, 20, 2},
};

TEST(CascadeMinimumOrder, IsTheSmallestOrderMeetingTheRequirement) {
  for (const OrderCase& c : kOrderCases) {
    const MinimumOrder m = FindMinimumOrder(c.kind, c.prototype, c.fc, c.fs, c.as);
    const auto label = ::testing::Message() << "response " << static_cast<int>(c.prototype.Response)
                                            << " fs " << c.fs << " As " << c.as;
    if (c.order == 0) {
      ASSERT_TRUE(m.Problem) << label;
      EXPECT_EQ(*m.Problem, CascadeProblem::NoOrderMeets) << label;
      continue;
    }
    ASSERT_FALSE(m.Problem) << label;
    EXPECT_EQ(m.Order, c.order) << label;
    EXPECT_GE(m.AttenuationDb, c.as) << label;
  }
}

// The attenuation a found order reports is the prototype's own at fs.
TEST(CascadeMinimumOrder, ReportsThePrototypesAttenuationAtTheStopFrequency) {
  for (const OrderCase& c : kOrderCases) {
    if (c.order == 0) continue;
    const MinimumOrder m = FindMinimumOrder(c.kind, c.prototype, c.fc, c.fs, c.as);
    PrototypeRequest r = c.prototype;
    r.Order = m.Order;
    const double omega = c.kind == FilterKind::LowPass ? c.fs / c.fc : c.fc / c.fs;
    EXPECT_NEAR(m.AttenuationDb, PrototypeAttenuationDb(LowPassPrototype(r), omega), 1e-9);
  }
}

TEST(CascadeMinimumOrder, RefusesWhatItCannotCompute) {
  struct Case {
    FilterKind kind;
    PrototypeRequest prototype;
    double fc;
    double fs;
    double as;
    CascadeProblem problem;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const PrototypeRequest bw{CascadeResponse::Butterworth};
  const Case cases[] = {
      {FilterKind::LowPass, bw, 0, 2e3, 40, CascadeProblem::CutoffInvalid},
      {FilterKind::LowPass, bw, nan, 2e3, 40, CascadeProblem::CutoffInvalid},
      {FilterKind::LowPass, bw, 1e3, 0, 40, CascadeProblem::StopFrequencyInvalid},
      {FilterKind::LowPass, bw, 1e3, -2e3, 40, CascadeProblem::StopFrequencyInvalid},
      {FilterKind::LowPass, bw, 1e3, inf, 40, CascadeProblem::StopFrequencyInvalid},
      {FilterKind::LowPass, bw, 1e3, 2e3, 0, CascadeProblem::AttenuationInvalid},
      {FilterKind::LowPass, bw, 1e3, 2e3, -3, CascadeProblem::AttenuationInvalid},
      {FilterKind::LowPass, bw, 1e3, 2e3, nan, CascadeProblem::AttenuationInvalid},
      {FilterKind::LowPass, bw, 1e3, 2e3, inf, CascadeProblem::AttenuationInvalid},
      {FilterKind::LowPass,
       {CascadeResponse::Chebyshev, 2, 3.5},
       1e3,
       2e3,
       40,
       CascadeProblem::RippleOutOfRange},
      {FilterKind::LowPass, bw, 1e3, 1e3, 40, CascadeProblem::StopInPassBand},
      {FilterKind::LowPass, bw, 1e3, 500, 40, CascadeProblem::StopInPassBand},
      {FilterKind::HighPass, bw, 1e3, 1e3, 40, CascadeProblem::StopInPassBand},
      {FilterKind::HighPass, bw, 1e3, 2e3, 40, CascadeProblem::StopInPassBand},
      {FilterKind::LowPass,
       {CascadeResponse::LinkwitzRiley},
       1e3,
       1.05e3,
       40,
       CascadeProblem::NoOrderMeets},
  };
  for (const Case& c : cases) {
    const MinimumOrder m = FindMinimumOrder(c.kind, c.prototype, c.fc, c.fs, c.as);
    ASSERT_TRUE(m.Problem) << "fc " << c.fc << " fs " << c.fs << " As " << c.as;
    EXPECT_EQ(*m.Problem, c.problem) << "fc " << c.fc << " fs " << c.fs << " As " << c.as;
  }
  // A stop frequency far beyond fc is no overflow: order 1 meets any finite requirement there.
  const MinimumOrder far = FindMinimumOrder(FilterKind::LowPass, bw, 1e-300, 1e300, 1e3);
  ASSERT_FALSE(far.Problem);
  EXPECT_EQ(far.Order, 1);
}

}  // namespace
