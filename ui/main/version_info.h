#pragma once

#include <cstdint>
#include <string>

// The program's version as the window title shows it, read at run time from the version that the
// build stores in the program's own file (platform/file_version.h).

// Most significant word of the file version stored in the file at path; 0xFFFFFFFF when the file
// cannot be read or holds no version.
std::uint32_t ReadFileVersionMS(const std::string& path);

// "major.minor" with the minor number widened to at least two digits (1.2 gives "1.02").
std::u16string VersionTextFromWord(std::uint32_t versionMS);

// The version text of the running program's own file.
std::u16string GetVersionText();
