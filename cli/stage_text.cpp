#include "cli/stage_text.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "cli/value_options.h"
#include "engine/numeric/eng_value.h"

namespace {

// The relative error in per cent with its sign, three decimals.
std::string ErrorText(double result, double request) {
  if (!std::isfinite(result) || !std::isfinite(request) || request == 0) return "-";
  std::array<char, 32> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%+.3f %%", (result / request - 1) * 100);
  return buffer.data();
}

}  // namespace

std::string PadRight(std::string text, std::size_t width) {
  // Width in characters, not bytes: count the UTF-8 lead bytes.
  std::size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  if (characters < width) text.append(width - characters, ' ');
  return text;
}

std::string TrimmedLine(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + '\n';
}

std::string ValueText(double value, std::string_view unit) {
  if (std::isnan(value)) return "-";
  // Beyond the prefixes (from 1000 T, below 1 p) the padded text would write every digit of the
  // number; the power-of-ten form keeps it to a few characters.
  const double size = std::fabs(value);
  const bool beyondPrefixes = size >= 1e15 || (size > 0 && size < 1e-12);
  return Utf16ToUtf8(beyondPrefixes ? EngValueText(value, 3) : FormatEngValue(value, 8, 3)) +
         std::string(unit);
}

std::string FixedText(double value, const char* format) {
  if (!std::isfinite(value)) return "-";
  std::array<char, 48> buffer{};
  std::snprintf(buffer.data(), buffer.size(), format, value);
  return buffer.data();
}

std::string StageTitle(FilterKind kind, StageForm form) {
  std::string title = kind == FilterKind::LowPass ? "LPF" : "HPF";
  switch (form) {
    case StageForm::Follower:
      title += " (follower)";
      break;
    case StageForm::Gain:
      title += " (gain, R3/R4)";
      break;
    case StageForm::EqualComponents:
      title += " (R1=R2, C1=C2)";
      break;
  }
  return title;
}

std::string PartsTable(const StageParts& p, const StageParts* unrounded) {
  struct Row {
    const char* name;
    double StageParts::*part;
    const char* unit;
  };
  static constexpr std::array<Row, 6> kRows = {{{"R1", &StageParts::R1, "\u03A9"},
                                                {"R2", &StageParts::R2, "\u03A9"},
                                                {"R3", &StageParts::R3, "\u03A9"},
                                                {"R4", &StageParts::R4, "\u03A9"},
                                                {"C1", &StageParts::C1, "F"},
                                                {"C2", &StageParts::C2, "F"}}};
  std::string text = PadRight("part", 6) + "value";
  if (unrounded != nullptr) text = PadRight(text, 19) + "unrounded";
  text += '\n';
  for (const Row& row : kRows) {
    if (std::isnan(p.*row.part) && (row.part == &StageParts::R3 || row.part == &StageParts::R4)) {
      continue;
    }
    std::string line = PadRight(row.name, 6) + PadRight(ValueText(p.*row.part, row.unit), 13);
    if (unrounded != nullptr) line += ValueText(unrounded->*row.part, row.unit);
    text += TrimmedLine(line);
  }
  return text;
}

std::string TransferTable(const TransferParameters* request, const TransferParameters& result,
                          bool withH) {
  struct Row {
    const char* name;
    double TransferParameters::*value;
    const char* unit;
  };
  const std::array<Row, 3> rows = {{{"fo", &TransferParameters::Fo, "Hz"},
                                    {"Q", &TransferParameters::Q, ""},
                                    {"H", &TransferParameters::H, ""}}};
  std::string text = PadRight("", 6);
  if (request != nullptr) text += PadRight("request", 13);
  text += PadRight("result", 13);
  if (request != nullptr) text += "error";
  while (text.back() == ' ') text.pop_back();
  text += '\n';
  for (const Row& row : rows) {
    if (!withH && row.value == &TransferParameters::H) continue;
    std::string line = PadRight(row.name, 6);
    if (request != nullptr) line += PadRight(ValueText(request->*row.value, row.unit), 13);
    line += PadRight(ValueText(result.*row.value, row.unit), 13);
    if (request != nullptr) line += ErrorText(result.*row.value, request->*row.value);
    text += TrimmedLine(line);
  }
  return text;
}
