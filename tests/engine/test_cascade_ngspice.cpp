// The cascade's own SPICE netlist in ngspice's batch mode, run as the program writes it: the
// simulated sweep and step must agree with the engine's response of the whole cascade at every
// point the simulator prints, with ideal op-amps and with single-pole ones of 1 MHz.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/filter/cascade_design.h"
#include "engine/filter/cascade_figures.h"
#include "engine/filter/cascade_netlist.h"
#include "engine/filter/cascade_step.h"
#include "engine/filter/cascade_transfer.h"
#include "tests/engine/ngspice_tables.h"

namespace {

namespace fs = std::filesystem;

struct SpiceCase {
  const char* name;
  FilterKind kind;
  PrototypeRequest prototype;
  double h;
  double gbwHz;                 // 0: ideal op-amps
  const char* topology = "sk";  // of the second-order stages
};

void PrintTo(const SpiceCase& c, std::ostream* os) { *os << c.name; }

class CascadeAgainstNgspice : public testing::TestWithParam<SpiceCase> {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "corvane-cascade-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }
  static fs::path dir_;
};

fs::path CascadeAgainstNgspice::dir_;

TEST_P(CascadeAgainstNgspice, SweepAndStepAgreeAtEveryPrintedPoint) {
  ASSERT_FALSE(dir_.empty()) << "no temporary directory";
  const SpiceCase& c = GetParam();
  CascadeRequest request;
  request.Kind = c.kind;
  request.Prototype = c.prototype;
  request.FcHz = 1e3;
  request.H = c.h;
  request.Topology = c.topology;
  const CascadeDesign d = DesignCascade(request);
  ASSERT_FALSE(d.Problem);
  const OpAmpModel opAmp = c.gbwHz > 0 ? OpAmpModel::SinglePole(c.gbwHz) : OpAmpModel::Ideal();
  const auto transfer = CascadeTransferFromParts(c.kind, d.Stages, opAmp);
  ASSERT_TRUE(transfer && transfer->Stable);
  const auto analyses = SizeCascadeSpiceAnalyses(c.kind, d.Stages, opAmp, 1e3);
  ASSERT_TRUE(analyses);
  const auto deck = CascadeSpiceNetlist(c.kind, d.Stages, opAmp, *analyses);
  ASSERT_TRUE(deck);
  // Runs a deck in ngspice; its printed tables, none when it fails.
  const auto simulate = [&](const std::string& text, const std::string& name) {
    const fs::path circuit = dir_ / (name + ".cir");
    const fs::path output = dir_ / (name + ".out");
    std::ofstream(circuit) << text;
    const std::string command = std::string("\"") + CORVANE_NGSPICE + "\" -b \"" +
                                circuit.string() + "\" > \"" + output.string() + "\" 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << "ngspice failed, see " << output.string();
    return status == 0 ? ReadPrintedTables(output) : PrintedTables{};
  };
  const PrintedTables printed = simulate(*deck, c.name);

  // The sweep: 201 points from fc/100 to 100·fc, each within 0.01 dB and 0.1°; the simulator's
  // wrapped phase unwrapped along the sweep from the end in the pass band (fc/100 for a low-pass,
  // 100·fc for a high-pass), where the engine's reads within half a turn of 0°.
  ASSERT_EQ(printed.ac.size(), 201u);
  std::vector<double> frequencies;
  for (const auto& row : printed.ac) frequencies.push_back(row.at(0));
  EXPECT_NEAR(frequencies.front() / 10, 1, 1e-6);
  EXPECT_NEAR(frequencies.back() / 1e5, 1, 1e-6);
  const std::vector<ResponsePoint> engine = SweepCascade(*transfer, frequencies);
  const std::size_t n = frequencies.size();
  double unwrapped = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = c.kind == FilterKind::LowPass ? k : n - 1 - k;
    const double wrapped = printed.ac[i].at(2) * 180 / std::numbers::pi;
    unwrapped = k == 0 ? wrapped : wrapped + 360 * std::round((unwrapped - wrapped) / 360);
    SCOPED_TRACE(testing::Message() << "f = " << frequencies[i] << " Hz");
    EXPECT_NEAR(engine[i].MagnitudeDb, printed.ac[i].at(1), 0.01);
    EXPECT_NEAR(engine[i].PhaseDeg, unwrapped, 0.1);
  }

  // The cutoff: the same deck swept finely around it (±0.1 %, 101 points), the simulator's gain
  // there, between its two nearest points, is 3.01 dB below the pass-band level within the
  // sweep's 0.01 dB, a peak that slow op-amps add notwithstanding; and every point of the whole
  // sweep beyond it, towards the stop band, lies below that level (the crossing nearest the stop
  // band).
  const CascadeFigures figures = CalcCascadeFigures(*transfer, *transfer, 1e3, d.LowPass, kNoValue);
  const double level = figures.ReferenceDb + 10 * std::log10(0.5);
  std::string fine = *deck;
  const std::size_t ac = fine.find("\n.ac ");
  ASSERT_NE(ac, std::string::npos);
  const std::size_t acEnd = fine.find('\n', ac + 1);
  fine.replace(ac + 1, acEnd - ac - 1,
               ".ac lin 101 " + std::to_string(figures.CutoffHz * 0.999) + " " +
                   std::to_string(figures.CutoffHz * 1.001));
  const PrintedTables near = simulate(fine, std::string(c.name) + "_cutoff");
  ASSERT_EQ(near.ac.size(), 101u);
  const auto above = std::upper_bound(near.ac.begin(), near.ac.end(), figures.CutoffHz,
                                      [](double f, const auto& row) { return f < row.at(0); });
  ASSERT_TRUE(above != near.ac.begin() && above != near.ac.end());
  const auto& lo = *(above - 1);
  const auto& hi = *above;
  const double t = (figures.CutoffHz - lo.at(0)) / (hi.at(0) - lo.at(0));
  EXPECT_NEAR(lo.at(1) + t * (hi.at(1) - lo.at(1)), level, 0.01);
  for (std::size_t i = 0; i < n; ++i) {
    const bool beyond = c.kind == FilterKind::LowPass ? frequencies[i] > figures.CutoffHz
                                                      : frequencies[i] < figures.CutoffHz;
    if (beyond) {
      EXPECT_LT(printed.ac[i].at(1), level) << frequencies[i];
    }
  }

  // The step at the simulator's own time points after the input's rise, within 0.1 % of the
  // pass-band gain.
  ASSERT_GT(printed.tran.size(), 100u);
  EXPECT_NEAR(printed.tran.back().at(0) / analyses->TranStopS, 1, 1e-6);
  const double gain = std::abs(transfer->PassBandGain);
  std::vector<double> times;
  std::vector<double> simulated;
  for (const auto& row : printed.tran) {
    if (row.at(0) < analyses->StepRiseS) continue;
    times.push_back(row.at(0));
    simulated.push_back(row.at(1));
  }
  const std::vector<double> engineStep = CascadeStepResponseAt(*transfer, times);
  for (std::size_t i = 0; i < times.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "t = " << times[i] << " s");
    EXPECT_NEAR(engineStep[i], simulated[i], 1e-3 * gain);
  }
}

constexpr FilterKind Lpf = FilterKind::LowPass;
constexpr FilterKind Hpf = FilterKind::HighPass;
const PrototypeRequest kButterworth4{CascadeResponse::Butterworth, 4};
const PrototypeRequest kBessel5{CascadeResponse::Bessel, 5};
const PrototypeRequest kChebyshev6{CascadeResponse::Chebyshev, 6, 1.0};
const PrototypeRequest kLinkwitzRiley4{CascadeResponse::LinkwitzRiley, 4};

INSTANTIATE_TEST_SUITE_P(
    Cascades, CascadeAgainstNgspice,
    testing::Values(SpiceCase{"butterworth4_lpf", Lpf, kButterworth4, 1, 0},
                    SpiceCase{"butterworth4_lpf_gbw", Lpf, kButterworth4, 1, 1e6},
                    // Op-amps slow enough to raise a peak of 0.9 dB.
                    SpiceCase{"butterworth4_lpf_gbw10k", Lpf, kButterworth4, 1, 1e4},
                    SpiceCase{"butterworth4_hpf", Hpf, kButterworth4, 4, 0},
                    SpiceCase{"butterworth4_hpf_gbw", Hpf, kButterworth4, 4, 1e6},
                    SpiceCase{"bessel5_lpf", Lpf, kBessel5, 2, 0},
                    SpiceCase{"bessel5_lpf_gbw", Lpf, kBessel5, 2, 1e6},
                    SpiceCase{"bessel5_hpf", Hpf, kBessel5, 1, 0},
                    SpiceCase{"bessel5_hpf_gbw", Hpf, kBessel5, 1, 1e6},
                    SpiceCase{"chebyshev6_lpf", Lpf, kChebyshev6, 1, 0},
                    SpiceCase{"chebyshev6_lpf_gbw", Lpf, kChebyshev6, 1, 1e6},
                    SpiceCase{"chebyshev6_hpf", Hpf, kChebyshev6, 8, 0},
                    SpiceCase{"chebyshev6_hpf_gbw", Hpf, kChebyshev6, 8, 1e6},
                    SpiceCase{"linkwitz_riley4_lpf", Lpf, kLinkwitzRiley4, 1, 0},
                    SpiceCase{"linkwitz_riley4_lpf_gbw", Lpf, kLinkwitzRiley4, 1, 1e6},
                    SpiceCase{"linkwitz_riley4_hpf", Hpf, kLinkwitzRiley4, 1, 0},
                    SpiceCase{"linkwitz_riley4_hpf_gbw", Hpf, kLinkwitzRiley4, 1, 1e6},
                    // Multiple-feedback stages: inverting, with their own op-amp loops.
                    SpiceCase{"butterworth4_lpf_mfb", Lpf, kButterworth4, 4, 0, "mfb"},
                    SpiceCase{"butterworth4_lpf_mfb_gbw", Lpf, kButterworth4, 4, 1e6, "mfb"},
                    SpiceCase{"bessel5_hpf_mfb_gbw", Hpf, kBessel5, 2, 1e6, "mfb"},
                    SpiceCase{"chebyshev6_lpf_mfb_gbw", Lpf, kChebyshev6, 1, 1e6, "mfb"}),
    [](const testing::TestParamInfo<SpiceCase>& param) { return std::string(param.param.name); });

}  // namespace
