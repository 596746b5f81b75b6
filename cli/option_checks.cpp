/*
 * Builds the CLI11 validators for option values. Each lambda returns an empty string to accept the
 * text and a Japanese message to refuse it. The second Validator argument is the short form shown
 * in help, such as "[1-8]" or "{lpf,hpf}".
 */
#include "cli/option_checks.h"

#include <charconv>
#include <string>

#include "engine/circuits/stage_circuits.h"

CLI::Validator WholeNumberBetween(long long lowest, long long highest) {
  const std::string range = std::to_string(lowest) + " から " + std::to_string(highest);
  return CLI::Validator(
      [lowest, highest, range](std::string& text) -> std::string {
        long long value = 0;
        // from_chars must consume the whole text, so "12x", an empty text, a leading '+' or space
        // all fail, and so does a number too large for long long; for example
        // WholeNumberBetween(1, 8) refuses "9".
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || value < lowest ||
            value > highest) {
          return range + " までの整数を入力してください";
        }
        return {};
      },
      "[" + std::to_string(lowest) + "-" + std::to_string(highest) + "]");
}

CLI::Validator FilterKindName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        return text == "lpf" || text == "hpf" ? std::string() : "lpf か hpf を指定してください";
      },
      "{lpf,hpf}");
}

CLI::Validator StageResponseName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        return text == "lpf" || text == "hpf" || text == "bpf"
                   ? std::string()
                   : "lpf, hpf, bpf のいずれかを指定してください";
      },
      "{lpf,hpf,bpf}");
}

CLI::Validator TopologyKey() {
  std::string keys;
  std::string names;
  // Keys are joined with "," for the help brackets and with ", " for the error message, both in
  // the order Topologies() gives.
  for (const TopologyName& t : Topologies()) {
    keys += (keys.empty() ? "" : ",") + std::string(t.Key);
    names += (names.empty() ? "" : ", ") + std::string(t.Key);
  }
  return CLI::Validator(
      [names](std::string& text) -> std::string {
        return IsTopology(text) ? std::string() : names + " のいずれかを指定してください";
      },
      "{" + keys + "}");
}
