// The multiple-feedback stage's own SPICE netlist in ngspice's batch mode: the designed stages,
// run exactly as the program writes them, must follow the engine's transfer at every point of
// the sweep, and their step must settle where the pass-band gain and the stage's inversion say.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>

#include "engine/response/mfb_netlist.h"
#include "engine/stage/mfb_stage.h"
#include "tests/engine/ngspice_tables.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFoHz = 1e3;
constexpr double kReferenceOhms = 10e3;
constexpr double kIdeal = 0;

struct MfbSpiceCase {
  const char* name;
  MfbResponse response;
  double q;
  double h;
  double gbwHz;  // 0: ideal op-amp
};

void PrintTo(const MfbSpiceCase& c, std::ostream* os) { *os << c.name; }

class MfbAgainstNgspice : public testing::TestWithParam<MfbSpiceCase> {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "corvane-mfb-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }
  static fs::path dir_;
};

fs::path MfbAgainstNgspice::dir_;

TEST_P(MfbAgainstNgspice, SweepFollowsTheTransferAndStepSettles) {
  ASSERT_FALSE(dir_.empty()) << "no temporary directory";
  const MfbSpiceCase& c = GetParam();
  const OpAmpModel opAmp = c.gbwHz > 0 ? OpAmpModel::SinglePole(c.gbwHz) : OpAmpModel::Ideal();
  const MfbDesign design = DesignMfbStage(c.response, {kFoHz, c.q, c.h}, kReferenceOhms, 24, 12);
  ASSERT_TRUE(design.Valid());
  const std::optional<MfbTransfer> transfer = MfbTransferFromParts(c.response, design.Parts, opAmp);
  ASSERT_TRUE(transfer.has_value());
  const std::optional<SpiceAnalyses> analyses =
      SizeMfbSpiceAnalyses(c.response, design.Parts, opAmp);
  ASSERT_TRUE(analyses.has_value());
  const std::optional<std::string> deck =
      MfbSpiceNetlist(c.response, design.Parts, opAmp, *analyses);
  ASSERT_TRUE(deck.has_value());

  const fs::path circuit = dir_ / (std::string(c.name) + ".cir");
  const fs::path output = dir_ / (std::string(c.name) + ".out");
  std::ofstream(circuit) << *deck;
  // timeout ends ngspice after 20 s (status 124), and kills it 5 s later if it lingers.
  const std::string command = std::string("timeout -k 5 20 \"") + CORVANE_NGSPICE + "\" -b \"" +
                              circuit.string() + "\" > \"" + output.string() + "\" 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("seconds", std::to_string(seconds));
  ASSERT_EQ(status, 0) << "ngspice failed or did not finish (wait status " << status << " after "
                       << seconds << " s), see " << output.string();
  const PrintedTables printed = ReadPrintedTables(output);

  // The sweep: 201 points, fo/100 to 100·fo of the rounded parts, each within 0.01 dB and 0.1°.
  // Both phases are unwrapped along the sweep from the engine's first point, so a stage that
  // inverts reads ±180° in its pass band on both sides.
  const double fo = AnalyseMfbStage(c.response, design.Parts).Result.Fo;
  ASSERT_EQ(printed.ac.size(), 201u);
  EXPECT_NEAR(printed.ac.front().at(0) / (fo / 100), 1, 1e-6);
  EXPECT_NEAR(printed.ac.back().at(0) / (fo * 100), 1, 1e-6);
  double simulatedPhase = 0;
  double enginePhase = 0;
  double worstDb = 0;
  double worstDeg = 0;
  for (std::size_t i = 0; i < printed.ac.size(); ++i) {
    const double f = printed.ac[i].at(0);
    const std::complex<double> h = EvaluateMfbTransfer(*transfer, f);
    const double engineDb = 20 * std::log10(std::abs(h));
    const double engineWrapped = std::arg(h) * 180 / std::numbers::pi;
    const double simulatedWrapped = printed.ac[i].at(2) * 180 / std::numbers::pi;
    enginePhase = i == 0 ? engineWrapped
                         : engineWrapped + 360 * std::round((enginePhase - engineWrapped) / 360);
    simulatedPhase =
        simulatedWrapped +
        360 * std::round(((i == 0 ? enginePhase : simulatedPhase) - simulatedWrapped) / 360);
    SCOPED_TRACE(testing::Message() << "f = " << f << " Hz");
    EXPECT_NEAR(engineDb, printed.ac[i].at(1), 0.01);
    EXPECT_NEAR(enginePhase, simulatedPhase, 0.1);
    worstDb = std::max(worstDb, std::abs(engineDb - printed.ac[i].at(1)));
    worstDeg = std::max(worstDeg, std::abs(enginePhase - simulatedPhase));
  }
  // With an ideal op-amp the pass band inverts: ±180° within a few degrees at the first point of
  // the low-pass, the last of the high-pass and the band-pass's centre. (A 1 MHz op-amp lags the
  // Q = 20 band-pass's peak by some 40° more.)
  if (c.gbwHz == kIdeal) {
    const std::size_t pass = c.response == MfbResponse::LowPass    ? 0
                             : c.response == MfbResponse::HighPass ? printed.ac.size() - 1
                                                                   : printed.ac.size() / 2;
    EXPECT_GT(std::abs(std::remainder(printed.ac[pass].at(2) * 180 / std::numbers::pi, 360)), 175);
  }

  // The step reaches the end of its span and settles within 0.1 % of the pass-band gain on the
  // final value: −H of the rounded parts through a low-pass, nothing through a high-pass or a
  // band-pass.
  ASSERT_GT(printed.tran.size(), 100u);
  EXPECT_NEAR(printed.tran.back().at(0) / analyses->TranStopS, 1, 1e-6);
  const double gain = design.Result.H;
  const double finalValue = c.response == MfbResponse::LowPass ? -gain : 0;
  EXPECT_NEAR(printed.tran.back().at(1), finalValue, 1e-3 * gain);
  RecordProperty("worst_db", std::to_string(worstDb));
  RecordProperty("worst_deg", std::to_string(worstDeg));
  RecordProperty("final_error",
                 std::to_string(std::abs(printed.tran.back().at(1) - finalValue) / gain));
}

constexpr MfbResponse Lpf = MfbResponse::LowPass;
constexpr MfbResponse Hpf = MfbResponse::HighPass;
constexpr MfbResponse Bpf = MfbResponse::BandPass;
constexpr double kGbw = 1e6;

// Designed at 1 kHz from 10 kΩ with E24 resistors and E12 capacitors, with an ideal op-amp and
// with one of 1 MHz, whose loop gain at the high-Q stages' fo shifts them visibly.
INSTANTIATE_TEST_SUITE_P(
    Stages, MfbAgainstNgspice,
    testing::Values(
        MfbSpiceCase{"lpf_q0707", Lpf, 0.707, 1, kIdeal},
        MfbSpiceCase{"lpf_q0707_gbw", Lpf, 0.707, 1, kGbw},
        MfbSpiceCase{"lpf_q2", Lpf, 2, 2, kIdeal}, MfbSpiceCase{"lpf_q2_gbw", Lpf, 2, 2, kGbw},
        MfbSpiceCase{"lpf_q10", Lpf, 10, 1, kIdeal}, MfbSpiceCase{"lpf_q10_gbw", Lpf, 10, 1, kGbw},
        MfbSpiceCase{"hpf_q0707", Hpf, 0.707, 1, kIdeal},
        MfbSpiceCase{"hpf_q0707_gbw", Hpf, 0.707, 1, kGbw},
        MfbSpiceCase{"hpf_q2", Hpf, 2, 2, kIdeal}, MfbSpiceCase{"hpf_q2_gbw", Hpf, 2, 2, kGbw},
        MfbSpiceCase{"hpf_q10", Hpf, 10, 1, kIdeal}, MfbSpiceCase{"hpf_q10_gbw", Hpf, 10, 1, kGbw},
        MfbSpiceCase{"bpf_q5", Bpf, 5, 2, kIdeal}, MfbSpiceCase{"bpf_q5_gbw", Bpf, 5, 2, kGbw},
        MfbSpiceCase{"bpf_q20", Bpf, 20, 10, kIdeal},
        MfbSpiceCase{"bpf_q20_gbw", Bpf, 20, 10, kGbw}),
    [](const testing::TestParamInfo<MfbSpiceCase>& param_info) { return param_info.param.name; });

}  // namespace
