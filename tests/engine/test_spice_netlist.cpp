// The netlist text: the parts under their names and between the nodes of the circuit diagram,
// the op-amp as the model asks, the analyses sized for the stage, numbers that read back exactly.

#include <gtest/gtest.h>

#include <charconv>
#include <numbers>
#include <optional>
#include <string>

#include "engine/numeric/number_text.h"
#include "engine/response/spice_netlist.h"
#include "engine/stage/stage_transfer.h"

namespace {

constexpr double k = 1e3;
constexpr double n = 1e-9;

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
  const StageParts parts{22 * k, 11 * k, 10 * k, 4.7 * k, 10 * n, 3.3 * n};
  const OpAmpModel opAmp = c.gbwHz > 0 ? OpAmpModel::SinglePole(c.gbwHz) : OpAmpModel::Ideal();
  const std::optional<std::string> deck = SpiceNetlist(c.kind, c.form, parts, opAmp);
  ASSERT_TRUE(deck.has_value());
  for (const char* line : c.lines) {
    if (line == nullptr) continue;
    EXPECT_NE(deck->find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n"
                                                                              << *deck;
  }
  EXPECT_EQ(deck->find(std::string("\n") + c.absent), std::string::npos) << *deck;

  // The sweep of the default curve and a transient past the 0.1 % settling.
  const std::optional<StageTransfer> t = StageTransferFromParts(c.kind, c.form, parts, opAmp);
  ASSERT_TRUE(t.has_value());
  const SpiceAnalyses a = SizeSpiceAnalyses(*t);
  EXPECT_EQ(a.AcPointsPerDecade, 50);
  EXPECT_DOUBLE_EQ(a.AcFromHz, t->NominalFoHz() / 100);
  EXPECT_DOUBLE_EQ(a.AcToHz, t->NominalFoHz() * 100);
  EXPECT_NE(deck->find(".ac dec 50 " + ShortestNumberText(a.AcFromHz) + " " +
                       ShortestNumberText(a.AcToHz) + "\n"),
            std::string::npos);
  EXPECT_NE(deck->find(".tran " + ShortestNumberText(a.TranStepS) + " " +
                       ShortestNumberText(a.TranStopS) + " 0 " +
                       ShortestNumberText(a.TranMaxStepS) + "\n"),
            std::string::npos);
  EXPECT_TRUE(deck->ends_with(".end\n"));
}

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

TEST(Netlist, NoDeckWithoutAStage) {
  const StageParts noR3{10 * k, 10 * k, kNoValue, 10 * k, 10 * n, 10 * n};
  EXPECT_FALSE(SpiceNetlist(FilterKind::LowPass, StageForm::Gain, noR3, OpAmpModel::Ideal()));
  EXPECT_TRUE(SpiceNetlist(FilterKind::LowPass, StageForm::Follower, noR3, OpAmpModel::Ideal()));
}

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
  EXPECT_EQ(ShortestNumberText(2.2e-8), "2.2e-08");
}

}  // namespace
