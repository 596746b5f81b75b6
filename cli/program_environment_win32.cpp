/*
 * Windows side of the program environment. Arguments come from the wide command line and are
 * converted to UTF-8, and both output streams are switched to binary with a UTF-8 console code
 * page. The version line is the program file's version split into four 16-bit parts.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
// windows.h first: the other Windows headers build on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <optional>

#include "cli/program_environment.h"
#include "platform/file_version.h"

namespace {

std::string Utf8FromWide(const wchar_t* text) {
  // With length -1 the first call only asks for the size, which counts the terminating zero; a
  // size of 1 or less means an empty text or a failed conversion.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();  // the terminating zero
  return utf8;
}

std::string VersionPart(std::uint32_t word, int shift) {
  // For example, MS = 0x00010002 gives "1" at shift 16 and "2" at shift 0.
  return std::to_string((word >> shift) & 0xFFFFu);
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // If the wide command line cannot be split, the arguments are taken from argv as the C runtime
  // gave them.
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

void UseUtf8ByteStreams() {
  // Flushing first makes text already buffered come out before the streams change to binary mode.
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
}

std::string VersionLine() {
  const std::optional<TFileVersion> version = ReadOwnFileVersion();
  // Without a version resource all bits are set, which prints as 65535 in each of the four parts.
  const TFileVersion parts = version.value_or(TFileVersion{0xFFFFFFFFu, 0xFFFFFFFFu});
  return "corvane-cli " + VersionPart(parts.MS, 16) + "." + VersionPart(parts.MS, 0) + "." +
         VersionPart(parts.LS, 16) + "." + VersionPart(parts.LS, 0);
}
