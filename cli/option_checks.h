#pragma once

#include <CLI/CLI.hpp>

// The checks of option values that CLI11 runs, with the program's own Japanese messages.

// A check that the text is a whole number from lowest to highest.
CLI::Validator WholeNumberBetween(long long lowest, long long highest);

// A check that the text is one of the two filter kinds.
CLI::Validator FilterKindName();

// A check that the text is one of the three responses of a stage (lpf, hpf, bpf).
CLI::Validator StageResponseName();

// A check that the text names a topology (sk, mfb).
CLI::Validator TopologyKey();
