#include "cli/program_environment.h"

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void UseUtf8ByteStreams() {}  // POSIX streams write bytes as given

std::string VersionLine() { return std::string("corvane-cli ") + CORVANE_VERSION; }
