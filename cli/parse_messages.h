#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

// CLI11's own parser errors in the program's words, Japanese like every other message.

// The message for a parse error, ending with a line end (CLI11's failure-message hook).
std::string ParseErrorMessage(const CLI::App* app, const CLI::Error& error);

// The message for an option that took another option's name as its value (`--fc --equal`),
// which the parser accepts; nullopt when every option has a value of its own.
std::optional<std::string> ValueProblemMessage(const CLI::App* app);
