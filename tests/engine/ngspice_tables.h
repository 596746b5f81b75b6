#pragma once

#include <charconv>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The tables that ngspice prints in batch mode: rows of an index and numbers under the title of
// their analysis; long tables repeat the title and the column heads on every page.
struct PrintedTables {
  std::vector<std::vector<double>> ac;    // frequency, dB, phase (rad)
  std::vector<std::vector<double>> tran;  // time, v(out)
};

inline std::optional<std::vector<double>> ParsePrintedRow(std::string_view line) {
  std::vector<double> values;
  std::size_t index = 0;
  const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), index);
  if (ec != std::errc() || ptr == line.data() || *ptr != '\t') return std::nullopt;
  line.remove_prefix(static_cast<std::size_t>(ptr - line.data()));
  while (true) {
    while (!line.empty() && (line.front() == '\t' || line.front() == ' ')) line.remove_prefix(1);
    if (line.empty()) break;
    double v = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), v);
    if (error != std::errc()) return std::nullopt;
    values.push_back(v);
    line.remove_prefix(static_cast<std::size_t>(end - line.data()));
  }
  return values;
}

inline PrintedTables ReadPrintedTables(const std::filesystem::path& output) {
  PrintedTables tables;
  std::ifstream in(output);
  std::string line;
  std::vector<std::vector<double>>* current = nullptr;
  while (std::getline(in, line)) {
    if (line.find("AC Analysis") != std::string::npos) current = &tables.ac;
    if (line.find("Transient Analysis") != std::string::npos) current = &tables.tran;
    if (current == nullptr) continue;
    if (std::optional<std::vector<double>> row = ParsePrintedRow(line)) current->push_back(*row);
  }
  return tables;
}
