#include "cli/parse_messages.h"

#include <string_view>

#include "cli/subcommands.h"

namespace {

// The text after the first occurrence of `marker`, or empty.
std::string After(const std::string& text, std::string_view marker) {
  const auto at = text.find(marker);
  return at == std::string::npos ? std::string() : text.substr(at + marker.size());
}

// The text before the first occurrence of `marker`, or all of it.
std::string Before(const std::string& text, std::string_view marker) {
  return text.substr(0, text.find(marker));
}

std::string Translated(const CLI::Error& error) {
  const std::string name = error.get_name();
  const std::string text = error.what();
  if (name == "RequiredError") {
    if (text.rfind("A subcommand", 0) == 0) {
      std::string names;
      for (const Subcommand& subcommand : Subcommands()) {
        names += (names.empty() ? "" : ", ") + std::string(subcommand.Name);
      }
      return "サブコマンドを指定してください (" + names + ")";
    }
    return Before(text, " is required") + " を指定してください";
  }
  if (name == "ExcludesError") {
    return Before(text, " excludes ") + " と " + After(text, " excludes ") +
           " は一緒に指定できません";
  }
  if (name == "ArgumentMismatch") {
    const std::string option = text.find(':') != std::string::npos
                                   ? Before(text, ":")
                                   : Before(After(text, " arguments to "), ",");
    return option + " には値を一つ指定してください";
  }
  // A subcommand's ExtrasError carries the subcommand's name, not its class.
  if (text.find(" not expected: ") != std::string::npos) {
    return "解釈できない引数があります: " + After(text, "expected: ");
  }
  if (name == "ConversionError") return "値を読めません: " + After(text, "convert: ");
  // Our own checks already speak Japanese ("--top: ...").
  if (name == "ValidationError") return text;
  return "引数を解釈できません: " + text;
}

}  // namespace

std::string ParseErrorMessage(const CLI::App* /*app*/, const CLI::Error& error) {
  return "corvane-cli: " + Translated(error) + "\n使い方は --help で表示されます\n";
}
