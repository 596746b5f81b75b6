/*
 * Turns the engine's numbers into the command line's text: values with units, the number
 * right-aligned in seven columns, and tables of parts and of fo, Q and H. DisplayWidth decodes
 * UTF-8 and counts East Asian wide characters as two columns, so PadRight can line up the Japanese
 * headings with the ASCII rows. Each table pads its cells with PadRight to fixed widths (6 for the
 * name, 13 for each value) and ends every row through TrimmedLine, so no line carries trailing
 * blanks.
 */
#include "cli/stage_text.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "engine/numeric/figure_text.h"

namespace {

// The relative error in per cent with its sign, three decimals.
std::string ErrorText(double result, double request) {
  // A missing or infinite value, or a zero request that would be a division by zero, gives "-".
  // For example, result 1010 and request 1000 give (1.01 - 1) * 100 = 1, written "+1.000 %".
  if (!std::isfinite(result) || !std::isfinite(request) || request == 0) return "-";
  return FixedText((result / request - 1) * 100, "%+.3f %%");
}

// Whether a code point takes two columns in a terminal: the East Asian wide and full-width
// characters (kana, kanji, full-width forms, Hangul).
bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
}

// A number right-aligned in the seven columns the window's fields give it, then its prefix; the
// power-of-ten form ("1.000e15") and the infinities as they are.
std::string AlignedNumber(std::string text) {
  // An e or f marks the power-of-ten form or an infinity, which stay unpadded.
  if (text.find_first_of("ef") != std::string::npos) return text;
  // Counts the leading sign, digits and full stop, which is the number before its prefix and unit;
  // "4.700k" has five, so two blanks give "  4.700k".
  std::size_t digits = 0;
  while (digits < text.size() && (text[digits] == '-' || text[digits] == '.' ||
                                  (text[digits] >= '0' && text[digits] <= '9'))) {
    ++digits;
  }
  if (digits < 7) text.insert(0, 7 - digits, ' ');
  return text;
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The length comes from the lead byte alone; a sequence cut off at the end reads only the
    // bytes that are there.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The lead byte's own bits, then six bits from each continuation byte.
    char32_t c = length == 1 ? char32_t{lead} : char32_t{lead} & (char32_t{0x3F} >> (length - 1));
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      c = (c << 6) | (char32_t{static_cast<unsigned char>(text[i + k])} & char32_t{0x3F});
    }
    // For example, "部品" is two three-byte sequences in the kanji range, so it takes four columns,
    // and PadRight("部品", 6) adds two blanks.
    width += IsWide(c) ? 2u : 1u;
    i += length;
  }
  return width;
}

std::string PadRight(std::string text, std::size_t width) {
  const std::size_t shown = DisplayWidth(text);
  if (shown < width) text.append(width - shown, ' ');
  return text;
}

std::string TrimmedLine(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + '\n';
}

std::string ValueText(double value, std::string_view unit) {
  if (std::isnan(value)) return "-";
  return AlignedNumber(EngText(value, 3)) + std::string(unit);
}

std::string PlainText(double value, std::string_view unit) {
  if (std::isnan(value)) return "-";
  return AlignedNumber(DecimalText(value, 3)) + std::string(unit);
}

std::string FixedText(double value, const char* format) {
  if (!std::isfinite(value)) return "-";
  std::array<char, 48> buffer{};
  // The format must take exactly one double; a longer text is cut to 47 characters.
  std::snprintf(buffer.data(), buffer.size(), format, value);
  std::string text = buffer.data();
  // A number that shows only zeros has no sign ("0.0000", not "-0.0000" or "+0.0000").
  const std::size_t sign = text.find_first_of("+-");
  // Only the digits 1 to 9 count, so "-0.000" from -0.0001 and "+0.000 %" both lose their sign.
  if (sign != std::string::npos && text.find_first_of("123456789") == std::string::npos) {
    text.erase(sign, 1);
  }
  return text;
}

std::string StageTitle(FilterKind kind, StageForm form) {
  // Every kind other than LowPass is titled HPF.
  std::string title = kind == FilterKind::LowPass ? "LPF" : "HPF";
  switch (form) {
    case StageForm::Follower:
      title += " (ボルテージフォロワ)";
      break;
    case StageForm::Gain:
      title += " (ゲイン R3/R4)";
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
  static constexpr std::array<Row, 7> kRows = {{{"R1", &StageParts::R1, "\u03A9"},
                                                {"R2", &StageParts::R2, "\u03A9"},
                                                {"R3", &StageParts::R3, "\u03A9"},
                                                {"R4", &StageParts::R4, "\u03A9"},
                                                {"C1", &StageParts::C1, "F"},
                                                {"C2", &StageParts::C2, "F"},
                                                {"C3", &StageParts::C3, "F"}}};
  // The heading pads to the same 6 and 19 (6 + 13) columns as the rows, so "値" and "計算値" sit over
  // their columns even though each kanji takes two.
  std::string text = PadRight("部品", 6) + "値";
  if (unrounded != nullptr) text = PadRight(text, 19) + "計算値";
  text += '\n';
  for (const Row& row : kRows) {
    // R3, R4 and C3 are left out when the rounded set has none. R1, R2, C1 and C2 always show, as
    // "-" when they are missing.
    if (std::isnan(p.*row.part) && (row.part == &StageParts::R3 || row.part == &StageParts::R4 ||
                                    row.part == &StageParts::C3)) {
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
    bool prefixed;
  };
  // fo is written with a prefix and Hz; Q and H are plain numbers with no unit.
  const std::array<Row, 3> rows = {{{"fo", &TransferParameters::Fo, true},
                                    {"Q", &TransferParameters::Q, false},
                                    {"H", &TransferParameters::H, false}}};
  const auto valueText = [](const Row& row, double value) {
    return row.prefixed ? ValueText(value, "Hz") : PlainText(value, "");
  };
  std::string text = PadRight("", 6);
  if (request != nullptr) text += PadRight("指定値", 13);
  text += PadRight("結果", 13);
  if (request != nullptr) text += "誤差";
  while (text.back() == ' ') text.pop_back();
  text += '\n';
  for (const Row& row : rows) {
    if (!withH && row.value == &TransferParameters::H) continue;
    std::string line = PadRight(row.name, 6);
    if (request != nullptr) line += PadRight(valueText(row, request->*row.value), 13);
    line += PadRight(valueText(row, result.*row.value), 13);
    if (request != nullptr) line += ErrorText(result.*row.value, request->*row.value);
    text += TrimmedLine(line);
  }
  return text;
}

std::string ToleranceLine(double rTolerance, double cTolerance, std::int32_t samples,
                          std::uint64_t seed) {
  // Tolerances come as fractions: 0.05 becomes 5, which "%g" writes as "5%".
  return "許容差 R " + FixedText(rTolerance * 100, "%g%%") + "、C " +
         FixedText(cTolerance * 100, "%g%%") + "、試行 " + std::to_string(samples) +
         " 回、乱数の種 " + std::to_string(seed);
}
