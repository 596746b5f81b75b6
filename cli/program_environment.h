#pragma once

#include <string>
#include <vector>

// Where corvane-cli meets the operating system: its arguments, its output streams and its version.
// One implementation per platform, chosen when the build is configured.

// The arguments as UTF-8 text, the program name first. On Windows the C runtime hands argv over
// in the ANSI code page, which has no room for "∞" or "Ω"; the wide command line has.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Makes standard output and error write every byte as given, so that a line ends in "\n" on
// every platform (on Windows text mode would add "\r"), and shows UTF-8 on a console.
void UseUtf8ByteStreams();

// "corvane-cli 1.2.0.0": on Linux the version compiled in; on Windows the version resource of
// the program's own file, as the window's title reads it (65535.65535.65535.65535 without one).
std::string VersionLine();
