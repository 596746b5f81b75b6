// The stage's own SPICE netlist in ngspice's batch mode, run exactly as the program writes it:
// the simulated sweep and step must agree with the frequency and step response of the engine at
// every point the simulator prints, with an ideal op-amp and with one of finite gain-bandwidth.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/response/spice_netlist.h"
#include "engine/response/stage_response.h"
#include "engine/response/step_response.h"
#include "engine/stage/stage_transfer.h"
#include "tests/engine/ngspice_tables.h"

namespace {

namespace fs = std::filesystem;

constexpr double k = 1e3;
constexpr double n = 1e-9;
constexpr double kIdeal = 0;

struct SpiceCase {
  const char* name;
  FilterKind kind;
  StageForm form;
  StageParts parts;
  double gbwHz;  // 0: ideal op-amp
};

void PrintTo(const SpiceCase& c, std::ostream* os) { *os << c.name; }

class ResponseAgainstNgspice : public testing::TestWithParam<SpiceCase> {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "corvane-response-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  // Writes the stage's netlist, runs ngspice on it and reads what it prints.
  std::optional<PrintedTables> Simulate(const SpiceCase& c, const SpiceAnalyses& analyses) {
    const std::optional<std::string> netlist =
        SpiceNetlist(c.kind, c.form, c.parts, Model(c), analyses);
    if (!netlist) return std::nullopt;
    const fs::path circuit = dir_ / (std::string(c.name) + ".cir");
    const fs::path output = dir_ / (std::string(c.name) + ".out");
    std::ofstream(circuit) << *netlist;
    const std::string command = std::string("\"") + CORVANE_NGSPICE + "\" -b \"" +
                                circuit.string() + "\" > \"" + output.string() + "\" 2>&1";
    if (std::system(command.c_str()) != 0) {
      ADD_FAILURE() << "ngspice failed, see " << output.string();
      return std::nullopt;
    }
    return ReadPrintedTables(output);
  }

  static OpAmpModel Model(const SpiceCase& c) {
    return c.gbwHz > 0 ? OpAmpModel::SinglePole(c.gbwHz) : OpAmpModel::Ideal();
  }

  static fs::path dir_;
};

fs::path ResponseAgainstNgspice::dir_;

TEST_P(ResponseAgainstNgspice, SweepAndStepAgreeAtEveryPrintedPoint) {
  ASSERT_FALSE(dir_.empty()) << "no temporary directory";
  const SpiceCase& c = GetParam();
  const std::optional<StageTransfer> transfer =
      StageTransferFromParts(c.kind, c.form, c.parts, Model(c));
  ASSERT_TRUE(transfer.has_value());
  ASSERT_TRUE(transfer->Stable);
  const SpiceAnalyses analyses = SizeSpiceAnalyses(*transfer);
  const std::optional<PrintedTables> printed = Simulate(c, analyses);
  ASSERT_TRUE(printed.has_value());

  // The sweep: 201 points, fo/100 to 100·fo, each within 0.01 dB and 0.1°. The simulator's
  // phase is wrapped into (−π, π]; unwrapped along the sweep it must follow the engine's.
  ASSERT_EQ(printed->ac.size(), 201u);
  std::vector<double> frequencies;
  for (const auto& row : printed->ac) frequencies.push_back(row.at(0));
  const std::vector<double> expected = DefaultSweepFrequencies(*transfer);
  EXPECT_NEAR(frequencies.front() / expected.front(), 1, 1e-6);
  EXPECT_NEAR(frequencies.back() / expected.back(), 1, 1e-6);
  const std::vector<ResponsePoint> engine = SweepResponse(*transfer, frequencies);
  double unwrapped = 0;
  double worstDb = 0;
  double worstDeg = 0;
  for (std::size_t i = 0; i < frequencies.size(); ++i) {
    const double wrapped = printed->ac[i].at(2) * 180 / std::numbers::pi;
    unwrapped = i == 0 ? wrapped : wrapped + 360 * std::round((unwrapped - wrapped) / 360);
    SCOPED_TRACE(testing::Message() << "f = " << frequencies[i] << " Hz");
    EXPECT_NEAR(engine[i].MagnitudeDb, printed->ac[i].at(1), 0.01);
    EXPECT_NEAR(engine[i].PhaseDeg, unwrapped, 0.1);
    worstDb = std::max(worstDb, std::abs(engine[i].MagnitudeDb - printed->ac[i].at(1)));
    worstDeg = std::max(worstDeg, std::abs(engine[i].PhaseDeg - unwrapped));
  }

  // The step at the simulator's own time points, after the input's rise, each within 0.1 % of
  // the pass-band gain (the final value of a high-pass is 0). The span reaches its end.
  ASSERT_GT(printed->tran.size(), 100u);
  EXPECT_NEAR(printed->tran.back().at(0) / analyses.TranStopS, 1, 1e-6);
  std::vector<double> times;
  std::vector<double> simulated;
  for (const auto& row : printed->tran) {
    if (row.at(0) < analyses.StepRiseS) continue;
    times.push_back(row.at(0));
    simulated.push_back(row.at(1));
  }
  const std::vector<double> output = StepResponseAt(*transfer, times);
  const double tolerance = 1e-3 * std::abs(transfer->PassBandGain);
  double worstStep = 0;
  for (std::size_t i = 0; i < times.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "t = " << times[i] << " s");
    EXPECT_NEAR(output[i], simulated[i], tolerance);
    worstStep = std::max(worstStep, std::abs(output[i] - simulated[i]));
  }
  RecordProperty("worst_db", std::to_string(worstDb));
  RecordProperty("worst_deg", std::to_string(worstDeg));
  RecordProperty("worst_step", std::to_string(worstStep / std::abs(transfer->PassBandGain)));
}

constexpr FilterKind Lpf = FilterKind::LowPass;
constexpr FilterKind Hpf = FilterKind::HighPass;
constexpr StageForm Follower = StageForm::Follower;
constexpr StageForm Gain = StageForm::Gain;
constexpr StageForm Equal = StageForm::EqualComponents;
constexpr double kNaN = kNoValue;

// The six forms with an ideal op-amp and with one whose GBW shifts fo and Q visibly (about 60
// to 100 times fo), and a slow op-amp (GBW ten times fo at a gain of 2.5) that changes the
// curves entirely. Q runs from 0.47 to 2.
INSTANTIATE_TEST_SUITE_P(
    Stages, ResponseAgainstNgspice,
    testing::Values(
        SpiceCase{
            "lpf_follower", Lpf, Follower, {10 * k, 10 * k, kNaN, kNaN, 22 * n, 10 * n}, kIdeal},
        SpiceCase{"lpf_follower_gbw",
                  Lpf,
                  Follower,
                  {10 * k, 10 * k, kNaN, kNaN, 22 * n, 10 * n},
                  100 * k},
        SpiceCase{"lpf_gain", Lpf, Gain, {22 * k, 11 * k, 10 * k, 10 * k, 10 * n, 10 * n}, kIdeal},
        SpiceCase{
            "lpf_gain_gbw", Lpf, Gain, {22 * k, 11 * k, 10 * k, 10 * k, 10 * n, 10 * n}, 100 * k},
        SpiceCase{
            "lpf_equal", Lpf, Equal, {10 * k, 10 * k, 10 * k, 15 * k, 10 * n, 10 * n}, kIdeal},
        SpiceCase{
            "lpf_equal_gbw", Lpf, Equal, {10 * k, 10 * k, 10 * k, 15 * k, 10 * n, 10 * n}, 100 * k},
        SpiceCase{"lpf_equal_slow_opamp",
                  Lpf,
                  Equal,
                  {10 * k, 10 * k, 10 * k, 15 * k, 10 * n, 10 * n},
                  16 * k},
        SpiceCase{
            "hpf_follower", Hpf, Follower, {10 * k, 22 * k, kNaN, kNaN, 10 * n, 10 * n}, kIdeal},
        SpiceCase{"hpf_follower_gbw",
                  Hpf,
                  Follower,
                  {10 * k, 22 * k, kNaN, kNaN, 10 * n, 10 * n},
                  100 * k},
        SpiceCase{"hpf_gain", Hpf, Gain, {22 * k, 11 * k, 10 * k, 10 * k, 10 * n, 10 * n}, kIdeal},
        SpiceCase{
            "hpf_gain_gbw", Hpf, Gain, {22 * k, 11 * k, 10 * k, 10 * k, 10 * n, 10 * n}, 100 * k},
        SpiceCase{
            "hpf_equal", Hpf, Equal, {10 * k, 10 * k, 10 * k, 5.6 * k, 10 * n, 10 * n}, kIdeal},
        SpiceCase{"hpf_equal_gbw",
                  Hpf,
                  Equal,
                  {10 * k, 10 * k, 10 * k, 5.6 * k, 10 * n, 10 * n},
                  100 * k},
        SpiceCase{"hpf_equal_slow_opamp",
                  Hpf,
                  Equal,
                  {10 * k, 10 * k, 10 * k, 15 * k, 10 * n, 10 * n},
                  16 * k}),
    [](const testing::TestParamInfo<SpiceCase>& param_info) { return param_info.param.name; });

}  // namespace
