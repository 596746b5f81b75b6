/*
 * Embeds a version record in its own ELF section of the program and reads it back from the running
 * executable by walking that file's section headers. The major and minor numbers share one 32-bit
 * word, high and low half, and patch and tweak the other. ReadFileVersionMS returns the first
 * word, or NoVersion when the file or record cannot be read, and VersionTextFromWord formats it:
 * major 1 and minor 5 give 0x00010005 and the text "1.05".
 */
#include "windows/version_info.h"

#include <elf.h>

#include <array>
#include <charconv>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "version_record.h"

// The record itself. "used" keeps it in the program even though nothing refers to it by name.
[[gnu::used,
  gnu::section(".corvane_version")]] constinit const TVersionRecord CorvaneVersionRecord = {
    VersionRecordSignature,
    (std::uint32_t{CORVANE_VERSION_MAJOR} << 16) | std::uint32_t{CORVANE_VERSION_MINOR},
    (std::uint32_t{CORVANE_VERSION_PATCH} << 16) | std::uint32_t{CORVANE_VERSION_TWEAK},
};

namespace {

// Formatted, this value reads "65535.65535".
constexpr std::uint32_t NoVersion = 0xFFFFFFFFu;

template <typename T>
std::optional<T> ReadAt(std::ifstream& file, std::uint64_t offset) {
  T value{};
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(reinterpret_cast<char*>(&value), sizeof value);
  // A failed read sets the stream's fail state, and later seeks and reads do nothing until it is
  // cleared; the same stream is read again for each section header.
  if (!file) {
    file.clear();
    return std::nullopt;
  }
  return value;
}

std::optional<std::vector<char>> ReadBytes(std::ifstream& file, std::uint64_t offset,
                                           std::uint64_t size) {
  // The cap, 1 << 24 bytes or 16 MiB, stops a damaged size field from asking for a huge
  // allocation.
  if (size > (std::uint64_t{1} << 24)) return std::nullopt;  // no real section table is this big
  std::vector<char> bytes(static_cast<std::size_t>(size));
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(bytes.data(), static_cast<std::streamsize>(size));
  if (!file) {
    file.clear();
    return std::nullopt;
  }
  return bytes;
}

// Looks the record up through the section headers, so a stray copy of the signature elsewhere
// in the file is never taken for it.
std::optional<TVersionRecord> FindRecord(std::ifstream& file) {
  const auto header = ReadAt<Elf64_Ehdr>(file, 0);
  // Only 64-bit little-endian ELF files are read, with header entries the size of Elf64_Shdr, so
  // each header can be read straight into the struct.
  if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
      header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_ident[EI_DATA] != ELFDATA2LSB ||
      header->e_shentsize != sizeof(Elf64_Shdr) || header->e_shstrndx >= header->e_shnum) {
    return std::nullopt;
  }
  const auto sectionAt = [&](std::uint64_t index) {
    return ReadAt<Elf64_Shdr>(file, header->e_shoff + index * sizeof(Elf64_Shdr));
  };
  const auto names = sectionAt(header->e_shstrndx);
  if (!names) return std::nullopt;
  const auto nameTable = ReadBytes(file, names->sh_offset, names->sh_size);
  if (!nameTable) return std::nullopt;

  const std::size_t wantedLength = std::strlen(VersionSectionName);
  for (std::uint64_t i = 0; i < header->e_shnum; ++i) {
    const auto section = sectionAt(i);
    if (!section) return std::nullopt;
    if (section->sh_type != SHT_PROGBITS || section->sh_name >= nameTable->size()) continue;
    const char* name = nameTable->data() + section->sh_name;
    const std::size_t room = nameTable->size() - section->sh_name;
    // Comparing wantedLength + 1 bytes includes the terminating zero, so a longer name starting
    // with the same text does not match.
    if (room <= wantedLength || std::memcmp(name, VersionSectionName, wantedLength + 1) != 0) {
      continue;
    }
    // The first section with the wanted name decides: a size too small or a wrong signature ends
    // the search.
    if (section->sh_size < sizeof(TVersionRecord)) return std::nullopt;
    const auto record = ReadAt<TVersionRecord>(file, section->sh_offset);
    if (!record || record->Signature != VersionRecordSignature) return std::nullopt;
    return record;
  }
  return std::nullopt;
}

std::u16string DecimalText(std::uint32_t value) {
  // 16 characters hold any 32-bit value, which has at most 10 digits.
  std::array<char, 16> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  std::u16string text;
  for (const char* p = digits.data(); p != end; ++p) text.push_back(static_cast<char16_t>(*p));
  return text;
}

}  // namespace

std::uint32_t ReadFileVersionMS(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return NoVersion;
  const auto record = FindRecord(file);
  return record ? record->FileVersionMS : NoVersion;
}

std::u16string VersionTextFromWord(std::uint32_t versionMS) {
  std::u16string minor = DecimalText(versionMS & 0xFFFFu);
  while (minor.size() < 2) minor.insert(minor.begin(), u'0');
  return DecimalText(versionMS >> 16) + u"." + minor;
}

// On Linux, /proc/self/exe names the executable of the running process.
std::u16string GetVersionText() { return VersionTextFromWord(ReadFileVersionMS("/proc/self/exe")); }
