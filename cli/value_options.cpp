/*
 * Converts between the command line's UTF-8 and the engine's UTF-16, and reads numbers and
 * E-series choices through the engine's parsers. Utf8ToUtf16 checks each sequence and writes
 * U+FFFD for every byte it cannot decode, so a bad byte never becomes part of a number.
 * Utf16ToUtf8 rejoins surrogate pairs and replaces lone surrogates.
 */
#include "cli/value_options.h"

#include <array>

#include "engine/calculator/command_rules.h"
#include "engine/numeric/eng_value.h"

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// The length of a UTF-8 sequence from its lead byte; 0 for a byte that cannot lead one.
int SequenceLength(unsigned char lead) {
  // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 upward only values past U+10FFFF, so
  // they give 0 like the continuation bytes.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

void AppendUtf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out.push_back(static_cast<char16_t>(code));
  } else {
    // For example, U+1F600 gives v = 0xF600, written as 0xD83D then 0xDE00.
    const char32_t v = code - 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = SequenceLength(lead);
    // A sequence cut off at the end costs one U+FFFD and one byte; the bytes after it are then
    // read on their own.
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    if (length == 1) {
      out.push_back(static_cast<char16_t>(lead));
      ++i;
      continue;
    }
    static constexpr std::array<unsigned char, 5> kLeadMask = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t code = lead & kLeadMask[static_cast<std::size_t>(length)];
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      code = (code << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are no characters.
    static constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
    if (!valid || code < kSmallest[static_cast<std::size_t>(length)] || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      out.push_back(kReplacement);
      // Only the lead byte is consumed, so E0 80 80, an overlong zero, becomes three U+FFFD.
      ++i;
      continue;
    }
    AppendUtf16(out, code);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      // A lone surrogate becomes U+FFFD, written as three bytes.
      code = kReplacement;
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

double ReadEngValue(std::string_view text) { return ParseEngValue(Utf8ToUtf16(text)); }

std::optional<std::int32_t> ReadESeriesChoice(std::string_view text) {
  // Only the list's own entries: a typo must not leave the parts unrounded.
  if (text == "inf" || text == "\u221E") return 0;
  const std::int32_t n = StrToIntOrZero(Utf8ToUtf16(text));
  if (text == "0") return 0;
  for (const std::int32_t entry : {3, 6, 12, 24, 48, 96, 192}) {
    // The text must equal the entry's own digits, so "024", "+24" or " 24" is refused even where
    // it parses to 24.
    if (n == entry && text == std::to_string(entry)) return n;
  }
  return std::nullopt;
}
