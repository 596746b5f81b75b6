// Every deck the program writes runs to its end in ngspice's batch mode within seconds: cascades
// of order 1 to 10, low- and high-pass, with ideal op-amps and with single-pole ones of 1 MHz,
// and single stages of each form. A deck that stalls (cut short after 20 s), stops with an error
// or leaves out its sweep or its transient fails. The sweep spans the deck's range and its
// pass-band end has the engine's gain; the step reaches the end of its span, settled at the
// pass-band gain H (low-pass) or at 0 (high-pass).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/filter/cascade_design.h"
#include "engine/filter/cascade_netlist.h"
#include "engine/filter/cascade_transfer.h"
#include "engine/response/spice_netlist.h"
#include "engine/response/stage_response.h"
#include "engine/stage/stage_transfer.h"
#include "tests/engine/ngspice_tables.h"

namespace {

namespace fs = std::filesystem;

constexpr FilterKind Lpf = FilterKind::LowPass;
constexpr FilterKind Hpf = FilterKind::HighPass;

struct DeckCase {
  std::string name;
  FilterKind kind = Lpf;
  std::string deck;
  SpiceAnalyses analyses;
  double h = 0;           // the pass-band gain
  double passBandDb = 0;  // the engine's gain at the sweep's pass-band end
};

void PrintTo(const DeckCase& c, std::ostream* os) { *os << c.name; }

OpAmpModel Model(double gbwHz) {
  return gbwHz > 0 ? OpAmpModel::SinglePole(gbwHz) : OpAmpModel::Ideal();
}

std::string KindName(FilterKind kind) { return kind == Lpf ? "lpf" : "hpf"; }

// The pass-band end of the sweep: its first point (low-pass) or its last (high-pass).
double PassBandHz(FilterKind kind, const SpiceAnalyses& a) {
  return kind == Lpf ? a.AcFromHz : a.AcToHz;
}

// The cascade as the cascade window designs it.
std::optional<DeckCase> CascadeCase(const std::string& name, FilterKind kind,
                                    const PrototypeRequest& prototype, double fcHz, double h,
                                    bool equal, double gbwHz) {
  CascadeRequest request;
  request.Kind = kind;
  request.FcHz = fcHz;
  request.Prototype = prototype;
  request.H = h;
  request.EqualComponents = equal;
  const CascadeDesign d = DesignCascade(request);
  if (d.Problem) return std::nullopt;
  const auto transfer = CascadeTransferFromParts(kind, d.Stages, Model(gbwHz));
  const auto analyses = SizeCascadeSpiceAnalyses(kind, d.Stages, Model(gbwHz), request.FcHz);
  const auto deck = CascadeSpiceNetlist(kind, d.Stages, Model(gbwHz), request.FcHz);
  if (!transfer || !analyses || !deck) return std::nullopt;
  const double f = PassBandHz(kind, *analyses);
  return DeckCase{name,
                  kind,
                  *deck,
                  *analyses,
                  std::abs(transfer->PassBandGain),
                  SweepCascade(*transfer, std::vector<double>{f}).at(0).MagnitudeDb};
}

std::optional<DeckCase> StageCase(const std::string& name, FilterKind kind, StageForm form,
                                  const StageParts& parts, double gbwHz) {
  const auto transfer = StageTransferFromParts(kind, form, parts, Model(gbwHz));
  const auto deck = SpiceNetlist(kind, form, parts, Model(gbwHz));
  if (!transfer || !deck) return std::nullopt;
  const SpiceAnalyses analyses = SizeSpiceAnalyses(*transfer);
  const double f = PassBandHz(kind, analyses);
  return DeckCase{name,
                  kind,
                  *deck,
                  analyses,
                  std::abs(transfer->PassBandGain),
                  SweepResponse(*transfer, std::vector<double>{f}).at(0).MagnitudeDb};
}

// Butterworth cascades of every order at 1 kHz (the high-pass at a gain of 2, so with gain
// resistors); the 6th-order 1 dB Chebyshev, whose last stage has a Q of 8; the equal-component
// 6th-order Linkwitz–Riley high-pass at 100 Hz, whose three stages all pass the input's edge at
// once; one stage of each form.
std::vector<DeckCase> Cases() {
  std::vector<DeckCase> cases;
  std::vector<std::string> missing;
  const auto add = [&](const std::string& name, std::optional<DeckCase> c) {
    if (c) {
      cases.push_back(std::move(*c));
    } else {
      missing.push_back(name);
    }
  };
  for (const double gbw : {0.0, 1e6}) {
    const std::string opAmp = gbw > 0 ? "_gbw" : "";
    for (const FilterKind kind : {Lpf, Hpf}) {
      for (int order = 1; order <= 10; ++order) {
        const std::string name =
            "butterworth" + std::to_string(order) + "_" + KindName(kind) + opAmp;
        add(name, CascadeCase(name, kind, {CascadeResponse::Butterworth, order}, 1e3,
                              kind == Lpf ? 1 : 2, false, gbw));
      }
      const std::string chebyshev = "chebyshev6_" + KindName(kind) + opAmp;
      add(chebyshev,
          CascadeCase(chebyshev, kind, {CascadeResponse::Chebyshev, 6, 1.0}, 1e3, 1, false, gbw));
    }
    const std::string lr = "linkwitz_riley6_hpf_equal" + opAmp;
    add(lr, CascadeCase(lr, Hpf, {CascadeResponse::LinkwitzRiley, 6}, 100, 1, true, gbw));

    constexpr double k = 1e3;
    constexpr double n = 1e-9;
    const StageParts follower{10 * k, 10 * k, kNoValue, kNoValue, 22 * n, 10 * n};
    const StageParts gain{22 * k, 11 * k, 10 * k, 10 * k, 10 * n, 10 * n};
    const StageParts equal{10 * k, 10 * k, 10 * k, 15 * k, 10 * n, 10 * n};
    for (const FilterKind kind : {Lpf, Hpf}) {
      const std::string suffix = "_" + KindName(kind) + opAmp;
      add("follower" + suffix,
          StageCase("follower" + suffix, kind, StageForm::Follower, follower, gbw));
      add("gain" + suffix, StageCase("gain" + suffix, kind, StageForm::Gain, gain, gbw));
      add("equal" + suffix,
          StageCase("equal" + suffix, kind, StageForm::EqualComponents, equal, gbw));
    }
  }
  // A case the engine gives no deck for would drop out of the table unseen.
  for (const std::string& name : missing) {
    DeckCase none;
    none.name = name + "_no_deck";
    cases.push_back(none);
  }
  return cases;
}

class DeckInNgspice : public testing::TestWithParam<DeckCase> {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "corvane-decks-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }
  static fs::path dir_;
};

fs::path DeckInNgspice::dir_;

TEST_P(DeckInNgspice, RunsToItsEndWithinSeconds) {
  ASSERT_FALSE(dir_.empty()) << "no temporary directory";
  const DeckCase& c = GetParam();
  ASSERT_FALSE(c.deck.empty()) << "the engine wrote no deck";
  const fs::path circuit = dir_ / (c.name + ".cir");
  const fs::path output = dir_ / (c.name + ".out");
  std::ofstream(circuit) << c.deck;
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

  std::ifstream in(output);
  for (std::string line; std::getline(in, line);) {
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    EXPECT_EQ(lower.find("error"), std::string::npos) << line;
    EXPECT_EQ(lower.find("abort"), std::string::npos) << line;
    EXPECT_EQ(lower.find("too small"), std::string::npos) << line;
  }

  const PrintedTables printed = ReadPrintedTables(output);
  ASSERT_EQ(printed.ac.size(), 201u);
  EXPECT_NEAR(printed.ac.front().at(0) / c.analyses.AcFromHz, 1, 1e-6);
  EXPECT_NEAR(printed.ac.back().at(0) / c.analyses.AcToHz, 1, 1e-6);
  const auto& passBand = c.kind == Lpf ? printed.ac.front() : printed.ac.back();
  EXPECT_NEAR(passBand.at(1), c.passBandDb, 0.01);

  ASSERT_GT(printed.tran.size(), 100u);
  EXPECT_NEAR(printed.tran.back().at(0) / c.analyses.TranStopS, 1, 1e-6);
  EXPECT_NEAR(printed.tran.back().at(1), c.kind == Lpf ? c.h : 0.0, 1e-3 * c.h);
}

INSTANTIATE_TEST_SUITE_P(Decks, DeckInNgspice, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<DeckCase>& p) { return p.param.name; });

}  // namespace
