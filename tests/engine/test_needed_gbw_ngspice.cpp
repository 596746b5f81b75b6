// The needed op-amp bandwidth in ngspice: the stage's own netlist with the single-pole op-amp at
// the GBW found, its poles from ngspice's pole-zero analysis. The slower complex pair must have
// the engine's fo and Q there, 1 % from the ideal ones.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/aids/needed_gbw.h"
#include "engine/response/spice_netlist.h"
#include "engine/stage/stage_transfer.h"
#include "tests/engine/needed_gbw_cases.h"

namespace {

namespace fs = std::filesystem;
constexpr double kTwoPi = 6.283185307179586;

class NeededGbwInNgspice : public testing::TestWithParam<GbwCase> {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "corvane-gbw-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  // The poles of the stage's netlist, from ngspice's pole-zero analysis of v(out)/v(in).
  static std::vector<std::complex<double>> Poles(const GbwCase& c, double gbw) {
    std::string deck = SpiceNetlist(c.kind, c.form, c.parts, OpAmpModel::SinglePole(gbw)).value();
    deck.erase(deck.find(".options"));
    deck += ".control\npz in 0 out 0 vol pol\nset numdgt=15\nprint all\n.endc\n.end\n";
    const fs::path circuit = dir_ / (std::string(c.name) + ".cir");
    const fs::path output = dir_ / (std::string(c.name) + ".out");
    std::ofstream(circuit) << deck;
    const std::string command = std::string("\"") + CORVANE_NGSPICE + "\" -b \"" +
                                circuit.string() + "\" > \"" + output.string() + "\" 2>&1";
    // ngspice ends with status 1 when a deck holds only a control section; the poles it prints
    // tell whether it ran.
    [[maybe_unused]] const int status = std::system(command.c_str());
    std::vector<std::complex<double>> poles;
    std::ifstream in(output);
    // Lines "pole(1) = -5.12e+05,0.0e+00": the real and imaginary part in rad/s.
    for (std::string line; std::getline(in, line);) {
      const std::size_t equals = line.find('=');
      const std::size_t comma = line.find(',');
      if (line.rfind("pole(", 0) != 0 || equals == std::string::npos || comma < equals) continue;
      poles.emplace_back(std::stod(line.substr(equals + 1)), std::stod(line.substr(comma + 1)));
    }
    return poles;
  }

  static fs::path dir_;
};

fs::path NeededGbwInNgspice::dir_;

TEST_P(NeededGbwInNgspice, PolePairAtTheNeededGbwIsOnePercentFromIdeal) {
  ASSERT_FALSE(dir_.empty()) << "no temporary directory";
  const GbwCase& c = GetParam();
  const double gbw = CalcNeededGbw(c.kind, c.form, c.parts, 0.01);
  const std::vector<std::complex<double>> poles = Poles(c, gbw);
  ASSERT_EQ(poles.size(), 3u) << "ngspice printed no three poles for " << c.name;
  // The slower complex pair: the pole of positive imaginary part.
  std::complex<double> p{0, 0};
  for (const auto& q : poles) {
    if (q.imag() > 0) p = q;
  }
  ASSERT_GT(p.imag(), 0);
  const double fo = std::abs(p) / kTwoPi;
  const double q = std::abs(p) / (-2 * p.real());
  const TransferParameters engine = PolePairParameters(
      StageTransferFromParts(c.kind, c.form, c.parts, OpAmpModel::SinglePole(gbw)).value());
  EXPECT_NEAR(fo / engine.Fo, 1, 1e-7);
  EXPECT_NEAR(q / engine.Q, 1, 1e-7);
  const TransferParameters ideal = PolePairParameters(
      StageTransferFromParts(c.kind, c.form, c.parts, OpAmpModel::Ideal()).value());
  const double deviation = std::max(std::fabs(fo / ideal.Fo - 1), std::fabs(q / ideal.Q - 1));
  EXPECT_NEAR(deviation, 0.01, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Stages, NeededGbwInNgspice, testing::ValuesIn(kGbwCases),
                         [](const testing::TestParamInfo<GbwCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
