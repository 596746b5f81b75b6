// Cascades whose second-order stages are multiple-feedback stages: the same requested curve as
// their Sallen-Key twins, the real parts realising it (with the sign of their inverting stages),
// the design file that keeps the topology, and the op-amp bandwidth a band-pass stage needs.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

#include "engine/circuits/stage_circuits.h"
#include "engine/files/cascade_json.h"
#include "engine/filter/cascade_design.h"
#include "engine/filter/cascade_settings.h"
#include "engine/filter/cascade_spread.h"
#include "engine/filter/cascade_transfer.h"
#include "engine/response/stage_response.h"

namespace {

constexpr double kPi = std::numbers::pi;

struct Twin {
  const char* name;
  FilterKind kind;
  PrototypeRequest prototype;
  double h;
  double sign;  // of the multiple-feedback cascade's pass band
};

const Twin kTwins[] = {
    {"butterworth 4 LP", FilterKind::LowPass, {CascadeResponse::Butterworth, 4}, 4, 1},
    {"chebyshev 5 LP", FilterKind::LowPass, {CascadeResponse::Chebyshev, 5, 0.5}, 1, 1},
    {"butterworth 3 HP", FilterKind::HighPass, {CascadeResponse::Butterworth, 3}, 2, -1},
    {"bessel 6 HP", FilterKind::HighPass, {CascadeResponse::Bessel, 6}, 1, -1},
};

CascadeRequest RequestOf(const Twin& t, const char* topology, std::int32_t series) {
  CascadeRequest r;
  r.Kind = t.kind;
  r.Prototype = t.prototype;
  r.FcHz = 1e3;
  r.H = t.h;
  r.Topology = topology;
  r.ESeriesR = r.ESeriesC = series;
  return r;
}

// The multiple-feedback twin asks for the Sallen-Key twin's curve (up to its sign), and its
// unrounded parts give that curve, sign and phase included, with ideal op-amps.
TEST(MfbCascade, RealisesTheCurveOfItsSallenKeyTwin) {
  for (const Twin& t : kTwins) {
    SCOPED_TRACE(t.name);
    const CascadeDesign sk = DesignCascade(RequestOf(t, "sk", 0));
    const CascadeDesign mfb = DesignCascade(RequestOf(t, "mfb", 0));
    ASSERT_FALSE(sk.Problem.has_value());
    ASSERT_FALSE(mfb.Problem.has_value());
    ASSERT_EQ(sk.Stages.size(), mfb.Stages.size());
    for (const CascadeStage& s : mfb.Stages) {
      EXPECT_EQ(CircuitOf(s, t.kind).Topology(), s.Order == 1 ? "rc" : "mfb");
      EXPECT_EQ(s.Inverting, s.Order == 2);
    }
    EXPECT_EQ(CascadeSign(mfb.Stages), t.sign);
    const auto skCurve = CascadeTransferFromTargets(t.kind, sk.Stages);
    const auto asked = CascadeTransferFromTargets(t.kind, mfb.Stages);
    const auto real = CascadeTransferFromParts(t.kind, mfb.Stages, OpAmpModel::Ideal());
    ASSERT_TRUE(skCurve && asked && real);
    EXPECT_NEAR(real->PassBandGain, t.sign * t.h, 1e-9 * t.h);
    for (const double f : LogSpacedFrequencies(10, 1e5, 61)) {
      const ResponsePoint twin = EvaluateCascade(*skCurve, f);
      const ResponsePoint want = EvaluateCascade(*asked, f);
      const ResponsePoint got = EvaluateCascade(*real, f);
      EXPECT_NEAR(want.MagnitudeDb, twin.MagnitudeDb, 1e-9) << f;
      EXPECT_NEAR(got.MagnitudeDb, want.MagnitudeDb, 1e-7) << f;
      EXPECT_NEAR(std::remainder(got.PhaseDeg - want.PhaseDeg, 360), 0, 1e-6) << f;
      // The inverting stages turn the twin's phase by half a turn for each.
      EXPECT_NEAR(std::remainder(want.PhaseDeg - twin.PhaseDeg + (t.sign < 0 ? 180 : 0), 360), 0,
                  1e-6)
          << f;
    }
  }
}

TEST(MfbCascade, RefusesWhatItCannotBuild) {
  CascadeRequest r = RequestOf(kTwins[0], "mfb", 24);
  r.EqualComponents = true;
  EXPECT_EQ(DesignCascade(r).Problem, CascadeProblem::EqualNeedsSallenKey);
  r = RequestOf(kTwins[0], "xyz", 24);
  EXPECT_EQ(DesignCascade(r).Problem, CascadeProblem::TopologyInvalid);
}

// Equal to the bit, or both NaN (a part or figure the stage does not have).
bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A saved design comes back with its topology and its stages' parts; the topology decides what
// the stored stages must be.
TEST(MfbCascade, DesignFileKeepsTheTopology) {
  CascadeSettings settings;
  settings.Design = RequestOf(kTwins[2], "mfb", 24);
  const CascadeDesign design = DesignCascade(settings.Design);
  ASSERT_FALSE(design.Problem.has_value());
  const std::string text = CascadeDesignFileText(settings, design);
  EXPECT_NE(text.find("\"c3\":"), std::string::npos);  // the high-pass stage's C3

  const CascadeFileRead read = ReadCascadeDesignFile(text);
  ASSERT_FALSE(read.Problem.has_value()) << CascadeFileProblemText(read);
  EXPECT_EQ(read.Settings.Design.Topology, "mfb");
  ASSERT_EQ(read.Design.Stages.size(), design.Stages.size());
  for (std::size_t i = 0; i < design.Stages.size(); ++i) {
    const CascadeStage& a = read.Design.Stages[i];
    const CascadeStage& b = design.Stages[i];
    EXPECT_EQ(a.Circuit, b.Circuit);
    for (double StageParts::*part :
         {&StageParts::R1, &StageParts::R2, &StageParts::R3, &StageParts::R4, &StageParts::C1,
          &StageParts::C2, &StageParts::C3}) {
      EXPECT_TRUE(Same(a.Parts.*part, b.Parts.*part));
    }
    EXPECT_TRUE(Same(a.Result.Q, b.Result.Q));
  }

  struct Bad {
    const char* what;
    std::string text;
    CascadeFileProblem problem;
  };
  const Bad bad[] = {
      {"no such topology", Replaced(text, "\"topology\":\"mfb\"", "\"topology\":\"xyz\""),
       CascadeFileProblem::InvalidValue},
      {"topology not text", Replaced(text, "\"topology\":\"mfb\"", "\"topology\":2"),
       CascadeFileProblem::InvalidValue},
      // Without the key the file is Sallen-Key, whose stages these are not.
      {"topology left out", Replaced(text, "\"topology\":\"mfb\",", ""),
       CascadeFileProblem::StagesDiffer},
      {"C3 not what gives the result", Replaced(text, "\"c3\":", "\"c3\":1e-9,\"x\":"),
       CascadeFileProblem::PartsDiffer},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    const CascadeFileRead r = ReadCascadeDesignFile(b.text);
    EXPECT_EQ(r.Problem, b.problem) << CascadeFileProblemText(r);
  }
}

// The spread draws every part a multiple-feedback stage has (C3 of the high-pass among them): with
// only the capacitors toleranced, the high-pass's cutoff still spreads, and no sample of the
// valid design is invalid.
TEST(MfbCascade, SpreadDrawsTheStagesParts) {
  CascadeSpreadRequest request;
  request.Design = DesignCascade(RequestOf(kTwins[2], "mfb", 24));
  request.Kind = kTwins[2].kind;
  request.RTolerance = 0;
  request.CTolerance = 0.05;
  request.Samples = 500;
  const CascadeSpread spread = CalcCascadeSpread(request);
  ASSERT_FALSE(spread.Problem.has_value());
  EXPECT_EQ(spread.InvalidSamples, 0);
  EXPECT_GT(spread.ThreeDbHz.StdDev, 0.01 * spread.NominalCutoffHz);
  EXPECT_LT(spread.ThreeDbHz.StdDev, 0.2 * spread.NominalCutoffHz);
}

// A band-pass stage's op-amp must give an open-loop gain of about 2Q² at fo (its noise gain
// there): the bandwidth it needs keeps to a few times 2Q²·fo from Q = 2 to 50, where its pole pair
// alone would ask for less and less of it.
TEST(MfbCascade, BandPassNeedsOpenLoopGainOfTwiceQSquared) {
  const StageCircuit& bandPass = *ChooseCircuit({"mfb", StageResponse::BandPass, 2, true, false});
  for (const double q : {2.0, 5.0, 10.0, 20.0, 50.0}) {
    SCOPED_TRACE(q);
    const CircuitDesign d = bandPass.Design(StageResponse::BandPass, {1e3, q, 1}, {10e3, 0, 0});
    ASSERT_FALSE(d.Problem.has_value());
    const NeededGbw gbw = CircuitNeededGbws(bandPass, StageResponse::BandPass, d.Parts);
    const double twiceQSquaredFo = 2 * q * q * 1e3;
    EXPECT_GT(gbw.Gbw1Percent, 5 * twiceQSquaredFo);
    EXPECT_LT(gbw.Gbw1Percent, 30 * twiceQSquaredFo);
    EXPECT_GT(gbw.Gbw1Percent, gbw.Gbw5Percent);
    const double polePairOnly = CalcNeededGbwOf(
        [&](const OpAmpModel& opAmp) {
          return StageFactors(bandPass, StageResponse::BandPass, d.Parts, opAmp)->front();
        },
        0.01, false);
    if (q >= 10) {
      EXPECT_LT(polePairOnly, 0.8 * gbw.Gbw1Percent);
    }
  }
}

}  // namespace
