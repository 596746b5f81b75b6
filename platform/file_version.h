#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// The file version that the build stores in a program's own file: on Linux a fixed record in an
// ELF section of its own, on Windows the VERSIONINFO resource. Plain C++, no Qt.

// The four parts of a file version, two to a word: major and minor in the most significant word,
// the third and fourth parts in the least significant word.
struct TFileVersion {
  std::uint32_t MS = 0;
  std::uint32_t LS = 0;
};

// The version stored in the program file at path; nullopt when the file cannot be read or holds
// no version.
std::optional<TFileVersion> ReadFileVersion(const std::filesystem::path& path);

// The running program's own file.
std::filesystem::path OwnProgramPath();

// The version stored in the running program's own file.
std::optional<TFileVersion> ReadOwnFileVersion();
