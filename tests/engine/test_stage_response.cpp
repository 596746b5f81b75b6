// The stage's frequency and step response against closed forms: the ideal second-order response
// from fo, Q and H (the analysis gives them from the parts), the node equations of the circuit
// solved afresh at each frequency for the finite-GBW op-amp, and the textbook figures.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "engine/calculator/analysis.h"
#include "engine/calculator/calc_state.h"
#include "engine/numeric/fp_exceptions.h"
#include "engine/response/response_figures.h"
#include "engine/response/response_spans.h"
#include "engine/response/spice_netlist.h"
#include "engine/response/stage_response.h"
#include "engine/response/step_response.h"
#include "engine/stage/stage_transfer.h"

namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;
constexpr double k = 1e3;
constexpr double n = 1e-9;
constexpr double kNaN = kNoValue;
constexpr FilterKind Lpf = FilterKind::LowPass;
constexpr FilterKind Hpf = FilterKind::HighPass;
constexpr StageForm Follower = StageForm::Follower;
constexpr StageForm Gain = StageForm::Gain;
constexpr StageForm Equal = StageForm::EqualComponents;

struct Stage {
  const char* name;
  FilterKind kind;
  StageForm form;
  StageParts parts;
};

void PrintTo(const Stage& s, std::ostream* os) { *os << s.name; }

// fo, Q and H of the parts as the program's analysis gives them.
TransferParameters Analyse(const Stage& s) {
  SetFloatingPointExceptionMask();
  CalcState = TCalcState{};
  CalcState.IsLPF = s.kind == Lpf;
  CalcState.EqualMode = s.form == Equal;
  CalcState.HIn = s.form == Follower ? 1.0 : 2.0;
  CalcState.ResultValid = true;
  const StageParts& p = s.parts;
  CalcTransferFunction(p.R1, p.R2, p.R3, p.R4, p.C1, p.C2);
  EXPECT_TRUE(CalcState.ResultValid);
  return {CalcState.FoOut, CalcState.QOut, CalcState.HOut};
}

// H·ωo²/(ωo² − ω² + jωωo/Q) or H·(jω)²/(…).
Complex SecondOrder(FilterKind kind, const TransferParameters& r, double f) {
  const double wo = 2 * kPi * r.Fo;
  const double w = 2 * kPi * f;
  const Complex den(wo * wo - w * w, w * wo / r.Q);
  return r.H * (kind == Lpf ? Complex(wo * wo) : Complex(-w * w)) / den;
}

// The group delay of the second-order section: (ωo/Q)(ωo² + ω²) / |ωo² − ω² + jωωo/Q|².
double SecondOrderDelay(const TransferParameters& r, double f) {
  const double wo = 2 * kPi * r.Fo;
  const double w = 2 * kPi * f;
  const double re = wo * wo - w * w;
  const double im = w * wo / r.Q;
  return wo / r.Q * (wo * wo + w * w) / (re * re + im * im);
}

// The circuit solved as it stands at one frequency: the node equations of A and B and the
// op-amp's Vout = A(jω)·(VB − β·Vout), by elimination, for Vin = 1.
Complex SolveCircuit(const Stage& s, double gbwHz, double a0, double f) {
  const StageParts& p = s.parts;
  const Complex jw(0, 2 * kPi * f);
  const Complex gain = a0 / (1.0 + jw * a0 / (2 * kPi * gbwHz));
  const double beta = s.form == Follower ? 1.0 : p.R3 / (p.R3 + p.R4);
  // Admittances of the four places: IN–A, A–B, A–OUT, B–ground.
  Complex yInA, yAB, yAOut, yB;
  if (s.kind == Lpf) {
    yInA = 1 / p.R1, yAB = 1 / p.R2, yAOut = jw * p.C1, yB = jw * p.C2;
  } else {
    yInA = jw * p.C1, yAB = jw * p.C2, yAOut = 1 / p.R1, yB = 1 / p.R2;
  }
  // Unknowns VA, VB, Vout: rows are node A, node B, the op-amp.
  Complex m[3][4] = {{yInA + yAB + yAOut, -yAB, -yAOut, yInA},
                     {-yAB, yAB + yB, 0.0, 0.0},
                     {0.0, gain, -(1.0 + gain * beta), 0.0}};
  for (int col = 0; col < 3; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 3; ++r) {
      if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
    }
    std::swap(m[col], m[pivot]);
    for (int r = 0; r < 3; ++r) {
      if (r == col) continue;
      const Complex factor = m[r][col] / m[col][col];
      for (int c = col; c < 4; ++c) m[r][c] -= factor * m[col][c];
    }
  }
  return m[2][3] / m[2][2];
}

double Db(Complex h) { return 20 * std::log10(std::abs(h)); }

// The difference of two phases in degrees, taken to the nearest turn.
double PhaseDifferenceDeg(double a, double b) {
  const double d = std::fmod(a - b, 360.0);
  return d > 180 ? d - 360 : (d < -180 ? d + 360 : d);
}

const std::vector<Stage>& Stages() {
  static const std::vector<Stage> stages = {
      {"lpf_follower", Lpf, Follower, {10 * k, 10 * k, kNaN, kNaN, 22 * n, 10 * n}},
      {"lpf_gain", Lpf, Gain, {22 * k, 11 * k, 10 * k, 10 * k, 10 * n, 10 * n}},
      {"lpf_equal_q2", Lpf, Equal, {10 * k, 10 * k, 10 * k, 15 * k, 10 * n, 10 * n}},
      {"lpf_gain_e_series", Lpf, Gain, {4.7 * k, 6.8 * k, 3.3 * k, 2.7 * k, 10 * n, 4.7 * n}},
      {"hpf_follower", Hpf, Follower, {10 * k, 22 * k, kNaN, kNaN, 10 * n, 10 * n}},
      {"hpf_gain", Hpf, Gain, {22 * k, 11 * k, 10 * k, 10 * k, 10 * n, 10 * n}},
      {"hpf_equal_high_q", Hpf, Equal, {10 * k, 10 * k, 10 * k, 18 * k, 10 * n, 10 * n}},
      {"hpf_gain_e_series", Hpf, Gain, {6.8 * k, 27 * k, 10 * k, 2.7 * k, 2.2 * n, 1 * n}},
  };
  return stages;
}

class StageResponse : public testing::TestWithParam<Stage> {};

// With an ideal op-amp the parts give exactly the second-order response of the fo, Q and H that
// the analysis reports, over six decades, phase and group delay included; the pole pair's fo and
// Q are the analysis's.
TEST_P(StageResponse, IdealCurveIsTheSecondOrderResponseOfTheAnalysedFoQH) {
  const Stage& s = GetParam();
  const TransferParameters analysed = Analyse(s);
  const std::optional<StageTransfer> t =
      StageTransferFromParts(s.kind, s.form, s.parts, OpAmpModel::Ideal());
  ASSERT_TRUE(t.has_value());
  EXPECT_TRUE(t->Stable);
  EXPECT_NEAR(t->NominalFoHz() / analysed.Fo, 1, 1e-13);
  EXPECT_NEAR(t->PassBandGain / analysed.H, 1, 1e-13);
  const TransferParameters pair = PolePairParameters(*t);
  EXPECT_NEAR(pair.Fo / analysed.Fo, 1, 1e-13);
  EXPECT_NEAR(pair.Q / analysed.Q, 1, 1e-12);

  const std::vector<double> f = LogSpacedFrequencies(analysed.Fo / 1000, analysed.Fo * 1000, 601);
  const std::vector<ResponsePoint> sweep = SweepResponse(*t, f);
  for (std::size_t i = 0; i < f.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "f = " << f[i]);
    const Complex h = SecondOrder(s.kind, analysed, f[i]);
    // The closed form's phase, continuous: −atan2(ωωo/Q, ωo² − ω²) from 0 to −180° (low-pass),
    // 180° more for the high-pass.
    const double w = f[i] / analysed.Fo;
    const double phase =
        (s.kind == Lpf ? 0.0 : 180.0) - std::atan2(w / analysed.Q, 1 - w * w) * 180 / kPi;
    EXPECT_NEAR(sweep[i].MagnitudeDb, Db(h), 1e-9);
    EXPECT_NEAR(sweep[i].PhaseDeg, phase, 1e-9);
    EXPECT_NEAR(sweep[i].GroupDelayS / SecondOrderDelay(analysed, f[i]), 1, 1e-9);
  }
}

// With a single-pole op-amp the transfer function equals the circuit's node equations solved at
// each frequency, for a fast and for a slow op-amp; the group delay is the slope of the phase.
TEST_P(StageResponse, FiniteGbwCurveSolvesTheCircuitAsItStands) {
  const Stage& s = GetParam();
  const double fo = Analyse(s).Fo;
  for (const double gbwOverFo : {1e4, 300.0, 30.0}) {
    for (const double a0 : {1e5, 1e7}) {
      const double gbw = gbwOverFo * fo;
      SCOPED_TRACE(testing::Message() << "GBW = " << gbw << " Hz, A0 = " << a0);
      const std::optional<StageTransfer> t =
          StageTransferFromParts(s.kind, s.form, s.parts, OpAmpModel::SinglePole(gbw, a0));
      ASSERT_TRUE(t.has_value());
      EXPECT_EQ(t->Order, 3);
      const std::vector<double> f = LogSpacedFrequencies(fo / 1000, fo * 1000, 301);
      const std::vector<ResponsePoint> sweep = SweepResponse(*t, f);
      for (std::size_t i = 0; i < f.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "f = " << f[i]);
        const Complex h = SolveCircuit(s, gbw, a0, f[i]);
        EXPECT_NEAR(sweep[i].MagnitudeDb, Db(h), 1e-8);
        EXPECT_NEAR(PhaseDifferenceDeg(sweep[i].PhaseDeg, std::arg(h) * 180 / kPi), 0, 1e-8);
        if (i > 0) {
          // Continuous: neighbours a fiftieth of a decade apart never differ by half a turn.
          EXPECT_LT(std::abs(sweep[i].PhaseDeg - sweep[i - 1].PhaseDeg), 90);
          // −dφ/dω by a central difference on the exact curve.
          const double df = f[i] * 1e-6;
          const double slope = (EvaluateResponse(*t, f[i] + df).PhaseDeg -
                                EvaluateResponse(*t, f[i] - df).PhaseDeg) /
                               (2 * df) * (1 / 360.0);
          EXPECT_NEAR(sweep[i].GroupDelayS, -slope, 1e-5 * std::abs(slope) + 1e-15 / fo);
        }
      }
    }
  }
}

// A very fast op-amp gives the ideal curve.
TEST_P(StageResponse, FastOpAmpApproachesTheIdealCurve) {
  const Stage& s = GetParam();
  const std::optional<StageTransfer> ideal =
      StageTransferFromParts(s.kind, s.form, s.parts, OpAmpModel::Ideal());
  const std::optional<StageTransfer> fast =
      StageTransferFromParts(s.kind, s.form, s.parts, OpAmpModel::SinglePole(1e15, 1e12));
  ASSERT_TRUE(ideal && fast);
  const std::vector<double> f = DefaultSweepFrequencies(*ideal);
  const std::vector<ResponsePoint> a = SweepResponse(*ideal, f);
  const std::vector<ResponsePoint> b = SweepResponse(*fast, f);
  for (std::size_t i = 0; i < f.size(); ++i) {
    EXPECT_NEAR(a[i].MagnitudeDb, b[i].MagnitudeDb, 1e-6);
    EXPECT_NEAR(a[i].PhaseDeg, b[i].PhaseDeg, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Stages, StageResponse, testing::ValuesIn(Stages()),
                         [](const testing::TestParamInfo<Stage>& param_info) {
                           return param_info.param.name;
                         });

// The phase branch: a sweep of a low-pass starts within (−180°, 180°] and stays continuous, also
// where the third-order low-pass passes −180° and where a sweep starts beyond that.
TEST(StageResponsePhase, StartsWithinHalfATurnAndStaysContinuous) {
  const StageParts parts{10 * k, 10 * k, 10 * k, 15 * k, 10 * n, 10 * n};
  const std::optional<StageTransfer> t =
      StageTransferFromParts(Lpf, Equal, parts, OpAmpModel::SinglePole(20 * k));
  ASSERT_TRUE(t.has_value());
  const double fo = t->NominalFoHz();
  EXPECT_NEAR(EvaluateResponse(*t, fo * 1e-6).PhaseDeg, 0, 1e-3);
  const double deepest = EvaluateResponse(*t, fo * 1e4).PhaseDeg;
  EXPECT_NEAR(deepest, -270, 1);  // three poles, from the branch that starts at DC

  const std::vector<ResponsePoint> whole =
      SweepResponse(*t, LogSpacedFrequencies(fo / 100, fo * 1e4, 301));
  EXPECT_NEAR(whole.front().PhaseDeg, 0, 1);
  EXPECT_NEAR(whole.back().PhaseDeg, deepest, 1e-9);
  // A sweep that begins past −180° stays on the branch of the whole sweep: a chart zoomed to it
  // draws the same phase there.
  const std::vector<ResponsePoint> late =
      SweepResponse(*t, LogSpacedFrequencies(fo * 100, fo * 1e4, 101));
  EXPECT_LT(late.front().PhaseDeg, -180);
  EXPECT_NEAR(late.back().PhaseDeg, deepest, 1e-9);

  // A high-pass starts just below 180°.
  const std::optional<StageTransfer> hp =
      StageTransferFromParts(Hpf, Equal, parts, OpAmpModel::SinglePole(20 * k));
  ASSERT_TRUE(hp.has_value());
  const std::vector<ResponsePoint> hpSweep = SweepResponse(*hp, DefaultSweepFrequencies(*hp));
  EXPECT_GT(hpSweep.front().PhaseDeg, 170);
  EXPECT_LE(hpSweep.front().PhaseDeg, 180);
}

// Parts that make no stage give no transfer function; the follower ignores R3 and R4.
TEST(StageTransferParts, RefusesPartsThatMakeNoStage) {
  const StageParts good{10 * k, 10 * k, 10 * k, 10 * k, 10 * n, 10 * n};
  const auto with = [&](auto change) {
    StageParts p = good;
    change(p);
    return p;
  };
  const OpAmpModel ideal = OpAmpModel::Ideal();
  EXPECT_TRUE(StageTransferFromParts(Lpf, Gain, good, ideal).has_value());
  EXPECT_TRUE(
      StageTransferFromParts(Lpf, Follower, with([](StageParts& p) { p.R3 = p.R4 = kNaN; }), ideal)
          .has_value());
  EXPECT_TRUE(StageTransferFromParts(Lpf, Gain, with([](StageParts& p) { p.R4 = -1 * k; }), ideal)
                  .has_value());  // a gain below 1
  const StageParts bad[] = {
      with([](StageParts& p) { p.R1 = 0; }),       with([](StageParts& p) { p.C2 = -1 * n; }),
      with([](StageParts& p) { p.R2 = kNaN; }),    with([](StageParts& p) { p.C1 = INFINITY; }),
      with([](StageParts& p) { p.R3 = kNaN; }),    with([](StageParts& p) { p.R3 = 0; }),
      with([](StageParts& p) { p.R4 = -10 * k; }),
  };
  for (const StageParts& p : bad) {
    EXPECT_FALSE(StageTransferFromParts(Hpf, Equal, p, ideal).has_value());
  }
  EXPECT_FALSE(StageTransferFromParts(Lpf, Gain, good, OpAmpModel::SinglePole(1e6, 0)));
  EXPECT_EQ(StageTransferFromParts(Lpf, Gain, good, OpAmpModel::SinglePole(INFINITY))->Order, 2);

  EXPECT_FALSE(StageTransferFromRequest(Lpf, {0, 1, 1}));
  EXPECT_FALSE(StageTransferFromRequest(Lpf, {1e3, -1, 1}));
  EXPECT_FALSE(StageTransferFromRequest(Hpf, {1e3, 1, 0}));
  EXPECT_FALSE(StageTransferFromRequest(Hpf, {1e3, 1, kNaN}));
}

// A stage with negative damping (H = 3.5 in the equal-component form) is unstable: its curve is
// still the closed form, but it has no step figures.
TEST(StageTransferParts, UnstableStageHasACurveButNoStep) {
  const Stage s{"unstable", Lpf, Equal, {10 * k, 10 * k, 10 * k, 25 * k, 10 * n, 10 * n}};
  const std::optional<StageTransfer> t =
      StageTransferFromParts(s.kind, s.form, s.parts, OpAmpModel::Ideal());
  ASSERT_TRUE(t.has_value());
  EXPECT_FALSE(t->Stable);
  const TransferParameters negativeQ{t->NominalFoHz(), -2, 3.5};  // 1/Q = 3 − H
  const std::vector<double> f = DefaultSweepFrequencies(*t);
  const std::vector<ResponsePoint> sweep = SweepResponse(*t, f);
  for (std::size_t i = 0; i < f.size(); ++i) {
    EXPECT_NEAR(sweep[i].MagnitudeDb, Db(SecondOrder(Lpf, negativeQ, f[i])), 1e-9);
    if (i > 0) {
      EXPECT_LT(std::abs(sweep[i].PhaseDeg - sweep[i - 1].PhaseDeg), 90);
    }
  }
  EXPECT_TRUE(std::isnan(StepFinalValue(*t)));
  EXPECT_TRUE(std::isnan(DefaultStepDurationS(*t)));
  const ResponseFigures figures = CalcResponseFigures(*t);
  EXPECT_FALSE(figures.Stable);
  EXPECT_TRUE(std::isnan(figures.OvershootPercent));
  EXPECT_TRUE(std::isnan(figures.SettlingTimeS));
}

// The default spans: two decades either side of fo for the sweep; for the step, the settled span
// of a stable stage and twenty periods of fo for an unstable one. The netlist's analyses are
// sized from the same spans.
TEST(StageTransferParts, DefaultSpansAreSharedByTheSweepStepAndNetlist) {
  const Stage stages[] = {
      {"stable", Lpf, Follower, {10 * k, 10 * k, kNoValue, kNoValue, 22 * n, 10 * n}},
      {"unstable", Lpf, Equal, {10 * k, 10 * k, 10 * k, 25 * k, 10 * n, 10 * n}},
  };
  for (const Stage& s : stages) {
    SCOPED_TRACE(s.name);
    const auto t = StageTransferFromParts(s.kind, s.form, s.parts, OpAmpModel::Ideal());
    ASSERT_TRUE(t.has_value());
    const double fo = t->NominalFoHz();
    const FrequencySpan sweep = DefaultSweepSpan(*t);
    EXPECT_DOUBLE_EQ(sweep.FromHz, fo / 100);
    EXPECT_DOUBLE_EQ(sweep.ToHz, fo * 100);
    const std::vector<double> f = DefaultSweepFrequencies(*t);
    EXPECT_EQ(f.front(), sweep.FromHz);
    EXPECT_EQ(f.back(), sweep.ToHz);
    const double step = DefaultStepSpanS(*t);
    EXPECT_EQ(step, t->Stable ? DefaultStepDurationS(*t) : 20 / fo);
    EXPECT_TRUE(std::isfinite(step) && step > 0);
    const SpiceAnalyses a = SizeSpiceAnalyses(*t);
    EXPECT_EQ(a.AcFromHz, sweep.FromHz);
    EXPECT_EQ(a.AcToHz, sweep.ToHz);
    EXPECT_EQ(a.TranStopS, step);
  }
}

// ---- Figures of the requested second-order response, against their closed forms ----

struct FigureCase {
  const char* name;
  FilterKind kind;
  double q, h;
};

void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.name; }

class RequestFigures : public testing::TestWithParam<FigureCase> {};

TEST_P(RequestFigures, MatchTheClosedForms) {
  const FigureCase& c = GetParam();
  constexpr double fo = 2500;
  const std::optional<StageTransfer> t = StageTransferFromRequest(c.kind, {fo, c.q, c.h});
  ASSERT_TRUE(t.has_value());
  const ResponseFigures f = CalcResponseFigures(*t);
  const bool lp = c.kind == Lpf;
  EXPECT_NEAR(f.PassBandDb, 20 * std::log10(c.h), 1e-12);
  EXPECT_NEAR(f.PhaseAtFoDeg, lp ? -90 : 90, 1e-12);

  // Half power where (1 − u²)² + u²/Q² = 2 (u = f/fo; 1/u for the high-pass).
  const double a = 1 - 1 / (2 * c.q * c.q);
  const double u3 = std::sqrt(a + std::sqrt(a * a + 1));
  EXPECT_NEAR(f.CutoffHz / (lp ? fo * u3 : fo / u3), 1, 1e-10);

  // A peak of Q/√(1 − 1/(4Q²)) at u² = 1 − 1/(2Q²), only for Q above 1/√2.
  if (c.q > 1 / std::sqrt(2.0)) {
    ASSERT_TRUE(f.HasPeak);
    const double up = std::sqrt(a);
    EXPECT_NEAR(f.PeakHz / (lp ? fo * up : fo / up), 1, 1e-5);
    EXPECT_NEAR(f.PeakHeightDb, 20 * std::log10(c.q / std::sqrt(1 - 1 / (4 * c.q * c.q))), 1e-9);
    EXPECT_NEAR(f.PeakDb, f.PeakHeightDb + f.PassBandDb, 1e-12);
  } else {
    EXPECT_FALSE(f.HasPeak);
    EXPECT_TRUE(std::isnan(f.PeakHz));
  }

  // The step. Underdamped: y/H = 1 − e^(−σt)(cos ωd·t + σ/ωd·sin ωd·t) (low-pass) and
  // e^(−σt)(cos ωd·t − σ/ωd·sin ωd·t) (high-pass), in t·ωo with σ = 1/(2Q).
  const double sigma = 1 / (2 * c.q);
  if (sigma < 1) {
    const double wd = std::sqrt(1 - sigma * sigma);
    double overshoot;
    if (lp) {
      overshoot = std::exp(-kPi * sigma / wd);  // at ωd·t = π
    } else {
      // The first minimum, where tan(ωd·t) = 2σωd/(σ² − ωd²).
      const double x = std::atan2(2 * sigma * wd, sigma * sigma - wd * wd) / wd;
      overshoot = -std::exp(-sigma * x) * (std::cos(wd * x) - sigma / wd * std::sin(wd * x));
    }
    EXPECT_NEAR(f.OvershootPercent, 100 * overshoot, 1e-7);
  } else if (lp) {
    EXPECT_NEAR(f.OvershootPercent, 0, 1e-12);
  } else {
    // Critically damped: y/H = (1 − x)·e^(−x) still swings below zero, most at x = 2.
    ASSERT_EQ(c.q, 0.5);
    EXPECT_NEAR(f.OvershootPercent, 100 * std::exp(-2.0), 1e-7);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestFigures,
    testing::Values(FigureCase{"lpf_butterworth", Lpf, 1 / std::numbers::sqrt2, 1},
                    FigureCase{"lpf_q_0_7071", Lpf, 0.7071, 1}, FigureCase{"lpf_q_2", Lpf, 2, 1},
                    FigureCase{"lpf_q_2_h_2_5", Lpf, 2, 2.5}, FigureCase{"lpf_q_30", Lpf, 30, 1},
                    FigureCase{"lpf_q_0_3", Lpf, 0.3, 1},
                    FigureCase{"hpf_butterworth", Hpf, 1 / std::numbers::sqrt2, 1},
                    FigureCase{"hpf_q_2", Hpf, 2, 1}, FigureCase{"hpf_q_5_h_3", Hpf, 5, 3},
                    FigureCase{"hpf_q_0_5", Hpf, 0.5, 1}),
    [](const testing::TestParamInfo<FigureCase>& param_info) { return param_info.param.name; });

// Butterworth: −3 dB exactly at fo and no peak.
TEST(ResponseFigures, ButterworthIsDownThreeDecibelsAtFo) {
  for (const FilterKind kind : {Lpf, Hpf}) {
    const std::optional<StageTransfer> t =
        StageTransferFromRequest(kind, {1e3, 1 / std::numbers::sqrt2, 1});
    ASSERT_TRUE(t.has_value());
    const ResponseFigures f = CalcFrequencyFigures(*t);
    EXPECT_NEAR(f.CutoffHz, 1e3, 1e-9);
    EXPECT_FALSE(f.HasPeak);
    EXPECT_NEAR(EvaluateResponse(*t, 1e3).MagnitudeDb, 10 * std::log10(0.5), 1e-12);
  }
}

// A peak counts only from kLeastPeakDb above the pass band: a Q a hair above 1/√2 (what rounded
// parts of a Butterworth design give) lifts the curve by micro-decibels, which is no peak. The Q
// for a rise r (as a ratio) solves 4Q⁴ − 4r²Q² + r² = 0.
TEST(ResponseFigures, PeakOnlyFromTheLeastRise) {
  struct Case {
    double riseDb;
    bool peak;
  };
  const Case cases[] = {{26e-6, false}, {0.0045, false}, {0.0099, false},
                        {0.0101, true}, {0.05, true},    {3.0, true}};
  for (const FilterKind kind : {Lpf, Hpf}) {
    for (const Case& c : cases) {
      const double r = std::pow(10.0, c.riseDb / 20);
      const double q = std::sqrt((r * r + r * std::sqrt(r * r - 1)) / 2);
      const std::optional<StageTransfer> t = StageTransferFromRequest(kind, {1e3, q, 2});
      ASSERT_TRUE(t.has_value());
      const ResponseFigures f = CalcFrequencyFigures(*t);
      SCOPED_TRACE(testing::Message() << (kind == Lpf ? "lpf" : "hpf") << " rise " << c.riseDb);
      EXPECT_EQ(f.HasPeak, c.peak);
      if (c.peak) {
        EXPECT_NEAR(f.PeakHeightDb, c.riseDb, 1e-9);
      } else {
        EXPECT_TRUE(std::isnan(f.PeakHz));
        EXPECT_TRUE(std::isnan(f.PeakHeightDb));
      }
    }
  }
}

// A slow op-amp moves the pole pair: the figures report the shifted fo and Q, which must
// agree with the peak of the curve it gives (an independent reading of the same poles).
TEST(ResponseFigures, FiniteGbwShiftsThePolePair) {
  const Stage s{"lpf_equal_q2", Lpf, Equal, {10 * k, 10 * k, 10 * k, 15 * k, 10 * n, 10 * n}};
  const TransferParameters ideal = Analyse(s);
  const std::optional<StageTransfer> t =
      StageTransferFromParts(s.kind, s.form, s.parts, OpAmpModel::SinglePole(50 * k));
  ASSERT_TRUE(t.has_value());
  const ResponseFigures f = CalcResponseFigures(*t);
  EXPECT_EQ(f.FoHz, t->NominalFoHz());
  EXPECT_NEAR(f.FoHz / ideal.Fo, 1, 1e-13);
  // The op-amp's phase lag lowers fo and raises Q of a Sallen-Key stage.
  EXPECT_LT(f.PoleFoHz, ideal.Fo * 0.99);
  EXPECT_GT(f.PoleQ, ideal.Q * 1.05);
  // The pair's poles, −ωo/(2Q) ± jωo·√(1 − 1/(4Q²)), put the peak close to the pair's fo.
  ASSERT_TRUE(f.HasPeak);
  EXPECT_NEAR(f.PeakHz / (f.PoleFoHz * std::sqrt(1 - 1 / (2 * f.PoleQ * f.PoleQ))), 1, 0.02);
}

// ---- Step response ----

// The exact samples against the closed forms of the second-order step, underdamped and with a
// double pole (Q = 0.5, where partial fractions break down), at the requested spacing.
TEST(StepResponse, SamplesFollowTheClosedForms) {
  constexpr double fo = 1e3;
  const double wo = 2 * kPi * fo;
  struct Case {
    FilterKind kind;
    double q;
  };
  for (const Case c : {Case{Lpf, 2}, Case{Hpf, 2}, Case{Lpf, 0.5}, Case{Hpf, 0.5}}) {
    SCOPED_TRACE(testing::Message() << (c.kind == Lpf ? "lpf" : "hpf") << " Q = " << c.q);
    const std::optional<StageTransfer> t = StageTransferFromRequest(c.kind, {fo, c.q, 1.5});
    ASSERT_TRUE(t.has_value());
    const std::vector<StepPoint> step = StepResponse(*t, 10e-3, 1000);
    ASSERT_EQ(step.size(), 1000u);
    EXPECT_EQ(step.back().TimeS, 10e-3);
    const double sigma = 1 / (2 * c.q);
    for (const StepPoint& p : step) {
      const double x = p.TimeS * wo;
      double lowPass;
      double highPass;
      if (sigma < 1) {
        const double wd = std::sqrt(1 - sigma * sigma);
        lowPass = 1 - std::exp(-sigma * x) * (std::cos(wd * x) + sigma / wd * std::sin(wd * x));
        highPass = std::exp(-sigma * x) * (std::cos(wd * x) - sigma / wd * std::sin(wd * x));
      } else {
        lowPass = 1 - (1 + x) * std::exp(-x);
        highPass = (1 - x) * std::exp(-x);
      }
      EXPECT_NEAR(p.Output, 1.5 * (c.kind == Lpf ? lowPass : highPass), 1e-12) << "t = " << p.TimeS;
    }
    EXPECT_EQ(StepFinalValue(*t), c.kind == Lpf ? 1.5 : 0.0);
  }
}

// Uneven times give the same output as the even samples; the default span ends settled within
// 0.1 %; the settling time of the double pole solves (1 + x)·e^(−x) = band.
TEST(StepResponse, SettlesWhereTheClosedFormSays) {
  constexpr double fo = 1e3;
  const double wo = 2 * kPi * fo;
  const std::optional<StageTransfer> t = StageTransferFromRequest(Lpf, {fo, 0.5, 2});
  ASSERT_TRUE(t.has_value());
  // (1 + x)·e^(−x) = 0.01 at x = 6.638352..., = 0.001 at x = 9.233413...
  EXPECT_NEAR(StepSettlingTimeS(*t, 0.01) * wo, 6.6383520679938, 1e-9);
  EXPECT_NEAR(DefaultStepDurationS(*t) * wo, 1.25 * 9.2334134764515, 1e-8);
  EXPECT_NEAR(CalcResponseFigures(*t).SettlingTimeS * wo, 6.6383520679938, 1e-9);

  const std::vector<double> times = {0, 1e-5, 3e-5, 3.5e-5, 2e-4, 2e-4, 1.7e-3};
  const std::vector<double> uneven = StepResponseAt(*t, times);
  for (std::size_t i = 0; i < times.size(); ++i) {
    const double x = times[i] * wo;
    EXPECT_NEAR(uneven[i], 2 * (1 - (1 + x) * std::exp(-x)), 1e-13);
  }
}

// With a finite GBW: the step starts from 0 (also for the high-pass, whose output the op-amp
// cannot jump), ends at the DC gain 1/(β + 1/A0), and its default span is settled within 0.1 %.
TEST(StepResponse, FiniteGbwStepStartsAtZeroAndSettles) {
  const StageParts parts{10 * k, 10 * k, 10 * k, 15 * k, 10 * n, 10 * n};
  for (const FilterKind kind : {Lpf, Hpf}) {
    const std::optional<StageTransfer> t =
        StageTransferFromParts(kind, Equal, parts, OpAmpModel::SinglePole(100 * k, 1e5));
    ASSERT_TRUE(t.has_value());
    const double until = DefaultStepDurationS(*t);
    const std::vector<StepPoint> step = StepResponse(*t, until, 2001);
    EXPECT_NEAR(step.front().Output, 0, 1e-15);
    const double final = kind == Lpf ? 1 / (0.4 + 1e-5) : 0.0;
    EXPECT_NEAR(StepFinalValue(*t), final, 1e-12);
    EXPECT_NEAR(step.back().Output, final, 1e-3 * t->PassBandGain);
    // Just before 1/1.25 of the span the output is still leaving the band: the span is no
    // longer than needed.
    const double settle = until / 1.25;
    EXPECT_GT(std::abs(StepResponseAt(*t, std::vector<double>{settle * (1 - 1e-9)})[0] - final),
              (1 - 1e-6) * 1e-3 * t->PassBandGain);
  }
}

// Times so late that the state equations times them overflow (or twice their norm does): a
// stable stage has settled there, at its DC gain (low-pass: 1 + R4/R3, 1/(β + 1/A0) with a finite
// GBW) or at 0 (high-pass), on the matrix exponential's path and on the closed form's; an
// unstable stage gives no finite number there.
TEST(StepResponse, LateTimesGiveTheFinalValue) {
  struct Case {
    const char* name;
    FilterKind kind;
    StageForm form;
    StageParts parts;
    OpAmpModel opAmp;
    double final;  // NaN: unstable
  };
  const StageParts ringing{10 * k, 10 * k, kNaN, kNaN, 22 * n, 12 * n};
  const StageParts gain{10 * k, 10 * k, 10 * k, 5.6 * k, 22 * n, 12 * n};
  const StageParts apart{1 * k, 100 * k, kNaN, kNaN, 100 * n, 1 * n};  // real poles far apart
  const Case cases[] = {
      {"lpf follower", Lpf, Follower, ringing, OpAmpModel::Ideal(), 1},
      {"lpf gain", Lpf, Gain, gain, OpAmpModel::Ideal(), 1.56},
      {"hpf follower", Hpf, Follower, ringing, OpAmpModel::Ideal(), 0},
      {"lpf finite gbw", Lpf, Gain, gain, OpAmpModel::SinglePole(100 * k, 1e5),
       1 / (1 / 1.56 + 1e-5)},
      {"lpf closed form", Lpf, Follower, apart, OpAmpModel::Ideal(), 1},
      {"hpf closed form", Hpf, Follower, apart, OpAmpModel::Ideal(), 0},
      {"unstable",
       Lpf,
       Equal,
       {10 * k, 10 * k, 10 * k, 25 * k, 10 * n, 10 * n},
       OpAmpModel::Ideal(),
       kNaN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<StageTransfer> t = StageTransferFromParts(c.kind, c.form, c.parts, c.opAmp);
    ASSERT_TRUE(t.has_value());
    for (const double until : {7.5e303, 1.5e304, 1e307, std::numeric_limits<double>::max()}) {
      SCOPED_TRACE(until);
      const std::vector<StepPoint> step = StepResponse(*t, until, 3);
      ASSERT_EQ(step.size(), 3u);
      const std::vector<double> at = StepResponseAt(*t, std::vector<double>{until / 2, until});
      for (const double y : {step[1].Output, step[2].Output, at[0], at[1]}) {
        if (std::isnan(c.final)) {
          EXPECT_FALSE(std::isfinite(y)) << y;
        } else {
          EXPECT_NEAR(y, c.final, 1e-12) << y;
        }
      }
    }
  }
}

}  // namespace
