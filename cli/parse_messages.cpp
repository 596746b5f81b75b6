#include "cli/parse_messages.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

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

// The number of single-character insertions, deletions and substitutions that turn a into b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The candidate nearest to the typed word, when it is near enough to be a slip of the keys: at
// most two edits, and fewer than half of the word's characters. Empty otherwise.
std::string Nearest(std::string_view typed, const std::vector<std::string>& candidates) {
  std::string best;
  std::size_t bestDistance = 3;
  for (const std::string& candidate : candidates) {
    const std::size_t distance = EditDistance(typed, candidate);
    if (distance < bestDistance && 2 * distance < typed.size()) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

// The command being given: the subcommand that was recognised, else the program itself.
const CLI::App* GivenCommand(const CLI::App* app) {
  const std::vector<const CLI::App*> parsed =
      app->get_subcommands([](const CLI::App* sub) { return sub->parsed(); });
  return parsed.empty() ? app : parsed.front();
}

// "--name" for every long option of the command, "-x" for every short one.
std::vector<std::string> OptionNames(const CLI::App* command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command->get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

std::vector<std::string> SubcommandNames() {
  std::vector<std::string> names;
  for (const Subcommand& subcommand : Subcommands()) names.emplace_back(subcommand.Name);
  return names;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The arguments that nothing took, in the order typed, and the option or subcommand the first
// of them was likely meant to be.
std::string UnexpectedArguments(const CLI::App* app) {
  const std::vector<std::string> words = app->remaining(true);
  const CLI::App* command = GivenCommand(app);
  if (command == app && !words.empty() && words.front().rfind('-', 0) != 0) {
    std::string text = "不明なサブコマンドです: " + words.front();
    const std::string guess = Nearest(words.front(), SubcommandNames());
    if (!guess.empty()) text += "\n" + guess + " のことですか?";
    return text;
  }
  std::string text = "解釈できない引数があります: " + Joined(words);
  for (const std::string& word : words) {
    if (word.rfind('-', 0) != 0) continue;
    const std::string guess = Nearest(Before(word, "="), OptionNames(command));
    if (!guess.empty()) text += "\n" + guess + " のことですか?";
    break;
  }
  return text;
}

// "--fc に値がありません" when an option took the name of another option as its value, as the
// parser does with `--fc --order 4`.
std::optional<std::string> OptionWithoutValue(const CLI::App* app) {
  const CLI::App* command = GivenCommand(app);
  const std::vector<std::string> names = OptionNames(command);
  for (const CLI::Option* option : command->get_options()) {
    for (const std::string& value : option->results()) {
      if (value.rfind('-', 0) != 0) continue;
      if (std::find(names.begin(), names.end(), Before(value, "=")) == names.end()) continue;
      return option->get_name() + " に値がありません (" + value + " の前に値を指定してください)";
    }
  }
  return std::nullopt;
}

std::string Translated(const CLI::App* app, const CLI::Error& error) {
  if (const auto missing = OptionWithoutValue(app)) return *missing;
  const std::string name = error.get_name();
  const std::string text = error.what();
  if (name == "RequiredError") {
    // A mistyped name both leaves its words over and misses what it was meant to give: the
    // words over say more.
    if (!app->remaining(true).empty()) return UnexpectedArguments(app);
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
  if (text.find(" not expected: ") != std::string::npos) return UnexpectedArguments(app);
  if (name == "ConversionError") return "値を読めません: " + After(text, "convert: ");
  // Our own checks already speak Japanese ("--top: ...").
  if (name == "ValidationError") return text;
  return "引数を解釈できません: " + text;
}

}  // namespace

std::string ParseErrorMessage(const CLI::App* app, const CLI::Error& error) {
  return "corvane-cli: " + Translated(app, error) + "\n使い方は --help で表示されます\n";
}

std::optional<std::string> ValueProblemMessage(const CLI::App* app) {
  const auto missing = OptionWithoutValue(app);
  if (!missing) return std::nullopt;
  return "corvane-cli: " + *missing + "\n使い方は --help で表示されます\n";
}
