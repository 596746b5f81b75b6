#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "engine/aids/sensitivity.h"
#include "engine/calculator/stage_analysis.h"

namespace {

constexpr FilterKind kLp = FilterKind::LowPass;
constexpr FilterKind kHp = FilterKind::HighPass;

double StageParts::*const kParts[] = {&StageParts::R1, &StageParts::R2, &StageParts::R3,
                                      &StageParts::R4, &StageParts::C1, &StageParts::C2};
double PartSensitivities::*const kFigures[] = {&PartSensitivities::R1, &PartSensitivities::R2,
                                               &PartSensitivities::R3, &PartSensitivities::R4,
                                               &PartSensitivities::C1, &PartSensitivities::C2};
const char* const kNames[] = {"R1", "R2", "R3", "R4", "C1", "C2"};

struct TextbookCase {
  const char* name;
  FilterKind kind;
  StageForm form;
  StageParts parts;
  PartSensitivities q;  // expected sensitivities of Q
};

void PrintTo(const TextbookCase& c, std::ostream* os) { *os << c.name; }

class Textbook : public testing::TestWithParam<TextbookCase> {};

TEST_P(Textbook, GivesTheKnownSensitivities) {
  const TextbookCase& c = GetParam();
  const StageSensitivities s = CalcSensitivities(c.kind, c.form, c.parts);
  ASSERT_TRUE(s.Valid);
  const bool gain = HasGainResistors(c.form);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(kNames[i]);
    const bool gainResistor = i == 2 || i == 3;
    if (gainResistor && !gain) {
      EXPECT_TRUE(std::isnan(s.Fo.*kFigures[i]));
      EXPECT_TRUE(std::isnan(s.Q.*kFigures[i]));
      continue;
    }
    // fo = 1 / (2 pi sqrt(R1 R2 C1 C2)) in every form.
    EXPECT_EQ(s.Fo.*kFigures[i], gainResistor ? 0.0 : -0.5);
    EXPECT_NEAR(s.Q.*kFigures[i], c.q.*kFigures[i], 1e-12);
  }
}

// Q of the equal-component stages below: 1 / (3 - H) with H = 1 + 27k/10k, Q = 1/0.3.
constexpr double kEqualQ = 1 / 0.3;

INSTANTIATE_TEST_SUITE_P(
    Stages, Textbook,
    testing::Values(
        // Low-pass follower with R1 = R2: Q = sqrt(C1/C2) / 2 at the top of its curve in R2/R1.
        TextbookCase{"lpf_follower_equal_resistors",
                     kLp,
                     StageForm::Follower,
                     {10e3, 10e3, kNoValue, kNoValue, 22e-9, 10e-9},
                     {0, 0, kNoValue, kNoValue, 0.5, -0.5}},
        // High-pass follower with C1 = C2: Q = sqrt(R2/R1) / 2.
        TextbookCase{"hpf_follower_equal_capacitors",
                     kHp,
                     StageForm::Follower,
                     {4.7e3, 22e3, kNoValue, kNoValue, 10e-9, 10e-9},
                     {-0.5, 0.5, kNoValue, kNoValue, 0, 0}},
        // Equal components: S(R1) = -S(R2) = Q - 1/2, S(C1) = -S(C2) = 2Q - 1/2 (low-pass; the
        // high-pass swaps the two pairs and their signs), S(R4) = -S(R3) = 2Q - 1.
        TextbookCase{"lpf_equal_components",
                     kLp,
                     StageForm::EqualComponents,
                     {10e3, 10e3, 10e3, 17e3, 10e-9, 10e-9},
                     {kEqualQ - 0.5, 0.5 - kEqualQ, 1 - 2 * kEqualQ, 2 * kEqualQ - 1,
                      2 * kEqualQ - 0.5, 0.5 - 2 * kEqualQ}},
        TextbookCase{"hpf_equal_components",
                     kHp,
                     StageForm::EqualComponents,
                     {10e3, 10e3, 10e3, 17e3, 10e-9, 10e-9},
                     {0.5 - 2 * kEqualQ, 2 * kEqualQ - 0.5, 1 - 2 * kEqualQ, 2 * kEqualQ - 1,
                      0.5 - kEqualQ, kEqualQ - 0.5}}),
    [](const testing::TestParamInfo<TextbookCase>& p) { return std::string(p.param.name); });

// The analysed value of one figure with one part scaled by f.
double Scaled(FilterKind kind, StageForm form, StageParts p, std::size_t part, double f,
              double TransferParameters::*figure) {
  p.*kParts[part] *= f;
  const AnalysisOutcome o = AnalyseStage(kind, form, p);
  return o.Valid ? o.Result.*figure : kNoValue;
}

// The sensitivities against a central difference of the analysis in log coordinates, on random
// parts of every kind and form.
TEST(Sensitivity, MatchesACentralDifferenceOfTheAnalysis) {
  std::mt19937_64 generator(2024);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto logUniform = [&](double lo, double hi) {
    return lo * std::pow(hi / lo, unit(generator));
  };
  const double h = 1e-4;
  const double logStep = std::log1p(h) - std::log1p(-h);
  int checked = 0;
  for (const FilterKind kind : {kLp, kHp}) {
    for (const StageForm form :
         {StageForm::Follower, StageForm::Gain, StageForm::EqualComponents}) {
      for (int trial = 0; trial < 20; ++trial) {
        StageParts p{logUniform(1e3, 100e3), logUniform(1e3, 100e3),   logUniform(1e3, 100e3),
                     logUniform(1e3, 100e3), logUniform(1e-9, 100e-9), logUniform(1e-9, 100e-9)};
        if (form == StageForm::EqualComponents) {
          p.R2 = p.R1;
          p.C2 = p.C1;
        }
        const StageSensitivities s = CalcSensitivities(kind, form, p);
        if (!s.Valid) {
          EXPECT_FALSE(AnalyseStage(kind, form, p).Valid);
          continue;
        }
        ++checked;
        for (std::size_t i = 0; i < 6; ++i) {
          if (!HasGainResistors(form) && (i == 2 || i == 3)) continue;
          SCOPED_TRACE(std::string(kNames[i]) + " trial " + std::to_string(trial));
          const auto difference = [&](double TransferParameters::*figure) {
            return (std::log(Scaled(kind, form, p, i, 1 + h, figure)) -
                    std::log(Scaled(kind, form, p, i, 1 - h, figure))) /
                   logStep;
          };
          const double q = s.Q.*kFigures[i];
          EXPECT_NEAR(q, difference(&TransferParameters::Q), 1e-6 * (1 + std::fabs(q)));
          EXPECT_NEAR(s.Fo.*kFigures[i], difference(&TransferParameters::Fo), 1e-7);
          EXPECT_NEAR(s.H.*kFigures[i], difference(&TransferParameters::H), 1e-7);
        }
      }
    }
  }
  EXPECT_GT(checked, 60);  // most random gain stages are stable
}

TEST(Sensitivity, InvalidWithoutAValidStage) {
  // A missing part, a gain stage without its gain resistors, and an oscillating gain stage.
  EXPECT_FALSE(CalcSensitivities(kLp, StageForm::Follower,
                                 {10e3, kNoValue, kNoValue, kNoValue, 10e-9, 10e-9})
                   .Valid);
  EXPECT_FALSE(
      CalcSensitivities(kLp, StageForm::Gain, {10e3, 10e3, kNoValue, kNoValue, 10e-9, 10e-9})
          .Valid);
  EXPECT_FALSE(
      CalcSensitivities(kLp, StageForm::EqualComponents, {10e3, 10e3, 10e3, 22e3, 10e-9, 10e-9})
          .Valid);
}

}  // namespace
