// Every circuit of the stage interface, through the interface alone: its design meets its target
// and is the analysis of its parts, and its transfer is the circuit its own SPICE lines describe,
// solved here by a nodal analysis of those lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "engine/aids/sensitivity.h"
#include "engine/circuits/circuit_sensitivity.h"
#include "engine/circuits/stage_circuit.h"
#include "engine/circuits/stage_circuits.h"
#include "engine/numeric/e_series.h"
#include "engine/response/stage_response.h"

namespace {

using Complex = std::complex<double>;
// kTwoPi turns hertz into radians per second for s = j·2π·f.
constexpr double kTwoPi = 2 * std::numbers::pi;
// A0 of the single-pole op-amp in the deck solver; the test passes the same value to
// OpAmpModel::SinglePole, so both sides use one A0.
constexpr double kOpenLoopGain = 1e6;

// A modified nodal analysis of a stage's deck lines at one frequency, the input node "in" driven
// with 1 V: resistors, capacitors, the ideal op-amp's controlled source (E… out 0 + − gain) and
// the single-pole op-amp's instance (X… + − out opamp) as v(out) = A(s)·(v(+) − v(−)),
// A(s) = A0 / (1 + s·A0/(2π·GBW)). Gives v(out).
class DeckSolver {
 public:
  // Splits the deck into whitespace-separated words, one Line per non-blank line. It then numbers
  // the nodes: "0" takes 0 and "in" takes 1 before any element, so Out can find ground at index 0,
  // and the input source has a node even when no line names it.
  DeckSolver(const std::string& lines, double gbwHz) : gbwHz_(gbwHz) {
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      Line l;
      std::string word;
      while (fields >> word) l.push_back(word);
      if (!l.empty()) lines_.push_back(l);
    }
    Index("0");
    Index("in");
    for (const Line& l : lines_) {
      // Node fields follow the element name: E lines name out, 0, + and − before the gain, X lines
      // name +, − and out before the model name, and R and C lines name two nodes before the
      // value.
      const std::size_t nodes = l[0][0] == 'E' ? 4 : l[0][0] == 'X' ? 3 : 2;
      for (std::size_t i = 1; i <= nodes; ++i) Index(l[i]);
    }
  }

  // Builds the system afresh on each call, so one solver serves every frequency; the unknowns are
  // the node voltages followed by one branch current per voltage source.
  Complex Out(double frequencyHz) const {
    const Complex s(0, kTwoPi * frequencyHz);
    const std::size_t nodes = index_.size();
    std::size_t sources = 1;  // the input's source, then one per op-amp
    // A bool adds as 0 or 1, so each E or X line adds one source; a deck with one op-amp has n =
    // nodes + 2.
    for (const Line& l : lines_) sources += l[0][0] == 'E' || l[0][0] == 'X';
    const std::size_t n = nodes + sources;
    // n rows and n + 1 columns: the last column is the right-hand side and, after Solve, the
    // solution.
    std::vector<std::vector<Complex>> a(n, std::vector<Complex>(n + 1, 0.0));
    // Ground is node 0 and takes part like any other until its row is set to v(0) = 0.
    const auto stamp = [&](std::size_t p, std::size_t q, Complex y) {
      // Admittance stamp, +y on both diagonals and −y off them; when q is ground, the column-0
      // entries left in other rows multiply v(0) = 0 and add nothing.
      a[p][p] += y;
      a[q][q] += y;
      a[p][q] -= y;
      a[q][p] -= y;
    };
    // A voltage source's current k out of node p into q, and its row.
    std::size_t k = nodes;
    // Puts branch current k into node p's current balance and v(p) into row k; the caller sets
    // what row k equals.
    const auto source = [&](std::size_t p) {
      a[p][k] += 1.0;
      a[k][p] += 1.0;
    };
    // The input is the first branch: row k reads v(in) = 1, so v(out) is the transfer itself.
    source(At("in"));
    a[k][n] = 1.0;
    ++k;
    for (const Line& l : lines_) {
      const char type = l[0][0];
      if (type == 'R') {
        // Conductance 1/R between the two named nodes.
        stamp(At(l[1]), At(l[2]), 1 / std::stod(l[3]));
      } else if (type == 'C') {
        // Capacitor admittance s·C, which grows with frequency.
        stamp(At(l[1]), At(l[2]), s * std::stod(l[3]));
      } else if (type == 'E' || type == 'X') {
        // v(out) − A·(v(+) − v(−)) = 0
        const std::size_t out = At(type == 'E' ? l[1] : l[3]);
        const std::size_t plus = At(type == 'E' ? l[3] : l[1]);
        const std::size_t minus = At(type == 'E' ? l[4] : l[2]);
        // E takes its gain from field 5, and X uses A(s). With GBW 1 MHz at 1 kHz, s·A0/(2π·GBW) =
        // j·1000, so |A| ≈ 1000, against A0 = 10⁶ at DC.
        const Complex gain = type == 'E'
                                 ? Complex(std::stod(l[5]))
                                 : kOpenLoopGain / (1.0 + s * kOpenLoopGain / (kTwoPi * gbwHz_));
        // The op-amp output is a source at out whose current is free; its row, with a zero
        // right-hand side, holds the controlled equation.
        source(out);
        a[k][plus] -= gain;
        a[k][minus] += gain;
        ++k;
      }
    }
    // Ground's row is overwritten only after every stamp has touched it, so the system holds v(0)
    // = 0 in place of a current balance at ground.
    a[0].assign(n + 1, 0.0);
    a[0][0] = 1.0;
    Solve(a);
    // std::map::at throws std::out_of_range if the deck names no node "out".
    return a[At("out")][n];
  }

 private:
  using Line = std::vector<std::string>;

  // Numbers nodes in first-seen order; a name seen again keeps its number, so ground stays 0 and
  // "in" stays 1.
  void Index(const std::string& node) {
    if (!index_.contains(node)) {
      const std::size_t next = index_.size();
      index_[node] = next;
    }
  }
  std::size_t At(const std::string& node) const { return index_.at(node); }

  // Gauss–Jordan with partial pivoting; the solution is left in the last column.
  static void Solve(std::vector<std::vector<Complex>>& a) {
    const std::size_t n = a.size();
    // For each column, swaps up the row at or below c with the largest magnitude, then clears that
    // column in every other row, above and below, so the matrix ends diagonal.
    for (std::size_t c = 0; c < n; ++c) {
      std::size_t pivot = c;
      for (std::size_t r = c + 1; r < n; ++r) {
        if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
      }
      std::swap(a[c], a[pivot]);
      for (std::size_t r = 0; r < n; ++r) {
        // Rows already zero in this column need no work.
        if (r == c || a[r][c] == 0.0) continue;
        const Complex f = a[r][c] / a[c][c];
        // Starting at c is enough: the pivot row is already zero to the left of c, cleared while
        // the earlier columns were processed.
        for (std::size_t j = c; j <= n; ++j) a[r][j] -= f * a[c][j];
      }
    }
    // Once the matrix is diagonal, each unknown is its right-hand side divided by its diagonal
    // entry.
    for (std::size_t r = 0; r < n; ++r) a[r][n] /= a[r][r];
  }

  // Read only for X lines.
  double gbwHz_;
  // Each non-blank deck line as words, element name first.
  std::vector<Line> lines_;
  // Node name to its row and column in the system.
  std::map<std::string, std::size_t> index_;
};

// The first five fields go to ChooseCircuit in this order; target is what Design must meet, and
// kNoValue leaves a quantity unset, as the first-order cases do for Q.
struct Case {
  const char* topology;
  StageResponse response;
  int order;
  bool gain;
  bool equal;
  TransferParameters target;
};

// One case per circuit, with targets that each circuit can reach.
const Case kCases[] = {
    {"sk", StageResponse::LowPass, 2, false, false, {1e3, 0.7071, 1}},
    {"sk", StageResponse::HighPass, 2, true, false, {2.2e3, 2.0, 4}},
    {"sk", StageResponse::LowPass, 2, false, true, {500, 0.8, kNoValue}},
    {"sk", StageResponse::HighPass, 1, false, false, {100, kNoValue, 1}},
    {"sk", StageResponse::LowPass, 1, true, false, {3e3, kNoValue, 3}},
    {"mfb", StageResponse::LowPass, 2, true, false, {1e3, 2.0, 2}},
    {"mfb", StageResponse::HighPass, 2, true, false, {10e3, 0.7071, 1}},
    {"mfb", StageResponse::BandPass, 2, true, false, {5e3, 5.0, 4}},
};

const StageCircuit& CircuitFor(const Case& c) {
  const StageCircuit* circuit = ChooseCircuit({c.topology, c.response, c.order, c.gain, c.equal});
  EXPECT_NE(circuit, nullptr);
  return *circuit;
}

// |value/expected − 1|: 1001 against 1000 gives 0.001.
double RelativeError(double value, double expected) { return std::abs(value / expected - 1); }

// Pointers are counted, so a circuit that two cases reach, or that none reaches, fails with its
// topology and form named.
TEST(StageCircuits, EveryCircuitIsChosenByOneCase) {
  std::vector<const StageCircuit*> chosen;
  for (const Case& c : kCases) chosen.push_back(&CircuitFor(c));
  for (const StageCircuit* circuit : AllCircuits()) {
    EXPECT_EQ(std::count(chosen.begin(), chosen.end(), circuit), 1)
        << circuit->Topology() << "/" << circuit->Form();
  }
}

TEST(StageCircuits, UnroundedDesignMeetsItsTarget) {
  for (const Case& c : kCases) {
    const StageCircuit& circuit = CircuitFor(c);
    SCOPED_TRACE(circuit.Title(c.response));
    // Both series set to 0, so fo, Q and, where the circuit has one, H must match the target to
    // 1e-9.
    const CircuitDesign d = circuit.Design(c.response, c.target, {10e3, 0, 0});
    ASSERT_FALSE(d.Problem.has_value());
    EXPECT_LT(RelativeError(d.Result.Fo, c.target.Fo), 1e-9);
    // First-order cases have no Q to meet.
    if (c.order == 2) {
      EXPECT_LT(RelativeError(d.Result.Q, c.target.Q), 1e-9);
    }
    if (circuit.HasGainTarget()) {
      EXPECT_LT(RelativeError(d.Result.H, c.target.H), 1e-9);
    }
  }
}

TEST(StageCircuits, RoundedDesignIsTheAnalysisOfSeriesParts) {
  for (const Case& c : kCases) {
    const StageCircuit& circuit = CircuitFor(c);
    SCOPED_TRACE(circuit.Title(c.response));
    // Resistors on E24 and capacitors on E12, the series each part is checked against below.
    const CircuitDesign d = circuit.Design(c.response, c.target, {10e3, 24, 12});
    ASSERT_FALSE(d.Problem.has_value());
    // The circuit's parts are series values; every other name stays empty.
    StageParts listed;
    // Copies each listed part into a fresh StageParts by member pointer, so listed holds the
    // listed values and a fresh object's defaults everywhere else.
    for (const CircuitPart& part : circuit.Parts(c.response)) {
      const double value = d.Parts.*part.Value;
      listed.*part.Value = value;
      // A value already on its series rounds to itself.
      EXPECT_EQ(value, RoundToESeries(value, part.Capacitor ? 12 : 24)) << part.Name;
      EXPECT_GT(value, 0) << part.Name;
    }
    for (double StageParts::*name :
         {&StageParts::R1, &StageParts::R2, &StageParts::R3, &StageParts::R4, &StageParts::C1,
          &StageParts::C2, &StageParts::C3}) {
      // A part is NaN in the design exactly when it is NaN in listed, so the design fills the
      // listed parts and no others.
      EXPECT_EQ(std::isnan(d.Parts.*name), std::isnan(listed.*name));
    }
    const CircuitAnalysis a = circuit.Analyse(c.response, d.Parts);
    ASSERT_FALSE(a.Problem.has_value());
    // Exact equality: the design reports the analysis of its own rounded parts.
    EXPECT_EQ(a.Result.Fo, d.Result.Fo);
    // NaN never equals itself, so a Q that both leave as NaN, as first order does, is accepted
    // separately.
    EXPECT_TRUE(a.Result.Q == d.Result.Q || (std::isnan(a.Result.Q) && std::isnan(d.Result.Q)));
    EXPECT_EQ(a.Result.H, d.Result.H);
    // Only the multiple-feedback circuits invert.
    EXPECT_EQ(a.Inverting, circuit.Topology() == "mfb");
  }
}

// The transfer's factors against the nodal analysis of the circuit's deck lines, ideal and with a
// 1 MHz op-amp: magnitude and phase, the turn of an inverting stage included.
TEST(StageCircuits, TransferIsTheCircuitOfItsDeckLines) {
  for (const Case& c : kCases) {
    const StageCircuit& circuit = CircuitFor(c);
    SCOPED_TRACE(circuit.Title(c.response));
    const CircuitDesign d = circuit.Design(c.response, c.target, {10e3, 24, 12});
    ASSERT_FALSE(d.Problem.has_value());
    // GBW 0 selects the ideal model on both sides; the deck solver reads GBW only for X lines.
    for (const double gbw : {0.0, 1e6}) {
      const OpAmpModel opAmp =
          gbw > 0 ? OpAmpModel::SinglePole(gbw, kOpenLoopGain) : OpAmpModel::Ideal();
      const auto factors = StageFactors(circuit, c.response, d.Parts, opAmp);
      ASSERT_TRUE(factors.has_value());
      // An empty prefix and the nodes "in" and "out", the names DeckSolver drives and reads.
      const DeckSolver deck(circuit.SpiceLines(c.response, d.Parts, opAmp, "", "in", "out"), gbw);
      // From two decades below fo to two above, dense around fo, where Q shapes the curve.
      for (const double ratio : {0.01, 0.3, 0.9, 1.0, 1.1, 3.0, 100.0}) {
        const double f = ratio * d.Result.Fo;
        const Complex expected = deck.Out(f);
        const ResponsePoint point = EvaluateProduct(*factors, f);
        const double phase = point.PhaseDeg * std::numbers::pi / 180;
        // The ideal op-amp's source has a gain of 10⁹: its error grows with the noise gain.
        const double tolerance = gbw > 0 ? 1e-9 : 1e-6;
        // 10^(dB/20) turns the magnitude back into a ratio: −6.02 dB gives 0.5.
        EXPECT_NEAR(std::pow(10, point.MagnitudeDb / 20) / std::abs(expected), 1, tolerance) << f;
        // std::remainder brings the phase difference into [−π, π], so 179° against −181° counts as
        // equal; the inverting stage's 180° must appear in the deck's own phase.
        EXPECT_NEAR(std::remainder(phase - std::arg(expected), 2 * std::numbers::pi), 0, tolerance)
            << f;
      }
    }
  }
}

// Each row pairs a choice with the topology and form it must select, or with none.
TEST(StageCircuits, ChoiceOfCircuit) {
  struct Row {
    CircuitChoice choice;
    const char* topology;  // nullptr: none
    const char* form;
  };
  const Row rows[] = {
      {{"sk", StageResponse::LowPass, 2, false, false}, "sk", "follower"},
      {{"sk", StageResponse::HighPass, 2, true, false}, "sk", "gain"},
      {{"sk", StageResponse::HighPass, 2, true, true}, "sk", "equal"},
      {{"sk", StageResponse::BandPass, 2, true, false}, nullptr, nullptr},
      {{"mfb", StageResponse::LowPass, 2, false, false}, "mfb", "mfb"},
      {{"mfb", StageResponse::BandPass, 2, true, false}, "mfb", "mfb"},
      {{"mfb", StageResponse::LowPass, 2, false, true}, nullptr, nullptr},
      {{"mfb", StageResponse::LowPass, 1, false, false}, "rc", "follower"},
      {{"mfb", StageResponse::HighPass, 1, true, false}, "rc", "gain"},
      {{"mfb", StageResponse::BandPass, 1, true, false}, nullptr, nullptr},
      {{"xyz", StageResponse::LowPass, 2, false, false}, nullptr, nullptr},
  };
  for (const Row& row : rows) {
    const StageCircuit* circuit = ChooseCircuit(row.choice);
    SCOPED_TRACE(std::string(row.choice.Topology) + " " +
                 std::string(ResponseName(row.choice.Response)));
    // A null topology means nothing is chosen: here a Sallen-Key band-pass, equal components with
    // multiple feedback, a first-order band-pass and an unknown topology.
    if (row.topology == nullptr) {
      EXPECT_EQ(circuit, nullptr);
      continue;
    }
    ASSERT_NE(circuit, nullptr);
    // First-order choices under mfb are answered by "rc", so the topology can differ from the one
    // asked for.
    EXPECT_EQ(circuit->Topology(), row.topology);
    EXPECT_EQ(circuit->Form(), row.form);
    // The chosen circuit must realise the response and be the very object FindCircuit returns for
    // its topology, form, response and order.
    EXPECT_TRUE(circuit->Realises(row.choice.Response));
    EXPECT_EQ(FindCircuit(row.topology, row.form, row.choice.Response, row.choice.Order), circuit);
  }
}

TEST(StageCircuits, ProblemsAreTold) {
  // H = 8 at Q = 2, where 2Q² is also 8: a gain that reaches 2Q² is refused with NoResult and a
  // message naming 2Q².
  const StageCircuit& bandPass = *ChooseCircuit({"mfb", StageResponse::BandPass, 2, true, false});
  const CircuitDesign tooMuchGain =
      bandPass.Design(StageResponse::BandPass, {1e3, 2.0, 8.0}, {10e3, 24, 12});
  ASSERT_TRUE(tooMuchGain.Problem.has_value());
  EXPECT_TRUE(tooMuchGain.Problem->NoResult);
  EXPECT_NE(tooMuchGain.Problem->Message.find(u"2Q²"), std::u16string_view::npos);

  StageParts noC3;
  noC3.R1 = noC3.R2 = 10e3;
  noC3.C1 = noC3.C2 = 10e-9;
  const StageCircuit& highPass = *ChooseCircuit({"mfb", StageResponse::HighPass, 2, true, false});
  // The multiple-feedback high-pass needs C3; without it, the message lists all five parts R1, R2,
  // C1, C2 and C3.
  const CircuitAnalysis missing = highPass.Analyse(StageResponse::HighPass, noC3);
  ASSERT_TRUE(missing.Problem.has_value());
  EXPECT_FALSE(missing.Problem->NoResult);
  EXPECT_EQ(missing.Problem->Message, u"R1,R2,C1,C2,C3 に値をセットしてください");

  // A missing fo is refused, with NoResult false.
  const StageCircuit& follower = *ChooseCircuit({"sk", StageResponse::LowPass, 2, false, false});
  const CircuitDesign noFo =
      follower.Design(StageResponse::LowPass, {kNoValue, 0.7, 1}, {10e3, 24, 12});
  ASSERT_TRUE(noFo.Problem.has_value());
  EXPECT_EQ(noFo.Problem->Message, u"foに値を入力してください");
  EXPECT_FALSE(noFo.Problem->NoResult);
}

// The sensitivities from differences against closed forms: fo ∝ (product of the parts in ωo²)^−½
// and the gain's ratio for each multiple-feedback stage (with Rp = R1‖R2 in the band-pass's ωo²),
// and the Sallen-Key stage's own closed forms (engine/aids/sensitivity).
TEST(StageCircuits, SensitivitiesAgreeWithClosedForms) {
  // The three multiple-feedback stages, checked against closed forms taken from their ωo² and
  // gain.
  const StageCircuit& lowPass = *ChooseCircuit({"mfb", StageResponse::LowPass, 2, true, false});
  const StageCircuit& highPass = *ChooseCircuit({"mfb", StageResponse::HighPass, 2, true, false});
  const StageCircuit& bandPass = *ChooseCircuit({"mfb", StageResponse::BandPass, 2, true, false});
  StageParts lp;
  lp.R1 = 10e3, lp.R2 = 22e3, lp.R3 = 4.7e3, lp.C1 = 1e-9, lp.C2 = 47e-9;
  StageParts hp;
  hp.R1 = 5.6e3, hp.R2 = 56e3, hp.C1 = 10e-9, hp.C2 = 10e-9, hp.C3 = 4.7e-9;
  StageParts bp;
  bp.R1 = 10e3, bp.R2 = 1e3, bp.R3 = 100e3, bp.C1 = 10e-9, bp.C2 = 22e-9;
  // With Rp = R1·R2/(R1 + R2), ∂ln Rp/∂ln R1 = R2/(R1 + R2), which is 1k/11k ≈ 0.0909 here.
  const double r1Share = bp.R2 / (bp.R1 + bp.R2);  // ∂ln Rp / ∂ln R1
  struct Row {
    const StageCircuit* circuit;
    StageResponse response;
    StageParts parts;
    StageParts fo;  // expected, by part
    StageParts h;
  };
  StageParts lpFo, lpH, hpFo, hpH, bpFo, bpH;
  // Low-pass ωo² ∝ 1/(R2·R3·C1·C2), so each of those four takes −½ and R1 none; |H| = R2/R1 gives
  // −1 and +1.
  lpFo.R1 = 0, lpFo.R2 = lpFo.R3 = lpFo.C1 = lpFo.C2 = -0.5;
  lpH.R1 = -1, lpH.R2 = 1, lpH.R3 = lpH.C1 = lpH.C2 = 0;
  // High-pass ωo² ∝ 1/(R1·R2·C2·C3), without C1; |H| = C1/C3 gives +1 and −1.
  hpFo.C1 = 0, hpFo.R1 = hpFo.R2 = hpFo.C2 = hpFo.C3 = -0.5;
  hpH.C1 = 1, hpH.C3 = -1, hpH.R1 = hpH.R2 = hpH.C2 = 0;
  // Band-pass: Rp stands for R1 and R2 in ωo², and its −½ is split by each resistor's share.
  bpFo.R1 = -0.5 * r1Share, bpFo.R2 = -0.5 * (1 - r1Share), bpFo.R3 = bpFo.C1 = bpFo.C2 = -0.5;
  // |H| = R3·C1 / (R1·(C1 + C2))
  bpH.R1 = -1, bpH.R2 = 0, bpH.R3 = 1, bpH.C1 = bp.C2 / (bp.C1 + bp.C2);
  // ln|H| = ln C1 − ln(C1 + C2) gives C2/(C1 + C2) for C1 and its negative for C2, which is
  // 22n/32n = 0.6875 here.
  bpH.C2 = -bp.C2 / (bp.C1 + bp.C2);
  const Row rows[] = {{&lowPass, StageResponse::LowPass, lp, lpFo, lpH},
                      {&highPass, StageResponse::HighPass, hp, hpFo, hpH},
                      {&bandPass, StageResponse::BandPass, bp, bpFo, bpH}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.circuit->Title(row.response));
    // Sensitivities from differences, compared only on the parts the circuit lists.
    const CircuitSensitivities s = CalcCircuitSensitivities(*row.circuit, row.response, row.parts);
    ASSERT_TRUE(s.Valid);
    for (const CircuitPart& part : row.circuit->Parts(row.response)) {
      EXPECT_NEAR(s.Fo.*part.Value, row.fo.*part.Value, 1e-8) << part.Name;
      EXPECT_NEAR(s.H.*part.Value, row.h.*part.Value, 1e-8) << part.Name;
    }
  }

  // The Sallen-Key gain high-pass against CalcSensitivities' closed forms; the parts are
  // positional, as R1, R2, R3, R4, C1, C2.
  const StageCircuit& gain = *ChooseCircuit({"sk", StageResponse::HighPass, 2, true, false});
  const StageParts sk{10e3, 22e3, 10e3, 5.6e3, 10e-9, 4.7e-9};
  const StageSensitivities closed = CalcSensitivities(FilterKind::HighPass, StageForm::Gain, sk);
  const CircuitSensitivities s = CalcCircuitSensitivities(gain, StageResponse::HighPass, sk);
  ASSERT_TRUE(closed.Valid && s.Valid);
  // Five entries spanning Q, fo and H are compared.
  EXPECT_NEAR(s.Q.R1, closed.Q.R1, 1e-8);
  EXPECT_NEAR(s.Q.R4, closed.Q.R4, 1e-8);
  EXPECT_NEAR(s.Q.C2, closed.Q.C2, 1e-8);
  EXPECT_NEAR(s.Fo.R2, closed.Fo.R2, 1e-8);
  EXPECT_NEAR(s.H.R3, closed.H.R3, 1e-8);
}

}  // namespace
