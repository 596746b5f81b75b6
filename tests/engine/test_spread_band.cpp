/*
 * Checks the tolerance tools. CalcGainBand gives the lowest and highest magnitude over sampled
 * part sets at each sweep frequency, and CalcHistogram bins finite values. The band tests redraw
 * the samples with DrawSampleParts from the same request and seed, evaluate each one through
 * StageTransferFromParts and EvaluateResponse, and compare with ==. They therefore require the
 * band to be built from exactly those samples. With zero tolerances the band must equal the
 * nominal curve, and a set stop flag or an invalid request must give an empty band.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "engine/numeric/histogram.h"
#include "engine/response/stage_response.h"
#include "engine/stage/stage_transfer.h"
#include "engine/tolerance/spread_band.h"

namespace {

struct BandCase {
  const char* Name;
  FilterKind Kind;
  StageForm Form;
  StageParts Parts;
  double GbwHz;  // 0: ideal op-amp
};

// An ideal follower, an ideal gain stage, and a gain stage whose 100 kHz op-amp enters the
// transfer; a GBW of 0 leaves the request's default op-amp.
const BandCase kCases[] = {
    {"low-pass follower",
     FilterKind::LowPass,
     StageForm::Follower,
     {10e3, 10e3, kNoValue, kNoValue, 22e-9, 10e-9},
     0},
    {"high-pass gain stage",
     FilterKind::HighPass,
     StageForm::Gain,
     {15e3, 33e3, 10e3, 6.8e3, 10e-9, 10e-9},
     0},
    {"low-pass gain stage, 100 kHz op-amp",
     FilterKind::LowPass,
     StageForm::Gain,
     {10e3, 10e3, 10e3, 10e3, 10e-9, 10e-9},
     100e3},
};

// The fixed seed makes the draw repeatable, which the envelope test depends on. Tolerances keep
// the request's defaults.
ToleranceRequest Request(const BandCase& c, std::int32_t samples) {
  ToleranceRequest r;
  r.Kind = c.Kind;
  r.Form = c.Form;
  r.Parts = c.Parts;
  r.Samples = samples;
  r.Seed = 17;
  if (c.GbwHz > 0) r.OpAmp = OpAmpModel::SinglePole(c.GbwHz);
  return r;
}

// The sweep grid of the nominal stage, shared by the band and the checks against it.
std::vector<double> Frequencies(const ToleranceRequest& r) {
  const auto nominal = StageTransferFromParts(r.Kind, r.Form, r.Parts, r.OpAmp);
  return DefaultSweepFrequencies(*nominal);
}

// The band is the envelope of the samples' curves: every curve lies within it, and at every
// frequency some curve touches each edge.
TEST(GainBand, IsTheEnvelopeOfTheSampledCurves) {
  for (const BandCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    const ToleranceRequest r = Request(c, 300);
    const std::vector<double> f = Frequencies(r);
    const GainBand band = CalcGainBand(r, f);
    ASSERT_EQ(band.FrequencyHz, f);
    ASSERT_EQ(band.Curves, 300);
    std::vector<bool> lowTouched(f.size()), highTouched(f.size());
    for (const StageParts& parts : DrawSampleParts(r)) {
      const auto transfer = StageTransferFromParts(r.Kind, r.Form, parts, r.OpAmp);
      ASSERT_TRUE(transfer && transfer->Stable);
      for (std::size_t i = 0; i < f.size(); ++i) {
        const double db = EvaluateResponse(*transfer, f[i]).MagnitudeDb;
        ASSERT_GE(db, band.MinDb[i]);
        ASSERT_LE(db, band.MaxDb[i]);
        // The band's edges must equal one sample's value exactly, not just bound them.
        lowTouched[i] = lowTouched[i] || db == band.MinDb[i];
        highTouched[i] = highTouched[i] || db == band.MaxDb[i];
      }
    }
    for (std::size_t i = 0; i < f.size(); ++i) {
      EXPECT_TRUE(lowTouched[i] && highTouched[i]) << "at " << f[i] << " Hz";
    }
    // 1 % and 5 % parts open a band of visible width around fo.
    const std::size_t middle = f.size() / 2;
    EXPECT_GT(band.MaxDb[middle] - band.MinDb[middle], 0.1);
  }
}

TEST(GainBand, CollapsesToTheNominalCurveWithoutTolerance) {
  for (const BandCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    ToleranceRequest r = Request(c, 20);
    r.RTolerance = 0;
    r.CTolerance = 0;
    const std::vector<double> f = Frequencies(r);
    const GainBand band = CalcGainBand(r, f);
    const auto nominal = StageTransferFromParts(r.Kind, r.Form, r.Parts, r.OpAmp);
    for (std::size_t i = 0; i < f.size(); ++i) {
      const double db = EvaluateResponse(*nominal, f[i]).MagnitudeDb;
      EXPECT_EQ(band.MinDb[i], db);
      EXPECT_EQ(band.MaxDb[i], db);
    }
  }
}

TEST(GainBand, EmptyWhenStoppedOrWithoutValidSamples) {
  const ToleranceRequest r = Request(kCases[0], 1000);
  const std::vector<double> f = Frequencies(r);
  // The flag is set before the call, so the stopped result has no frequencies and no curves.
  const std::atomic<bool> stop{true};
  const GainBand stopped = CalcGainBand(r, f, &stop);
  EXPECT_TRUE(stopped.FrequencyHz.empty());
  EXPECT_EQ(stopped.Curves, 0);

  ToleranceRequest bad = r;
  // A negative capacitor gives no valid sample, so the band comes back empty. A tolerance of 1
  // does the same.
  bad.Parts.C2 = -1e-9;
  EXPECT_TRUE(CalcGainBand(bad, f).MinDb.empty());
  bad = r;
  bad.RTolerance = 1;
  EXPECT_TRUE(CalcGainBand(bad, f).MinDb.empty());
}

}  // namespace

namespace {

TEST(Histogram, CountsEveryFiniteValueInItsBin) {
  const std::vector<double> values{1, 2, 2.5, 3, kNoValue, 5, INFINITY, 4.999};
  // NaN and infinity are skipped, so Lo = 1 and Hi = 5 from the finite values, giving four bins
  // one unit wide.
  const Histogram h = CalcHistogram(values, 4);
  EXPECT_EQ(h.Lo, 1);
  EXPECT_EQ(h.Hi, 5);
  // Bins [1, 2), [2, 3), [3, 4), [4, 5]: the largest value falls in the last one.
  EXPECT_EQ(h.Counts, (std::vector<std::int32_t>{1, 2, 1, 2}));
}

TEST(Histogram, EqualValuesGetANarrowSpanAndNothingGivesNoBins) {
  const std::vector<double> same{2e3, 2e3, 2e3};
  const Histogram h = CalcHistogram(same, 5);
  // For 2000 the span is widened by ±0.002, a millionth of the value, and all three values land in
  // the middle bin of five.
  EXPECT_DOUBLE_EQ(h.Lo, 2e3 - 2e-3);
  EXPECT_DOUBLE_EQ(h.Hi, 2e3 + 2e-3);
  EXPECT_EQ(h.Counts, (std::vector<std::int32_t>{0, 0, 3, 0, 0}));
  const std::vector<double> none{kNoValue};
  // With no finite value, or with zero bins asked for, no counts are returned.
  EXPECT_TRUE(CalcHistogram(none, 5).Counts.empty());
  EXPECT_TRUE(CalcHistogram(same, 0).Counts.empty());
}

}  // namespace
