#pragma once

#include <CLI/CLI.hpp>
#include <string>

// CLI11's own parser errors in the program's words, Japanese like every other message.

// The message for a parse error, ending with a line end (CLI11's failure-message hook).
std::string ParseErrorMessage(const CLI::App* app, const CLI::Error& error);
