/*
 * Reads the sweep options into log-spaced frequencies and writes a finished sweep as CSV; bad
 * input becomes an input error on the caller's streams.
 */
#include "cli/sweep_options.h"

#include "cli/exit_codes.h"
#include "engine/response/response_csv.h"

std::optional<std::vector<double>> ReadSweepFrequencies(const std::string& from,
                                                        const std::string& to, int points,
                                                        const FrequencySpan& defaultSpan,
                                                        const CommandStreams& io) {
  double fromHz = defaultSpan.FromHz;
  double toHz = defaultSpan.ToHz;
  if (!from.empty()) {
    const auto value = ReadPositiveOption(from, "--from", io);
    if (!value) return std::nullopt;
    fromHz = *value;
  }
  if (!to.empty()) {
    const auto value = ReadPositiveOption(to, "--to", io);
    if (!value) return std::nullopt;
    toHz = *value;
  }
  // Equal bounds pass only for a single point: --from 1k --to 1k --points 1 gives one frequency.
  if (!(fromHz < toHz) && !(points == 1 && fromHz == toHz)) {
    InputError(io, "--from は --to より小さくしてください");
    return std::nullopt;
  }
  // A point count of zero or less takes the default.
  return LogSpacedFrequencies(fromHz, toHz, points > 0 ? points : kDefaultSweepPoints);
}

int WriteSweepCsv(std::span<const ResponsePoint> sweep, bool spanChosen, const CommandStreams& io) {
  if (!AllFinite(sweep)) {
    // A curve that cannot be written over the default span is reported as a problem, not as the
    // user's input error.
    if (!spanChosen) return ReportProblem(io, ProblemId::OutOfRange);
    return InputError(io, "--from/--to: この範囲では特性を数値で表せません");
  }
  io.Out << ResponseCsv(sweep);
  return kExitResult;
}
