#pragma once

#include <cstdint>
#include <string>

// The program's file version, stored by the build in the program's own file (an ELF section
// named VersionSectionName holding a fixed version record) and read back from it at run time.

inline constexpr const char* VersionSectionName = ".corvane_version";

// Marks the record: the same signature a fixed file-version block carries.
inline constexpr std::uint32_t VersionRecordSignature = 0xFEEF04BDu;

// The record as stored: the major and minor numbers in the most significant word, the third and
// fourth parts in the least significant word.
struct TVersionRecord {
  std::uint32_t Signature;
  std::uint32_t FileVersionMS;
  std::uint32_t FileVersionLS;
};

// Most significant word of the file version recorded in the file at path; 0xFFFFFFFF when the
// file cannot be read or holds no record.
std::uint32_t ReadFileVersionMS(const std::string& path);

// "major.minor" with the minor number widened to at least two digits (1.2 gives "1.02").
std::u16string VersionTextFromWord(std::uint32_t versionMS);

// The version text of the running program's own file.
std::u16string GetVersionText();
