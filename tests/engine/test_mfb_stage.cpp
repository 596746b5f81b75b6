// The multiple-feedback stage against a nodal analysis of its circuit: the node equations of the
// input, X, the inverting input and the output as a complex linear system, solved at each
// frequency, with the op-amp as v(output) = −A(s)·v(inverting input) or, ideal, as the virtual
// ground v(inverting input) = 0.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "engine/numeric/e_series.h"
#include "engine/numeric/series_values.h"
#include "engine/stage/mfb_stage.h"

namespace {

using Complex = std::complex<double>;
constexpr double kTwoPi = 2 * std::numbers::pi;

enum Node { kIn, kX, kInv, kOut, kGround };

struct Element {
  Node a, b;
  bool capacitor;
  double value;
};

// The circuit of each response, node by node as drawn.
std::vector<Element> Circuit(MfbResponse response, const MfbParts& p) {
  switch (response) {
    case MfbResponse::LowPass:
      return {{kIn, kX, false, p.R1},
              {kX, kOut, false, p.R2},
              {kX, kInv, false, p.R3},
              {kInv, kOut, true, p.C1},
              {kX, kGround, true, p.C2}};
    case MfbResponse::HighPass:
      return {{kIn, kX, true, p.C1},
              {kX, kInv, true, p.C2},
              {kX, kOut, true, p.C3},
              {kX, kGround, false, p.R1},
              {kOut, kInv, false, p.R2}};
    case MfbResponse::BandPass:
      break;
  }
  return {{kIn, kX, false, p.R1},
          {kX, kGround, false, p.R2},
          {kX, kInv, true, p.C1},
          {kX, kOut, true, p.C2},
          {kOut, kInv, false, p.R3}};
}

// v(output) for v(input) = 1. Unknowns v(X), v(inverting input), v(output): Kirchhoff's current
// law at X and at the inverting input (the op-amp draws no input current), and the op-amp.
Complex NodalTransfer(MfbResponse response, const MfbParts& parts, double fHz,
                      std::optional<double> gbwHz, double a0 = 1e6) {
  const Complex s(0, kTwoPi * fHz);
  Complex m[3][4] = {};  // rows: KCL at X, KCL at the inverting input, the op-amp; last: right side
  const auto column = [](Node n) { return n == kX ? 0 : n == kInv ? 1 : n == kOut ? 2 : -1; };
  for (const Element& e : Circuit(response, parts)) {
    const Complex y = e.capacitor ? s * e.value : Complex(1 / e.value);
    for (const auto [row, self, other] : {std::array{e.a, e.a, e.b}, std::array{e.b, e.b, e.a}}) {
      const int r = row == kX ? 0 : row == kInv ? 1 : -1;
      if (r < 0) continue;
      m[r][column(self)] += y;
      if (other == kIn) {
        m[r][3] += y;  // y·v(input) to the right side
      } else if (column(other) >= 0) {
        m[r][column(other)] -= y;
      }
    }
  }
  if (gbwHz) {
    const Complex a = a0 / (1.0 + s * a0 / (kTwoPi * *gbwHz));
    m[2][1] = a;  // v(output) + A·v(inverting input) = 0
    m[2][2] = 1;
  } else {
    m[2][1] = 1;  // v(inverting input) = 0
  }
  // Gaussian elimination with partial pivoting.
  for (int k = 0; k < 3; ++k) {
    int pivot = k;
    for (int i = k + 1; i < 3; ++i) {
      if (std::abs(m[i][k]) > std::abs(m[pivot][k])) pivot = i;
    }
    for (int j = 0; j < 4; ++j) std::swap(m[k][j], m[pivot][j]);
    for (int i = k + 1; i < 3; ++i) {
      const Complex factor = m[i][k] / m[k][k];
      for (int j = k; j < 4; ++j) m[i][j] -= factor * m[k][j];
    }
  }
  Complex v[3];
  for (int i = 2; i >= 0; --i) {
    Complex sum = m[i][3];
    for (int j = i + 1; j < 3; ++j) sum -= m[i][j] * v[j];
    v[i] = sum / m[i][i];
  }
  return v[2];
}

// Magnitude within a relative 1e-9 and phase within 1e-9 rad.
void ExpectSameResponse(Complex got, Complex want, const char* what, double f) {
  const Complex ratio = got / want;
  EXPECT_NEAR(std::abs(ratio), 1.0, 1e-9) << what << " at " << f << " Hz";
  EXPECT_NEAR(std::arg(ratio), 0.0, 1e-9) << what << " at " << f << " Hz";
}

struct PartsCase {
  MfbResponse response;
  MfbParts parts;
};

const PartsCase kPartSets[] = {
    {MfbResponse::LowPass, {10e3, 10e3, 4.7e3, 1e-9, 22e-9, kNoValue}},
    {MfbResponse::LowPass, {1.2e3, 33e3, 680, 150e-12, 1e-6, kNoValue}},
    {MfbResponse::LowPass, {47e3, 4.7e3, 100e3, 2.2e-12, 10e-12, kNoValue}},
    {MfbResponse::HighPass, {10e3, 56e3, kNoValue, 10e-9, 10e-9, 4.7e-9}},
    {MfbResponse::HighPass, {220, 1e6, kNoValue, 1e-6, 3.3e-9, 470e-9}},
    {MfbResponse::HighPass, {100e3, 2.2e3, kNoValue, 15e-12, 1e-9, 68e-12}},
    {MfbResponse::BandPass, {10e3, 470, 200e3, 10e-9, 10e-9, kNoValue}},
    {MfbResponse::BandPass, {2.2e3, 33e3, 1e6, 1e-9, 47e-9, kNoValue}},
    {MfbResponse::BandPass, {150e3, 1e3, 27e3, 220e-9, 1.5e-9, kNoValue}},
};

const double kSpan[] = {1e-3, 0.01, 0.1, 0.5, 0.9, 1, 1.1, 2, 10, 100, 1e3};

TEST(MfbStage, TransferMatchesNodalAnalysisIdealAndSinglePole) {
  for (const PartsCase& c : kPartSets) {
    const MfbAnalysis a = AnalyseMfbStage(c.response, c.parts);
    ASSERT_TRUE(a.Valid());
    const auto ideal = MfbTransferFromParts(c.response, c.parts, OpAmpModel::Ideal());
    ASSERT_TRUE(ideal.has_value());
    EXPECT_EQ(ideal->Order, 2);
    for (const double a0 : {1e6, 1e4}) {
      const auto real = MfbTransferFromParts(c.response, c.parts, OpAmpModel::SinglePole(1e6, a0));
      ASSERT_TRUE(real.has_value());
      EXPECT_EQ(real->Order, 3);
      for (const double nu : kSpan) {
        const double f = nu * a.Result.Fo;
        ExpectSameResponse(EvaluateMfbTransfer(*real, f),
                           NodalTransfer(c.response, c.parts, f, 1e6, a0), "1 MHz op-amp", f);
      }
    }
    for (const double nu : kSpan) {
      const double f = nu * a.Result.Fo;
      ExpectSameResponse(EvaluateMfbTransfer(*ideal, f),
                         NodalTransfer(c.response, c.parts, f, std::nullopt), "ideal", f);
    }
  }
}

// The analysis's fo, Q and |H| put into the textbook second-order forms give the nodal response
// (ν = f/fo): low-pass −H/(1 − ν² + jν/Q), high-pass Hν²/(1 − ν² + jν/Q), band-pass
// −H·(jν/Q)/(1 − ν² + jν/Q). The stage inverts in its pass band.
TEST(MfbStage, AnalysisGivesTheNodalFoQAndGain) {
  for (const PartsCase& c : kPartSets) {
    const MfbAnalysis a = AnalyseMfbStage(c.response, c.parts);
    ASSERT_TRUE(a.Valid());
    EXPECT_TRUE(a.Inverting);
    const TransferParameters& t = a.Result;
    for (const double nu : kSpan) {
      const Complex den(1 - nu * nu, nu / t.Q);
      const Complex want = c.response == MfbResponse::LowPass ? -t.H / den
                           : c.response == MfbResponse::HighPass
                               ? t.H * nu * nu / den
                               : -t.H * Complex(0, nu / t.Q) / den;
      ExpectSameResponse(NodalTransfer(c.response, c.parts, nu * t.Fo, std::nullopt), want,
                         "textbook form", nu * t.Fo);
    }
  }
}

TEST(MfbStage, AnalysisAndTransferRefuseMissingOrUnusableParts) {
  const MfbParts lowPass{10e3, 10e3, 4.7e3, 1e-9, 22e-9, kNoValue};
  const MfbParts highPass{10e3, 56e3, kNoValue, 10e-9, 10e-9, 4.7e-9};
  struct Case {
    MfbResponse response;
    MfbParts parts;
    MfbProblem problem;
  };
  const auto with = [](MfbParts p, double MfbParts::*part, double value) {
    p.*part = value;
    return p;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {MfbResponse::LowPass, with(lowPass, &MfbParts::R3, kNoValue), MfbProblem::MissingPart},
      {MfbResponse::BandPass, with(lowPass, &MfbParts::C2, kNoValue), MfbProblem::MissingPart},
      {MfbResponse::HighPass, lowPass, MfbProblem::MissingPart},  // no C3
      {MfbResponse::LowPass, with(lowPass, &MfbParts::R1, 0.0), MfbProblem::PartNotPositive},
      {MfbResponse::HighPass, with(highPass, &MfbParts::C3, -1e-9), MfbProblem::PartNotPositive},
      {MfbResponse::BandPass, with(lowPass, &MfbParts::R2, inf), MfbProblem::PartNotPositive},
      // Time constants that overflow or vanish.
      {MfbResponse::LowPass,
       {1e200, 1e200, 1e200, 1e200, 1e200, kNoValue},
       MfbProblem::NotComputable},
      {MfbResponse::HighPass,
       {1e-200, 1e-200, kNoValue, 1e-200, 1e-200, 1e-200},
       MfbProblem::NotComputable},
  };
  for (const Case& c : cases) {
    const MfbAnalysis a = AnalyseMfbStage(c.response, c.parts);
    EXPECT_EQ(a.Problem, c.problem);
    EXPECT_TRUE(std::isnan(a.Result.Fo) && std::isnan(a.Result.Q) && std::isnan(a.Result.H));
    if (c.problem != MfbProblem::NotComputable) {
      EXPECT_FALSE(MfbTransferFromParts(c.response, c.parts, OpAmpModel::Ideal()));
    }
  }
  // A part the response does not have is ignored; an op-amp without gain is refused.
  EXPECT_TRUE(AnalyseMfbStage(MfbResponse::LowPass, with(lowPass, &MfbParts::C3, -5)).Valid());
  EXPECT_TRUE(AnalyseMfbStage(MfbResponse::HighPass, with(highPass, &MfbParts::R3, 0)).Valid());
  EXPECT_FALSE(MfbTransferFromParts(MfbResponse::LowPass, lowPass, OpAmpModel::SinglePole(1e6, 0)));
  EXPECT_FALSE(MfbTransferFromParts(MfbResponse::HighPass, {1e300, 1e300, kNoValue, 1, 1, 1},
                                    OpAmpModel::SinglePole(1e6)));
  // A numerator that vanishes beside the denominator.
  EXPECT_FALSE(MfbTransferFromParts(MfbResponse::BandPass,
                                    {2e174, 9e6, 5e-299, 1.1e-11, 1.1e-11, kNoValue},
                                    OpAmpModel::Ideal()));
}

void ExpectRelative(double got, double want, double tolerance, const char* what) {
  EXPECT_NEAR(got / want, 1.0, tolerance) << what << ": " << got << " against " << want;
}

const MfbResponse kResponses[] = {MfbResponse::LowPass, MfbResponse::HighPass,
                                  MfbResponse::BandPass};

TEST(MfbStage, UnroundedDesignGivesTheTargetOverTheRange) {
  int designs = 0;
  for (const MfbResponse response : kResponses) {
    for (const double fo : {10.0, 1234.5, 1e6}) {
      for (const double q : {0.5, 0.707, 3.0, 20.0}) {
        for (const double h : {0.2, 0.5, 1.0, 2.5, 10.0}) {
          if (response == MfbResponse::BandPass && !(h < 2 * q * q)) continue;
          for (const double z : {1e3, 47e3}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(response) << " fo " << fo << " Q "
                                            << q << " H " << h << " Z " << z);
            const MfbDesign d = DesignMfbStage(response, {fo, q, h}, z, 0, 0);
            ASSERT_TRUE(d.Valid());
            ExpectRelative(d.Result.Fo, fo, 1e-9, "fo");
            ExpectRelative(d.Result.Q, q, 1e-9, "Q");
            ExpectRelative(d.Result.H, h, 1e-9, "H");
            // The nodal response at fo: −jHQ for the high-pass, jHQ for the low-pass, −H for
            // the band-pass.
            const Complex atFo = NodalTransfer(response, d.Parts, fo, std::nullopt);
            const Complex want = response == MfbResponse::LowPass    ? Complex(0, h * q)
                                 : response == MfbResponse::HighPass ? Complex(0, -h * q)
                                                                     : Complex(-h, 0);
            ExpectSameResponse(atFo, want, "designed stage", fo);
            for (double MfbParts::*part : {&MfbParts::R1, &MfbParts::R2, &MfbParts::R3,
                                           &MfbParts::C1, &MfbParts::C2, &MfbParts::C3}) {
              EXPECT_TRUE(d.Parts.*part == d.Unrounded.*part ||
                          (std::isnan(d.Parts.*part) && std::isnan(d.Unrounded.*part)));
            }
            // The low-pass's C2 sits on its bound unrounded.
            if (response == MfbResponse::LowPass) {
              ExpectRelative(d.Parts.C2 / d.Parts.C1, 4 * q * q * (1 + h), 1e-12, "C2/C1");
            }
            ++designs;
          }
        }
      }
    }
  }
  // Every low-pass and high-pass target; the band-pass ones below 2Q² (1, 2, 5 and 5 gains).
  EXPECT_EQ(designs, 2 * 3 * 4 * 5 * 2 + 3 * 2 * (1 + 2 + 5 + 5));
}

TEST(MfbStage, RoundedDesignTakesSeriesValuesAndAnalysesThem) {
  struct Series {
    std::int32_t r, c;
  };
  for (const MfbResponse response : kResponses) {
    for (const Series series : {Series{96, 24}, Series{24, 12}, Series{12, 6}}) {
      for (const double fo : {10.0, 1234.5, 1e6}) {
        for (const double q : {0.5, 0.707, 3.0, 20.0}) {
          for (const double h : {1.0, 2.5, 10.0}) {
            const double gain = response == MfbResponse::BandPass && !(h < 2 * q * q) ? q * q : h;
            SCOPED_TRACE(testing::Message()
                         << static_cast<int>(response) << " E" << series.r << "/E" << series.c
                         << " fo " << fo << " Q " << q << " H " << gain);
            const MfbDesign d = DesignMfbStage(response, {fo, q, gain}, 10e3, series.r, series.c);
            ASSERT_TRUE(d.Valid());
            // A series value, or within one part in 10^9 of one, as the parts on sale are listed.
            const auto isSeries = [](double x, std::int32_t n) {
              return std::isnan(x) ||
                     SeriesValuesInRange(n, x * (1 - 1e-12), x * (1 + 1e-12)).size() == 1;
            };
            EXPECT_TRUE(isSeries(d.Parts.R1, series.r) && isSeries(d.Parts.R2, series.r) &&
                        isSeries(d.Parts.R3, series.r));
            EXPECT_TRUE(isSeries(d.Parts.C1, series.c) && isSeries(d.Parts.C2, series.c) &&
                        isSeries(d.Parts.C3, series.c));
            const MfbAnalysis a = AnalyseMfbStage(response, d.Parts);
            ASSERT_TRUE(a.Valid());
            EXPECT_EQ(d.Result.Fo, a.Result.Fo);
            EXPECT_EQ(d.Result.Q, a.Result.Q);
            EXPECT_EQ(d.Result.H, a.Result.H);
            // fo stays within a step or two of the coarsest series used.
            EXPECT_NEAR(d.Result.Fo / fo, 1.0, 0.25);
            if (response == MfbResponse::LowPass) {
              // C2 is the smallest capacitor of the series that keeps the ratio.
              const double bound = 4 * q * q * (1 + gain);
              EXPECT_GE(d.Parts.C2 / d.Parts.C1, bound);
              const double below =
                  RoundToESeries(d.Parts.C2 / std::pow(10.0, 1.0 / series.c), series.c);
              EXPECT_LT(below, d.Parts.C2);
              EXPECT_LT(below / d.Parts.C1, bound);
            }
          }
        }
      }
    }
  }
}

TEST(MfbStage, DesignRefusesTargetsItCannotRealise) {
  struct Case {
    MfbResponse response;
    TransferParameters target;
    double z;
    std::int32_t eR, eC;
    MfbProblem problem;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {MfbResponse::LowPass, {0, 0.7, 1}, 10e3, 24, 12, MfbProblem::TargetNotPositive},
      {MfbResponse::HighPass, {nan, 0.7, 1}, 10e3, 24, 12, MfbProblem::TargetNotPositive},
      {MfbResponse::BandPass, {1e3, -2, 1}, 10e3, 24, 12, MfbProblem::TargetNotPositive},
      {MfbResponse::LowPass, {1e3, 0.7, 0}, 10e3, 24, 12, MfbProblem::TargetNotPositive},
      {MfbResponse::HighPass, {1e3, 0.7, -2}, 10e3, 24, 12, MfbProblem::TargetNotPositive},
      {MfbResponse::LowPass, {inf, 0.7, 1}, 10e3, 24, 12, MfbProblem::TargetNotPositive},
      {MfbResponse::HighPass, {1e3, 0.7, 1}, 0, 24, 12, MfbProblem::TargetNotPositive},
      {MfbResponse::BandPass, {1e3, 0.7, 1}, nan, 24, 12, MfbProblem::TargetNotPositive},
      // The band-pass needs |H| < 2Q².
      {MfbResponse::BandPass, {1e3, 1, 2}, 10e3, 0, 0, MfbProblem::GainTooHigh},
      {MfbResponse::BandPass, {1e3, 0.5, 1}, 10e3, 24, 12, MfbProblem::GainTooHigh},
      // Just below the bound, coarse resistors leave R1 too small for a positive R2.
      {MfbResponse::BandPass, {1e3, 1, 1.99}, 10e3, 3, 3, MfbProblem::NoRealSolution},
      // Capacitors too small to be numbers, or resistors too large.
      {MfbResponse::LowPass, {1e300, 0.7, 1}, 1e300, 0, 0, MfbProblem::NotComputable},
      {MfbResponse::HighPass, {1e-300, 0.7, 1}, 1e-300, 0, 0, MfbProblem::NotComputable},
      {MfbResponse::BandPass, {1e-300, 20, 1}, 1e-10, 24, 12, MfbProblem::NotComputable},
  };
  for (const Case& c : cases) {
    const MfbDesign d = DesignMfbStage(c.response, c.target, c.z, c.eR, c.eC);
    EXPECT_EQ(d.Problem, c.problem) << static_cast<int>(c.response) << " fo " << c.target.Fo
                                    << " Q " << c.target.Q << " H " << c.target.H;
    EXPECT_TRUE(std::isnan(d.Result.Fo));
  }
}

}  // namespace
