/*
 * Reads the most significant word of a file's version and turns it into "major.minor" text: the
 * high 16 bits give the major number and the low 16 bits the minor.
 */
#include "ui/main/version_info.h"

#include <array>
#include <charconv>

#include "platform/file_version.h"

namespace {

constexpr std::uint32_t NoVersion = 0xFFFFFFFFu;

std::uint32_t MostSignificantWord(const std::optional<TFileVersion>& version) {
  return version ? version->MS : NoVersion;
}

std::u16string DecimalText(std::uint32_t value) {
  std::array<char, 16> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  std::u16string text;
  for (const char* p = digits.data(); p != end; ++p) text.push_back(static_cast<char16_t>(*p));
  return text;
}

}  // namespace

std::uint32_t ReadFileVersionMS(const std::string& path) {
  return MostSignificantWord(ReadFileVersion(path));
}

std::u16string VersionTextFromWord(std::uint32_t versionMS) {
  // Word 0x0001000A gives minor 10 and major 1, so "1.10"; 0x00010002 gives minor "2", padded to
  // "02", so "1.02".
  std::u16string minor = DecimalText(versionMS & 0xFFFFu);
  while (minor.size() < 2) minor.insert(minor.begin(), u'0');
  return DecimalText(versionMS >> 16) + u"." + minor;
}

std::u16string GetVersionText() {
  return VersionTextFromWord(MostSignificantWord(ReadOwnFileVersion()));
}
