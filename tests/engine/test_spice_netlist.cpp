// The netlist text: the parts under their names and between the nodes of the circuit diagram,
// the op-amp as the model asks, the analyses sized for the stage, numbers that read back exactly.

#include <gtest/gtest.h>

#include <charconv>
#include <numbers>
#include <optional>
#include <string>

#include "engine/numeric/number_text.h"
#include "engine/response/mfb_netlist.h"
#include "engine/response/spice_netlist.h"
#include "engine/stage/mfb_stage.h"
#include "engine/stage/stage_transfer.h"

namespace {

// Scale factors, so parts read as 22 * k ohms and 10 * n farads.
constexpr double k = 1e3;
constexpr double n = 1e-9;

// One deck to check: the filter, the form, the GBW (0 selects the ideal op-amp), up to six whole
// lines it must hold, and one line start it must not hold.
struct NetlistCase {
  const char* name;
  FilterKind kind;
  StageForm form;
  double gbwHz;
  const char* lines[6];  // lines the deck must hold
  const char* absent;    // a line start it must not hold
};

void PrintTo(const NetlistCase& c, std::ostream* os) { *os << c.name; }

class Netlist : public testing::TestWithParam<NetlistCase> {};

TEST_P(Netlist, HoldsThePartsTheOpAmpAndSizedAnalyses) {
  const NetlistCase& c = GetParam();
  // Every case uses the same parts. The follower deck must still leave out R3 even though R3 is
  // given here.
  const StageParts parts{22 * k, 11 * k, 10 * k, 4.7 * k, 10 * n, 3.3 * n};
  const OpAmpModel opAmp = c.gbwHz > 0 ? OpAmpModel::SinglePole(c.gbwHz) : OpAmpModel::Ideal();
  const std::optional<std::string> deck = SpiceNetlist(c.kind, c.form, parts, opAmp);
  ASSERT_TRUE(deck.has_value());
  for (const char* line : c.lines) {
    if (line == nullptr) continue;
    // The newlines on both sides make each match a whole line, so "R2 a b 11000" cannot match a
    // line "R2 a b 110000".
    EXPECT_NE(deck->find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n"
                                                                              << *deck;
  }
  // Only a leading newline is added, so the absent text matches the start of any line.
  EXPECT_EQ(deck->find(std::string("\n") + c.absent), std::string::npos) << *deck;

  // The sweep of the default curve and a transient past the 0.1 % settling.
  const std::optional<StageTransfer> t = StageTransferFromParts(c.kind, c.form, parts, opAmp);
  ASSERT_TRUE(t.has_value());
  const SpiceAnalyses a = SizeSpiceAnalyses(*t);
  // Fifty points per decade over the four decades from fo/100 to 100·fo give 201 points, counting
  // both ends.
  EXPECT_EQ(a.AcPointsPerDecade, 50);
  EXPECT_DOUBLE_EQ(a.AcFromHz, t->NominalFoHz() / 100);
  EXPECT_DOUBLE_EQ(a.AcToHz, t->NominalFoHz() * 100);
  // The expected text is built with the same ShortestNumberText, so this checks the card's layout
  // and that the sized numbers are the ones written, not how the digits print.
  EXPECT_NE(deck->find(".ac dec 50 " + ShortestNumberText(a.AcFromHz) + " " +
                       ShortestNumberText(a.AcToHz) + "\n"),
            std::string::npos);
  // ngspice reads this as .tran step stop start max-step, with the start at 0 so output is printed
  // from the first instant.
  EXPECT_NE(deck->find(".tran " + ShortestNumberText(a.TranStepS) + " " +
                       ShortestNumberText(a.TranStopS) + " 0 " +
                       ShortestNumberText(a.TranMaxStepS) + "\n"),
            std::string::npos);
  EXPECT_TRUE(deck->ends_with(".end\n"));
}

// The ideal op-amp is a voltage-controlled source of gain 1e9 sensing b against out, so the
// follower's feedback is the source itself. The gain form adds R3 from n to ground and R4 from out
// to n. A finite GBW becomes the opamp subcircuit. With GM = 0.001 and RLAG = 1e9, A0 = 1e6, and
// CLAG = A0/(2π·GBW·RLAG) = 1/(2π·1e9) ≈ 1.59e-10 at 1 MHz.
INSTANTIATE_TEST_SUITE_P(
    Decks, Netlist,
    testing::Values(NetlistCase{"lpf_follower",
                                FilterKind::LowPass,
                                StageForm::Follower,
                                0,
                                {"R1 in a 22000", "R2 a b 11000", "C1 a out 1e-08",
                                 "C2 b 0 3.3e-09", "EOPAMP out 0 b out 1e+09", nullptr},
                                "R3 "},
                    NetlistCase{"hpf_gain",
                                FilterKind::HighPass,
                                StageForm::Gain,
                                0,
                                {"C1 in a 1e-08", "C2 a b 3.3e-09", "R1 a out 22000",
                                 "R2 b 0 11000", "R3 n 0 10000", "R4 out n 4700"},
                                "XOPAMP"},
                    NetlistCase{"lpf_equal_gbw",
                                FilterKind::LowPass,
                                StageForm::EqualComponents,
                                1e6,
                                {"XOPAMP b n out opamp", "GGAIN 0 lag inp inn 0.001",
                                 "RLAG lag 0 1e+09", "CLAG lag 0 1.5915494309189535e-10",
                                 "EOUT out 0 lag 0 1", "R4 out n 4700"},
                                "EOPAMP"}),
    [](const testing::TestParamInfo<NetlistCase>& param_info) { return param_info.param.name; });

// The gain form needs R3, so leaving it out gives no deck. The follower never uses R3, so the same
// parts still give one.
TEST(Netlist, NoDeckWithoutAStage) {
  const StageParts noR3{10 * k, 10 * k, kNoValue, 10 * k, 10 * n, 10 * n};
  EXPECT_FALSE(SpiceNetlist(FilterKind::LowPass, StageForm::Gain, noR3, OpAmpModel::Ideal()));
  EXPECT_TRUE(SpiceNetlist(FilterKind::LowPass, StageForm::Follower, noR3, OpAmpModel::Ideal()));
}

// Each number must parse back with from_chars to the identical double. 0.1 + 0.2 is
// 0.30000000000000004, which needs all 17 significant digits to do so.
TEST(Netlist, NumbersReadBackExactly) {
  for (const double v : {1e-8, 2.2e-8, 10000.0, 0.1 + 0.2, std::numbers::pi * 1e-12, 4.7e3,
                         1.0 / 3.0, 6.02214076e23}) {
    const std::string text = ShortestNumberText(v);
    double back = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(ec, std::errc());
    EXPECT_EQ(ptr, text.data() + text.size());
    EXPECT_EQ(back, v) << text;
  }
  // The exponent keeps at least two digits and its sign, as in printf's %g style.
  EXPECT_EQ(ShortestNumberText(2.2e-8), "2.2e-08");
}

// A band-pass multiple-feedback stage with a 1 MHz op-amp, whole: its parts between the nodes
// of the stage, the op-amp's non-inverting input grounded, and the Sallen-Key deck's op-amp,
// options, analyses and prints.
TEST(MfbNetlist, WritesTheWholeDeck) {
  // R1 = 10 kΩ, R2 = 1 kΩ, R3 = 100 kΩ, and C1 = C2 = 10 nF. The band-pass has no C3.
  const MfbParts parts{10 * k, 1 * k, 100 * k, 10 * n, 10 * n, kNoValue};
  // In the order the deck shows them: a sweep from 10 Hz to 100 kHz at 50 points per decade; a
  // transient with a 10 µs step to 10 ms and a 1 µs maximum step; and the 1 ps input rise used in
  // VIN's PWL.
  const SpiceAnalyses analyses{10, 1e5, 50, 1e-5, 1e-2, 1e-6, 1e-12};
  const std::optional<std::string> deck =
      MfbSpiceNetlist(MfbResponse::BandPass, parts, OpAmpModel::SinglePole(1e6), analyses);
  ASSERT_TRUE(deck.has_value());
  // fo = 1/(2π·C·√(R3·Rp)), Rp = R1 ∥ R2 = 909.09 Ω: 1669.2 Hz; Q = √(R3/Rp)/2 = 5.244;
  // H = R3/(2·R1) = 5, inverted. chgtol is 10 nV on the larger of 10 nF and the op-amp's CLAG.
  EXPECT_EQ(
      *deck,
      std::string("* multiple-feedback band-pass stage, single-pole op-amp\n"
                  "* fo = 1669.2311254479675 Hz, Q = 5.244044240850758, H = -5\n"
                  "VIN in 0 DC 0 AC 1 PWL(0 0 1e-12 1)\n"
                  "R1 in x 10000\n"
                  "R2 x 0 1000\n"
                  "C1 x n 1e-08\n"
                  "C2 x out 1e-08\n"
                  "R3 out n 1e+05\n"
                  "XOPAMP 0 n out opamp\n"
                  "* A(s) = A0 / (1 + s*A0 / (2*pi*GBW)), GBW = 1e+06 Hz\n"
                  "* GM*(inp-inn) into RLAG || CLAG: GM*RLAG = A0, RLAG*CLAG = A0 / (2*pi*GBW)\n"
                  ".subckt opamp inp inn out\n"
                  "GGAIN 0 lag inp inn 0.001\n"
                  "RLAG lag 0 1e+09\n"
                  "CLAG lag 0 1.5915494309189535e-10\n"
                  "EOUT out 0 lag 0 1\n"
                  ".ends opamp\n"
                  ".options reltol=1e-6 vntol=1e-12 abstol=1e-15 chgtol=1e-16 trtol=1\n"
                  ".save v(out)\n"
                  ".ac dec 50 10 1e+05\n"
                  ".tran 1e-05 0.01 0 1e-06\n"
                  ".print ac vdb(out) vp(out)\n"
                  ".print tran v(out)\n"
                  ".end\n"));
}

TEST(MfbNetlist, NoDeckWithoutAStageOrAnalyses) {
  const MfbParts bandPass{10 * k, 1 * k, 100 * k, 10 * n, 10 * n, kNoValue};
  const OpAmpModel ideal = OpAmpModel::Ideal();
  EXPECT_TRUE(MfbSpiceNetlist(MfbResponse::BandPass, bandPass, ideal));
  // The high-pass needs C3 and no R3; the band-pass has no C3.
  EXPECT_FALSE(MfbSpiceNetlist(MfbResponse::HighPass, bandPass, ideal));
  MfbParts noR3 = bandPass;
  noR3.R3 = kNoValue;
  EXPECT_FALSE(MfbSpiceNetlist(MfbResponse::BandPass, noR3, ideal));
  // A sweep starting at 0 Hz cannot be laid out in decades, so no deck is written.
  const SpiceAnalyses noSweep{0, 1e5, 50, 1e-5, 1e-2, 1e-6, 1e-12};
  EXPECT_FALSE(MfbSpiceNetlist(MfbResponse::BandPass, bandPass, ideal, noSweep));
}

}  // namespace
