#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "platform/file_version.h"
#include "version_record.h"

// The ELF side: the build stores a fixed record in a section of its own, which is looked up
// through the section headers when the version is read back.

namespace {

constexpr const char* kVersionSectionName = ".corvane_version";

// Marks the record: the same signature a fixed file-version block carries.
constexpr std::uint32_t kVersionRecordSignature = 0xFEEF04BDu;

struct TVersionRecord {
  std::uint32_t Signature;
  std::uint32_t FileVersionMS;
  std::uint32_t FileVersionLS;
};

}  // namespace

// The record itself. "used" keeps it in the program even though nothing refers to it by name; it
// comes into every program that reads a version, since it sits in the object file of the reader.
[[gnu::used,
  gnu::section(".corvane_version")]] constinit const TVersionRecord CorvaneVersionRecord = {
    kVersionRecordSignature,
    (std::uint32_t{CORVANE_VERSION_MAJOR} << 16) | std::uint32_t{CORVANE_VERSION_MINOR},
    (std::uint32_t{CORVANE_VERSION_PATCH} << 16) | std::uint32_t{CORVANE_VERSION_TWEAK},
};

namespace {

template <typename T>
std::optional<T> ReadAt(std::ifstream& file, std::uint64_t offset) {
  T value{};
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(reinterpret_cast<char*>(&value), sizeof value);
  if (!file) {
    file.clear();
    return std::nullopt;
  }
  return value;
}

std::optional<std::vector<char>> ReadBytes(std::ifstream& file, std::uint64_t offset,
                                           std::uint64_t size) {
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

  const std::size_t wantedLength = std::strlen(kVersionSectionName);
  for (std::uint64_t i = 0; i < header->e_shnum; ++i) {
    const auto section = sectionAt(i);
    if (!section) return std::nullopt;
    if (section->sh_type != SHT_PROGBITS || section->sh_name >= nameTable->size()) continue;
    const char* name = nameTable->data() + section->sh_name;
    const std::size_t room = nameTable->size() - section->sh_name;
    if (room <= wantedLength || std::memcmp(name, kVersionSectionName, wantedLength + 1) != 0) {
      continue;
    }
    if (section->sh_size < sizeof(TVersionRecord)) return std::nullopt;
    const auto record = ReadAt<TVersionRecord>(file, section->sh_offset);
    if (!record || record->Signature != kVersionRecordSignature) return std::nullopt;
    return record;
  }
  return std::nullopt;
}

}  // namespace

std::optional<TFileVersion> ReadFileVersion(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const auto record = FindRecord(file);
  if (!record) return std::nullopt;
  return TFileVersion{record->FileVersionMS, record->FileVersionLS};
}

std::filesystem::path OwnProgramPath() { return "/proc/self/exe"; }

std::optional<TFileVersion> ReadOwnFileVersion() { return ReadFileVersion(OwnProgramPath()); }
