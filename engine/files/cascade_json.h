#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/filter/cascade_design.h"
#include "engine/filter/cascade_settings.h"

// A cascade as JSON: the answer of `corvane-cli cascade --json`, and the design file, which is
// that object with a format name and a version in front.
//
// The object: "type" ("lpf"/"hpf"), "response", "order", "fc", "ripple_db" (null unless
// Chebyshev), "cutoff" ("3db", "edge" or "6db"), "h" (the overall target gain: the request, or
// the equal form's product), "request" (what designs it again: "h" as asked, "z", "topology" ("sk"
// or "mfb"; a file without it is Sallen-Key), "eseries_r", "eseries_c" (0: no rounding), "equal",
// "best", "gbw", "fs", "as_db"; null for what is not given), "figures" (the real parts with the
// request's op-amp, against the requested curve, and "needed_gbw" {"gbw_1_percent",
// "gbw_5_percent"}) and "stages", first stage first, each with "order", "form", "from_search",
// "target" {"fo", "q", "h"}, "parts" and "parts_unrounded"
// {"r1", "r2", "r3", "r4", "c1", "c2", and "c3" for a circuit that has one} and "result"
// {"fo", "q", "h"}; null for a value a stage
// does not have. Numbers are the shortest text that reads back to the same double.

inline constexpr std::string_view kCascadeFileFormat = "corvane-cascade";
inline constexpr int kCascadeFileVersion = 1;
// Larger files are refused before they are parsed.
inline constexpr std::size_t kMostCascadeFileBytes = std::size_t{64} << 10;

// The object on one line, without a line end. `design` is the settings' design without a
// problem.
std::string CascadeJsonText(const CascadeSettings& settings, const CascadeDesign& design);

// The design file: {"format":"corvane-cascade","version":1, …the object…} and a line end.
std::string CascadeDesignFileText(const CascadeSettings& settings, const CascadeDesign& design);

enum class CascadeFileProblem {
  TooLarge,      // over kMostCascadeFileBytes
  Malformed,     // not JSON, or not a JSON object
  DuplicateKey,  // an object names a key twice (Key names it)
  NotADesign,    // a "format" that names no cascade design
  WrongVersion,  // a version this program does not read
  InvalidValue,  // a key missing or of the wrong kind (Key names it)
  NoDesign,      // the request it holds designs no cascade (Design.Problem says why)
  StagesDiffer,  // the stages are not the sections of the request (Stage says where)
  PartsDiffer,   // a stage's parts do not give its result (Stage says which)
};

struct CascadeFileRead {
  std::optional<CascadeFileProblem> Problem;
  std::string Key;           // with DuplicateKey and InvalidValue
  int Stage = -1;            // with StagesDiffer and PartsDiffer: first stage 0
  CascadeSettings Settings;  // the request
  CascadeDesign Design;      // the request's design with the stored parts in its stages (its
                             // problem with NoDesign)
};

// Reads a design file's text (UTF-8), designs the request it holds once and puts the stored
// parts into its stages: a set taken from the part search comes back as it was saved. Refused:
// a file whose order differs from the one its stop band gives ("order"); stages that are not the
// request's sections in count, order, form and target fo and Q; parts whose analysis with the
// request's kind and the stage's form is not the stored result (each of fo, Q and H within 1e-9
// relative). An object without "format" and "version" is read as the answer of `corvane-cli
// cascade --json`, which is the file without them. One pass over the text, in time linear in
// its length.
CascadeFileRead ReadCascadeDesignFile(std::string_view text);

// Why a file is refused, in the words the window and corvane-cli show (UTF-8).
std::string CascadeFileProblemText(const CascadeFileRead& read);
