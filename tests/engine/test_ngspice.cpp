// The designed parts in a real circuit simulator: ngspice simulates the Sallen-Key stage with an
// ideal op-amp (a voltage-controlled voltage source of very high gain) in an AC sweep, and the
// fo, Q and H measured from the simulated response must agree with our analysis.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/calculator/calc_state.h"
#include "engine/calculator/design.h"
#include "engine/numeric/fp_exceptions.h"

namespace {

namespace fs = std::filesystem;

enum Mode { Lpf, Hpf };

struct SpiceCase {
  const char* name;
  Mode mode;
  bool equalMode;
  double fo, q, h;
  std::int32_t seriesR, seriesC;
};

void PrintTo(const SpiceCase& c, std::ostream* os) { *os << c.name; }

// Full precision in a form both SPICE and we read, independent of the locale.
std::string Number(double v) {
  char buffer[64];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 17);
  return std::string(buffer, end.ptr);
}

struct Parts {
  double r1, r2, r3, r4, c1, c2;
};

// The stage of the circuit diagrams. Low-pass: IN - R1 - A - R2 - B - op-amp +input, C1 from A
// to OUT, C2 from B to ground. High-pass: resistors and capacitors swap places. The op-amp's
// inverting input is OUT (follower) or the divider R4 (OUT to N) and R3 (N to ground).
std::string Netlist(bool lpf, bool gainResistors, const Parts& p, double fStart, double fStop,
                    const fs::path& data) {
  std::string s = "Sallen-Key stage\n";
  s += "VIN in 0 DC 0 AC 1\n";
  if (lpf) {
    s += "R1 in a " + Number(p.r1) + "\n";
    s += "R2 a b " + Number(p.r2) + "\n";
    s += "C1 a out " + Number(p.c1) + "\n";
    s += "C2 b 0 " + Number(p.c2) + "\n";
  } else {
    s += "C1 in a " + Number(p.c1) + "\n";
    s += "C2 a b " + Number(p.c2) + "\n";
    s += "R1 a out " + Number(p.r1) + "\n";
    s += "R2 b 0 " + Number(p.r2) + "\n";
  }
  if (gainResistors) {
    s += "R4 out n " + Number(p.r4) + "\n";
    s += "R3 n 0 " + Number(p.r3) + "\n";
    s += "EOPAMP out 0 b n 1e9\n";
  } else {
    s += "EOPAMP out 0 b out 1e9\n";
  }
  s += ".control\n";
  s += "set wr_singlescale\n";
  s += "option numdgt=17\n";
  s += "ac dec 1000 " + Number(fStart) + " " + Number(fStop) + "\n";
  s += "wrdata " + data.string() + " v(out)\n";
  s += "quit\n";
  s += ".endc\n";
  s += ".end\n";
  return s;
}

struct Sample {
  double f, re, im;
};

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// wrdata lines: frequency, real part, imaginary part.
std::optional<std::vector<Sample>> ReadSweep(const fs::path& data) {
  std::ifstream in(data);
  if (!in) return std::nullopt;
  std::vector<Sample> samples;
  std::string line;
  while (std::getline(in, line)) {
    std::string_view rest = line;
    double values[3];
    bool ok = true;
    for (double& v : values) {
      rest = SkipBlanks(rest);
      const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
      if (ec != std::errc()) {
        ok = false;
        break;
      }
      rest.remove_prefix(static_cast<std::size_t>(ptr - rest.data()));
    }
    if (ok) samples.push_back({values[0], values[1], values[2]});
  }
  return samples;
}

struct Measured {
  double fo, q, h;
  double imAtFo;
};

// fo where the phase crosses -90 degrees (low-pass) or +90 degrees (high-pass): there the real
// part of a second-order section changes sign, interpolated on a log frequency scale. H is the
// pass-band asymptote, read three decades from fo. At fo the gain is H * Q.
std::optional<Measured> Measure(const std::vector<Sample>& sweep, bool lpf) {
  if (sweep.size() < 3) return std::nullopt;
  const Sample& pass = lpf ? sweep.front() : sweep.back();
  const double h = std::hypot(pass.re, pass.im);
  for (std::size_t i = 0; i + 1 < sweep.size(); ++i) {
    const Sample& a = sweep[i];
    const Sample& b = sweep[i + 1];
    if ((a.re > 0) == (b.re > 0)) continue;
    const double t = a.re / (a.re - b.re);
    const double lnF = std::log(a.f) + t * (std::log(b.f) - std::log(a.f));
    const double gain =
        std::hypot(a.re, a.im) + t * (std::hypot(b.re, b.im) - std::hypot(a.re, a.im));
    return Measured{std::exp(lnF), gain / h, h, a.im + t * (b.im - a.im)};
  }
  return std::nullopt;
}

class AgainstNgspice : public testing::TestWithParam<SpiceCase> {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "corvane-spice-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }
  void SetUp() override {
    ASSERT_FALSE(dir_.empty()) << "no temporary directory";
    SetFloatingPointExceptionMask();
    CalcState = TCalcState{};
  }
  static fs::path dir_;
};

fs::path AgainstNgspice::dir_;

TEST_P(AgainstNgspice, SimulatedFoQAndHAgreeWithTheAnalysis) {
  const SpiceCase& c = GetParam();
  const bool lpf = c.mode == Lpf;
  const bool gainResistors = !(c.h == 1.0 && !c.equalMode);
  CalcState.IsLPF = lpf;
  CalcState.EqualMode = c.equalMode;
  CalcState.HIn = c.h;
  CalcState.ResultValid = true;
  CalcCircuitConstants(c.fo, c.q, c.h, c.seriesR, c.seriesC, lpf, 10e3);
  ASSERT_TRUE(CalcState.ResultValid);
  const TCalcState& s = CalcState;
  if (gainResistors) {
    ASSERT_GT(s.R4, 0.0);  // a resistor the simulator can build
  }

  const fs::path circuit = dir_ / (std::string(c.name) + ".cir");
  const fs::path data = dir_ / (std::string(c.name) + ".txt");
  const fs::path log = dir_ / (std::string(c.name) + ".log");
  {
    std::ofstream out(circuit);
    out << Netlist(lpf, gainResistors, {s.R1, s.R2, s.R3, s.R4, s.C1, s.C2}, s.FoOut * 1e-3,
                   s.FoOut * 1e3, data);
  }
  const std::string command = std::string("\"") + CORVANE_NGSPICE + "\" -b \"" + circuit.string() +
                              "\" > \"" + log.string() + "\" 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "ngspice failed, see " << log.string();

  const std::optional<std::vector<Sample>> sweep = ReadSweep(data);
  ASSERT_TRUE(sweep.has_value()) << "no sweep data";
  const std::optional<Measured> m = Measure(*sweep, lpf);
  ASSERT_TRUE(m.has_value()) << "no phase crossing in " << sweep->size() << " samples";

  EXPECT_NEAR(m->fo / s.FoOut, 1.0, 1e-3);
  EXPECT_NEAR(m->q / s.QOut, 1.0, 1e-3);
  EXPECT_NEAR(m->h / s.HOut, 1.0, 1e-3);
  // -90 degrees for the low-pass, +90 for the high-pass.
  EXPECT_EQ(m->imAtFo < 0, lpf);
}

// fo, Q and H vary so that the six designs are each simulated away from round numbers, once
// with exact parts and once rounded to E24 resistors and E12 capacitors.
INSTANTIATE_TEST_SUITE_P(
    Designs, AgainstNgspice,
    testing::Values(SpiceCase{"lpf_follower", Lpf, false, 1000, 0.707, 1, 0, 0},
                    SpiceCase{"lpf_follower_e24_e12", Lpf, false, 1000, 0.707, 1, 24, 12},
                    SpiceCase{"lpf_gain", Lpf, false, 25e3, 2, 2.5, 0, 0},
                    SpiceCase{"lpf_gain_e24_e12", Lpf, false, 25e3, 2, 2.5, 24, 12},
                    SpiceCase{"lpf_equal", Lpf, true, 300, 1.5, 1, 0, 0},
                    SpiceCase{"lpf_equal_e24_e12", Lpf, true, 300, 1.5, 1, 24, 12},
                    SpiceCase{"hpf_follower", Hpf, false, 120e3, 1.2, 1, 0, 0},
                    SpiceCase{"hpf_follower_e24_e12", Hpf, false, 120e3, 1.2, 1, 24, 12},
                    SpiceCase{"hpf_gain", Hpf, false, 7700, 0.9, 1.8, 0, 0},
                    SpiceCase{"hpf_gain_e24_e12", Hpf, false, 7700, 0.9, 1.8, 24, 12},
                    SpiceCase{"hpf_equal", Hpf, true, 50, 5, 1, 0, 0},
                    SpiceCase{"hpf_equal_e24_e12", Hpf, true, 50, 5, 1, 24, 12}),
    [](const testing::TestParamInfo<SpiceCase>& param_info) { return param_info.param.name; });

}  // namespace
