#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/command_support.h"
#include "engine/response/response_spans.h"
#include "engine/response/stage_response.h"

// --from, --to and --points of a swept curve, read alike by every subcommand that writes one.

// The frequencies of the sweep, log-spaced over the span the options give, or over the default
// span where they leave it open, with the default point count for --points 0. Nothing (reported
// as an input error) for a bound that is no positive number or a span that runs backwards.
std::optional<std::vector<double>> ReadSweepFrequencies(const std::string& from,
                                                        const std::string& to, int points,
                                                        const FrequencySpan& defaultSpan,
                                                        const CommandStreams& io);

// Writes the sweep as CSV and gives the result's exit status. A sweep with values that are no
// numbers is not written: over the default span the stage has no result there; over a span the
// user chose, the span is refused as an input error.
int WriteSweepCsv(std::span<const ResponsePoint> sweep, bool spanChosen, const CommandStreams& io);
