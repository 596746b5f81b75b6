/*
 * Builds the CSV text of the design-aid tables: each table writes its heading line, then one line
 * per row from fields joined by LineOf. Numbers go through Number, which writes an empty field for
 * a value that is not finite, so such a value leaves its column blank but keeps the line's column
 * count.
 */
#include "ui/response/aids_csv.h"

#include <cmath>
#include <initializer_list>

#include "engine/numeric/number_text.h"

namespace {

std::string Number(double value) { return std::isfinite(value) ? ShortestNumberText(value) : ""; }

template <class Fields>
std::string LineOf(const Fields& fields) {
  std::string line;
  bool first = true;
  for (const std::string& field : fields) {
    if (!first) line += ',';
    line += field;
    first = false;
  }
  // Fields are joined as they stand, without quoting, and every line, the last included, ends in a
  // line feed.
  return line + '\n';
}

// Two overloads let a braced list of fixed fields and a vector built column by column share
// LineOf.
std::string Line(std::initializer_list<std::string> fields) { return LineOf(fields); }
std::string Line(const std::vector<std::string>& fields) { return LineOf(fields); }

std::string SpreadLine(const char* name, double nominal, const SpreadFigures& f,
                       const ValueRange& worst) {
  return Line({name, Number(nominal), Number(f.Mean), Number(f.StdDev), Number(f.Min),
               Number(f.Max), Number(f.Low), Number(f.High), Number(worst.Min), Number(worst.Max)});
}

}  // namespace

std::string PartSetsCsv(const std::vector<PartSet>& sets) {
  std::string csv =
      "rank,r1_ohm,r2_ohm,r3_ohm,r4_ohm,c1_f,c2_f,fo_hz,q,h,fo_error,q_error,h_error,max_error\n";
  // Rank counts from 1 in the order the sets are given; the R3 and R4 columns are always written,
  // blank when not finite.
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const PartSet& s = sets[i];
    const StageParts& p = s.Parts;
    csv += Line({std::to_string(i + 1), Number(p.R1), Number(p.R2), Number(p.R3), Number(p.R4),
                 Number(p.C1), Number(p.C2), Number(s.Result.Fo), Number(s.Result.Q),
                 Number(s.Result.H), Number(s.FoError), Number(s.QError), Number(s.HError),
                 Number(s.Error)});
  }
  return csv;
}

std::string CircuitPartSetsCsv(const StageCircuit& circuit, StageResponse response,
                               const std::vector<CircuitPartSet>& sets) {
  std::string csv = "rank";
  for (const CircuitPart& part : circuit.Parts(response)) {
    std::string name(part.Name);
    // Only R and C are lowered, so a part named "R1" heads the column "r1_ohm" and "C2" heads
    // "c2_f".
    for (char& c : name) c = static_cast<char>(c == 'R' ? 'r' : c == 'C' ? 'c' : c);
    csv += "," + name + (part.Capacitor ? "_f" : "_ohm");
  }
  csv += ",fo_hz,q,h,fo_error,q_error,h_error,max_error\n";
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const CircuitPartSet& s = sets[i];
    std::vector<std::string> fields{std::to_string(i + 1)};
    // Walks the same circuit.Parts(response) order as the heading, so each value falls under its
    // own column; Value is a member pointer into the set's parts.
    for (const CircuitPart& part : circuit.Parts(response)) {
      fields.push_back(Number(s.Parts.*part.Value));
    }
    for (const double v :
         {s.Result.Fo, s.Result.Q, s.Result.H, s.FoError, s.QError, s.HError, s.Error}) {
      fields.push_back(Number(v));
    }
    csv += Line(fields);
  }
  return csv;
}

std::string SpreadCsv(const ToleranceSpread& spread, bool samples) {
  std::string csv = "figure,nominal,mean,stddev,min,max,p0_5,p99_5,worst_min,worst_max\n";
  csv += SpreadLine("fo_hz", spread.Nominal.Fo, spread.Fo, spread.Worst.Fo);
  csv += SpreadLine("q", spread.Nominal.Q, spread.Q, spread.Worst.Q);
  csv += SpreadLine("h", spread.Nominal.H, spread.H, spread.Worst.H);
  // With samples, the sample table follows after an empty line.
  if (!samples) return csv;
  csv += "\nsample,fo_hz,q,h\n";
  for (std::size_t i = 0; i < spread.Values.size(); ++i) {
    const TransferParameters& v = spread.Values[i];
    csv += Line({std::to_string(i + 1), Number(v.Fo), Number(v.Q), Number(v.H)});
  }
  return csv;
}

std::string SensitivityCsv(const StageSensitivities& s, const NeededGbw& gbw, bool gainResistors) {
  std::string csv = "part,s_fo,s_q,s_h\n";
  // Each row reads one part's member from the fo, Q and H sensitivity tables, giving that part's
  // three sensitivities on one line.
  const auto row = [&](const char* name, double PartSensitivities::*part) {
    csv += Line({name, Number(s.Fo.*part), Number(s.Q.*part), Number(s.H.*part)});
  };
  row("R1", &PartSensitivities::R1);
  row("R2", &PartSensitivities::R2);
  // Without gain resistors the R3 and R4 rows are left out rather than blanked.
  if (gainResistors) {
    row("R3", &PartSensitivities::R3);
    row("R4", &PartSensitivities::R4);
  }
  row("C1", &PartSensitivities::C1);
  row("C2", &PartSensitivities::C2);
  csv += "\nmax_deviation,needed_gbw_hz\n";
  csv += Line({"0.01", Number(gbw.Gbw1Percent)});
  csv += Line({"0.05", Number(gbw.Gbw5Percent)});
  return csv;
}
