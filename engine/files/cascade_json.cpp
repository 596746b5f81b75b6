/*
 * Turns a cascade request and its design into JSON, and reads a design file back into settings and
 * a design. Writing builds one object in CascadeJson (request, figures, stages); the command-line
 * answer and the file share it, and the file only puts format and version in front. Reading runs
 * in steps, and each step stops at the first problem: a size check, a parse that notes duplicate
 * keys, format and version, ReadSettings, ReadStages, a fresh design from the settings, and then
 * RestoreStages. RestoreStages checks the stored stages against that design before it copies their
 * parts in. Each reading step uses its own FileFields to keep the first key that is missing or of
 * the wrong kind.
 */
#include "engine/files/cascade_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "engine/circuits/stage_circuits.h"
#include "engine/files/json_text.h"
#include "engine/filter/cascade_figures.h"
#include "engine/filter/cascade_gbw.h"
#include "engine/filter/cascade_problem_text.h"
#include "engine/filter/cascade_transfer.h"

namespace {

// Holds only the inputs needed to design again. Non-finite values become null through JsonNumber;
// ReadSettings takes null back as NaN for gbw, fs and as_db.
Json RequestJson(const CascadeSettings& s) {
  const CascadeRequest& r = s.Design;
  Json json = Json::object();
  json["h"] = JsonNumber(r.H);
  json["z"] = JsonNumber(r.ReferenceZ);
  json["topology"] = r.Topology;
  json["eseries_r"] = r.ESeriesR;
  json["eseries_c"] = r.ESeriesC;
  json["equal"] = r.EqualComponents;
  json["best"] = r.BestPartSet;
  json["gbw"] = JsonNumber(s.GbwHz);
  json["fs"] = JsonNumber(s.FsHz);
  json["as_db"] = JsonNumber(s.AttenuationDb);
  return json;
}

Json FiguresJson(const CascadeSettings& s, const CascadeDesign& design) {
  const FilterKind kind = s.Design.Kind;
  // The figures need both transfers. If either is missing, the figures stay default-constructed
  // and are written as they are.
  const auto real = CascadeTransferFromParts(kind, design.Stages, CascadeOpAmp(s));
  const auto requested = CascadeTransferFromTargets(kind, design.Stages);
  CascadeFigures f;
  if (real && requested) {
    f = CalcCascadeFigures(*real, *requested, s.Design.FcHz, design.LowPass, s.FsHz);
  }
  // The needed GBW is worked out from the stage targets alone, whether or not the transfers above
  // exist.
  const CascadeNeededGbw gbw = CalcCascadeNeededGbw(kind, design.Stages, s.Design.FcHz);
  Json json = Json::object();
  json["stable"] = f.Stable;
  json["reference_db"] = JsonNumber(f.ReferenceDb);
  json["passband_max_db"] = JsonNumber(f.PassBandMaxDb);
  json["cutoff_hz"] = JsonNumber(f.CutoffHz);
  json["ripple_db"] = JsonNumber(f.RippleDb);
  json["attenuation_at_fs_db"] = JsonNumber(f.AttenuationAtFsDb);
  json["largest_deviation_db"] = JsonNumber(f.LargestDeviationDb);
  json["overshoot_percent"] = JsonNumber(f.OvershootPercent);
  json["settling_time_s"] = JsonNumber(f.SettlingTimeS);
  json["group_delay_dc_s"] = JsonNumber(f.GroupDelayAtDcS);
  json["group_delay_peak_s"] = JsonNumber(f.GroupDelayPeakS);
  json["group_delay_peak_hz"] = JsonNumber(f.GroupDelayPeakHz);
  Json needed = Json::object();
  needed["gbw_1_percent"] = JsonNumber(gbw.Gbw1Percent);
  needed["gbw_5_percent"] = JsonNumber(gbw.Gbw5Percent);
  json["needed_gbw"] = needed;
  return json;
}

// The parts under their names; C3 only for a circuit that has one.
Json StagePartsJson(const StageCircuit& circuit, FilterKind kind, const StageParts& parts) {
  Json json = PartsJson(parts);
  // PartsJson writes only the six common parts. c3 is added only when the circuit lists a part
  // bound to the member StageParts::C3 for this response.
  for (const CircuitPart& part : circuit.Parts(ResponseOf(kind))) {
    if (part.Value == &StageParts::C3) json["c3"] = JsonNumber(parts.C3);
  }
  return json;
}

Json StageJson(const CascadeStage& stage, FilterKind kind) {
  // The form written here is the one SameSection compares on reading, so both sides must resolve
  // the stage through CircuitOf.
  const StageCircuit& circuit = CircuitOf(stage, kind);
  Json json = Json::object();
  json["order"] = stage.Order;
  json["form"] = circuit.Form();
  json["from_search"] = stage.FromSearch;
  json["target"] = TransferJson(stage.Target);
  json["parts"] = StagePartsJson(circuit, kind, stage.Parts);
  // Written for reference; ReadStages never reads the unrounded parts back.
  json["parts_unrounded"] = StagePartsJson(circuit, kind, stage.Unrounded);
  json["result"] = TransferJson(stage.Result);
  return json;
}

Json CascadeJson(const CascadeSettings& s, const CascadeDesign& design) {
  const CascadeRequest& r = s.Design;
  const bool chebyshev = r.Prototype.Response == CascadeResponse::Chebyshev;
  Json json = Json::object();
  json["type"] = KindName(r.Kind);
  json["response"] = CascadeResponseName(r.Prototype.Response);
  json["order"] = r.Prototype.Order;
  json["fc"] = JsonNumber(r.FcHz);
  // ReadSettings reads ripple_db only for Chebyshev, so other responses store null here.
  json["ripple_db"] = chebyshev ? JsonNumber(r.Prototype.RippleDb) : Json(nullptr);
  json["cutoff"] = CutoffConventionName(design.LowPass.Convention);
  // The design's gain. It can differ from the request's "h" written under "request", for example
  // in the equal form.
  json["h"] = JsonNumber(design.Gain);
  json["request"] = RequestJson(s);
  json["figures"] = FiguresJson(s, design);
  Json stages = Json::array();
  for (const CascadeStage& stage : design.Stages) stages.push_back(StageJson(stage, r.Kind));
  json["stages"] = stages;
  return json;
}

// Reading goes through nlohmann's own object, a sorted map, so that a file of many keys is not
// read in quadratic time as the writer's insertion-ordered one would be.
using FileJson = nlohmann::json;

// Reading: each field of the file, remembering the first key that is missing or of the wrong
// kind.
class FileFields {
 public:
  const std::string& BadKey() const { return bad_; }
  bool Ok() const { return bad_.empty(); }

  // Only the first failure is kept, so later missing keys do not replace the key reported to the
  // user.
  void Fail(const char* key) {
    if (bad_.empty()) bad_ = key;
  }

  // A missing or non-string value fails and yields an empty string, which callers compare against
  // known names and so reject.
  std::string Text(const FileJson& object, const char* key) {
    const FileJson* v = Find(object, key);
    if (v == nullptr || !v->is_string()) {
      Fail(key);
      return {};
    }
    return v->get<std::string>();
  }

  // Any number; NaN for null where `nullable`.
  double Number(const FileJson& object, const char* key, bool nullable = false) {
    // Find has already failed a missing key. A present null passes only when nullable; otherwise
    // null and non-numbers both fail and return the same kNoValue.
    const FileJson* v = Find(object, key);
    if (v != nullptr && v->is_null() && nullable) return kNoValue;
    if (v == nullptr || !v->is_number()) {
      Fail(key);
      return kNoValue;
    }
    return v->get<double>();
  }

  // A whole number brought into [lowest, highest], so that a value beyond them stays as far out
  // of the engine's range as it was.
  std::int32_t Whole(const FileJson& object, const char* key, std::int32_t lowest,
                     std::int32_t highest) {
    // A float such as 2.0 is not an integer here, so it fails and yields lowest.
    const FileJson* v = Find(object, key);
    if (v == nullptr || !v->is_number_integer()) {
      Fail(key);
      return lowest;
    }
    // nlohmann stores non-negative integers as unsigned, so they are compared as uint64 and never
    // wrap. Example: with [0, 3], 99 becomes 3 and -5 becomes 0.
    if (v->is_number_unsigned()) {
      const auto value = v->get<std::uint64_t>();
      return value > static_cast<std::uint64_t>(highest) ? highest
                                                         : static_cast<std::int32_t>(value);
    }
    const auto value = v->get<std::int64_t>();
    if (value < lowest) return lowest;
    if (value > highest) return highest;
    return static_cast<std::int32_t>(value);
  }

  bool Flag(const FileJson& object, const char* key) {
    const FileJson* v = Find(object, key);
    // Only a JSON boolean counts; 0 and 1 fail.
    if (v == nullptr || !v->is_boolean()) {
      Fail(key);
      return false;
    }
    return v->get<bool>();
  }

  const FileJson& Object(const FileJson& object, const char* key) {
    const FileJson* v = Find(object, key);
    // A missing or non-object value returns the empty member object. Each later lookup into it
    // fails on its own key, but the key recorded stays this one.
    if (v == nullptr || !v->is_object()) {
      Fail(key);
      return empty_;
    }
    return *v;
  }

 private:
  // Every accessor comes through here, so a missing key is recorded even for a nullable number.
  const FileJson* Find(const FileJson& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) {
      Fail(key);
      return nullptr;
    }
    return &*it;
  }

  // Object returns a reference to this, so it must live in the FileFields rather than be a
  // temporary.
  const FileJson empty_ = FileJson::object();
  std::string bad_;
};

// The request of a parsed design file; the first bad key in `read.Key`.
void ReadSettings(const FileJson& json, CascadeFileRead& read) {
  FileFields fields;
  CascadeSettings& s = read.Settings;
  CascadeRequest& r = s.Design;
  // An unknown type leaves r.Kind at its default and records "type".
  const std::string type = fields.Text(json, "type");
  if (type == "lpf" || type == "hpf") {
    r.Kind = type == "lpf" ? FilterKind::LowPass : FilterKind::HighPass;
  } else {
    fields.Fail("type");
  }
  // An unknown response name keeps the default response and records "response".
  const auto response = CascadeResponseFromName(fields.Text(json, "response"));
  if (response) {
    r.Prototype.Response = *response;
  } else {
    fields.Fail("response");
  }
  // One past each end stays out of range for the engine's check.
  r.Prototype.Order = fields.Whole(json, "order", kMinCascadeOrder - 1, kMaxCascadeOrder + 1);
  r.FcHz = fields.Number(json, "fc");
  const bool chebyshev = r.Prototype.Response == CascadeResponse::Chebyshev;
  // Ripple is read only for Chebyshev; other responses keep the default ripple.
  if (chebyshev) r.Prototype.RippleDb = fields.Number(json, "ripple_db");
  const std::string cutoff = fields.Text(json, "cutoff");
  // Chebyshev accepts either of its two names. Any other response must name exactly the convention
  // ConventionOf gives it with a default-constructed ChebyshevCutoff.
  if (chebyshev && (cutoff == "edge" || cutoff == "3db")) {
    r.Prototype.Cutoff = cutoff == "edge" ? ChebyshevCutoff::RippleEdge : ChebyshevCutoff::ThreeDb;
  } else if (chebyshev || cutoff != CutoffConventionName(
                                        ConventionOf(r.Prototype.Response, ChebyshevCutoff{}))) {
    // Every other response has one convention.
    fields.Fail("cutoff");
  }
  // When "request" is missing, every key below fails too, but "request" stays the key reported
  // unless an earlier key already failed.
  const FileJson& request = fields.Object(json, "request");
  r.H = fields.Number(request, "h");
  r.ReferenceZ = fields.Number(request, "z");
  // Files written before there was a choice of topology are Sallen-Key.
  if (request.contains("topology")) {
    r.Topology = fields.Text(request, "topology");
    if (!IsTopology(r.Topology)) fields.Fail("topology");
  }
  // Beyond int32 a series number is no series either.
  constexpr std::int32_t kNoSeries = -1;
  // Example: -7 reads as -1 and 10^12 as INT_MAX. Whether either is a series is left to the
  // design.
  r.ESeriesR = fields.Whole(request, "eseries_r", kNoSeries, std::numeric_limits<int>::max());
  r.ESeriesC = fields.Whole(request, "eseries_c", kNoSeries, std::numeric_limits<int>::max());
  r.EqualComponents = fields.Flag(request, "equal");
  r.BestPartSet = fields.Flag(request, "best");
  // Null stays NaN. A present value must be positive and finite, so 0 and negatives fail.
  s.GbwHz = fields.Number(request, "gbw", true);
  if (!std::isnan(s.GbwHz) && !(s.GbwHz > 0 && std::isfinite(s.GbwHz))) fields.Fail("gbw");
  s.FsHz = fields.Number(request, "fs", true);
  s.AttenuationDb = fields.Number(request, "as_db", true);
  // fs and as_db go together: both null or both numbers. If only one is given, the null one is
  // recorded.
  if (std::isnan(s.FsHz) != std::isnan(s.AttenuationDb)) {
    fields.Fail(std::isnan(s.FsHz) ? "fs" : "as_db");
  }
  // read.Problem is set only here, so a read that passes leaves it empty for the caller's check.
  if (!fields.Ok()) {
    read.Problem = CascadeFileProblem::InvalidValue;
    read.Key = fields.BadKey();
  }
}

// A stage as the file stores it.
struct StoredStage {
  int Order = 0;
  std::string Form;
  bool FromSearch = false;
  TransferParameters Target;
  // Holds C3 only when the file has "c3"; otherwise C3 keeps the StageParts default.
  StageParts Parts;
  TransferParameters Result;
};

TransferParameters StoredTransfer(FileFields& fields, const FileJson& stage, const char* key) {
  // All three values may be null, since TransferJson writes null for a value the stage does not
  // have.
  const FileJson& json = fields.Object(stage, key);
  return {fields.Number(json, "fo", true), fields.Number(json, "q", true),
          fields.Number(json, "h", true)};
}

// The stored stages; nothing (the first bad key in `read.Key`) when one is not of that shape.
std::optional<std::vector<StoredStage>> ReadStages(const FileJson& json, CascadeFileRead& read) {
  FileFields fields;
  const auto at = json.find("stages");
  // `at` is dereferenced only when fields.Ok(). A fresh FileFields is still Ok here only if
  // "stages" exists and is an array.
  if (at == json.end() || !at->is_array()) fields.Fail("stages");
  std::vector<StoredStage> stages;
  if (fields.Ok()) {
    for (const FileJson& item : *at) {
      // A non-object item ends the loop. The stages read so far are dropped, because a failure
      // returns nothing.
      if (!item.is_object()) {
        fields.Fail("stages");
        break;
      }
      StoredStage stage;
      // Orders outside 0..3 are brought to the nearer end; SameSection later compares the order
      // with the design's.
      stage.Order = fields.Whole(item, "order", 0, 3);
      stage.Form = fields.Text(item, "form");
      stage.FromSearch = fields.Flag(item, "from_search");
      stage.Target = StoredTransfer(fields, item, "target");
      const FileJson& parts = fields.Object(item, "parts");
      stage.Parts = {fields.Number(parts, "r1", true), fields.Number(parts, "r2", true),
                     fields.Number(parts, "r3", true), fields.Number(parts, "r4", true),
                     fields.Number(parts, "c1", true), fields.Number(parts, "c2", true)};
      // "c3" is optional, as StagePartsJson writes it only for circuits that have one.
      if (parts.contains("c3")) stage.Parts.C3 = fields.Number(parts, "c3", true);
      stage.Result = StoredTransfer(fields, item, "result");
      stages.push_back(stage);
    }
  }
  if (!fields.Ok()) {
    read.Problem = CascadeFileProblem::InvalidValue;
    read.Key = fields.BadKey();
    return std::nullopt;
  }
  return stages;
}

// Equal within 1e-9 of the larger, or both NaN (a value the stage does not have).
bool Agrees(double stored, double value) {
  // NaN never compares equal, so it is handled before any arithmetic: one NaN and one number
  // disagree.
  if (std::isnan(stored) || std::isnan(value)) return std::isnan(stored) && std::isnan(value);
  // Example: 1000 and 1000.0000005 differ by 5e-7, which is within 1e-9 × 1000 = 1e-6, so they
  // agree. Two zeros agree because 0 ≤ 0.
  return std::abs(stored - value) <= 1e-9 * std::max(std::abs(stored), std::abs(value));
}

bool Agrees(const TransferParameters& stored, const TransferParameters& value) {
  // Used for results, where H counts. SameSection compares only the target's Fo and Q.
  return Agrees(stored.Fo, value.Fo) && Agrees(stored.Q, value.Q) && Agrees(stored.H, value.H);
}

// What the parts give in the stage's topology, or nothing.
std::optional<TransferParameters> Analysed(FilterKind kind, const CascadeStage& stage,
                                           const StageParts& parts) {
  // An analysis problem gives nothing, which RestoreStages reports as PartsDiffer for the stage.
  const CircuitAnalysis analysis = CircuitOf(stage, kind).Analyse(ResponseOf(kind), parts);
  if (analysis.Problem) return std::nullopt;
  return analysis.Result;
}

// Whether the stored stage is the design's section: its order, its form and its target.
bool SameSection(const StoredStage& stored, const CascadeStage& stage, FilterKind kind) {
  // The target's H is not compared, so only order, form, Fo and Q decide the match.
  return stored.Order == stage.Order && stored.Form == CircuitOf(stage, kind).Form() &&
         Agrees(stored.Target.Fo, stage.Target.Fo) && Agrees(stored.Target.Q, stage.Target.Q);
}

// Puts the stored parts into the design's stages when every stage is the design's section and
// its parts give its result.
void RestoreStages(const std::vector<StoredStage>& stored, CascadeFileRead& read) {
  std::vector<CascadeStage>& stages = read.Design.Stages;
  // Runs to the longer length so a count mismatch is reported at the first index only one side
  // has. Example: 3 stored stages and 4 designed, with the first three matching, report stage 3,
  // shown as 4.
  for (std::size_t i = 0; i < std::max(stored.size(), stages.size()); ++i) {
    if (i < stored.size() && i < stages.size() &&
        SameSection(stored[i], stages[i], read.Settings.Design.Kind)) {
      continue;
    }
    read.Problem = CascadeFileProblem::StagesDiffer;
    read.Stage = static_cast<int>(i);
    return;
  }
  const FilterKind kind = read.Settings.Design.Kind;
  // Reached only when the counts are equal, so stored[i] is in range.
  for (std::size_t i = 0; i < stages.size(); ++i) {
    // The stored parts are analysed in the fresh stage's circuit and must give the stored result,
    // not the design's own result.
    const auto result = Analysed(kind, stages[i], stored[i].Parts);
    if (!result || !Agrees(stored[i].Result, *result)) {
      read.Problem = CascadeFileProblem::PartsDiffer;
      read.Stage = static_cast<int>(i);
      return;
    }
  }
  // What was saved, to the last bit.
  for (std::size_t i = 0; i < stages.size(); ++i) {
    // Nothing is copied until every stage has passed both checks, so a refused file leaves the
    // design's own parts in place.
    stages[i].Parts = stored[i].Parts;
    stages[i].Result = stored[i].Result;
    stages[i].FromSearch = stored[i].FromSearch;
  }
}

// Parses the text in one pass, noting the first key that an object names twice.
FileJson ParseFile(std::string_view text, std::string& duplicate) {
  // One key set per open object, pushed on object_start and popped on object_end. The same key in
  // sibling or nested objects is therefore not a duplicate.
  std::vector<std::set<std::string, std::less<>>> open;
  const FileJson::parser_callback_t noteKeys = [&](int /*depth*/, FileJson::parse_event_t event,
                                                   FileJson& parsed) {
    switch (event) {
      case FileJson::parse_event_t::object_start:
        open.emplace_back();
        break;
      case FileJson::parse_event_t::key:
        // Only the first duplicate is kept; later ones are still inserted but not reported.
        if (!open.empty() && !open.back().insert(parsed.get<std::string>()).second &&
            duplicate.empty()) {
          duplicate = parsed.get<std::string>();
        }
        break;
      case FileJson::parse_event_t::object_end:
        if (!open.empty()) open.pop_back();
        break;
      default:
        break;
    }
    // Returning true keeps every value; the callback only watches the parse.
    return true;
  };
  // The final false turns exceptions off, so malformed text comes back as a discarded value
  // instead of throwing.
  return FileJson::parse(text.begin(), text.end(), noteKeys, false);
}

}  // namespace

// The same object the file holds, without format, version or the line end.
std::string CascadeJsonText(const CascadeSettings& settings, const CascadeDesign& design) {
  return JsonText(CascadeJson(settings, design));
}

std::string CascadeDesignFileText(const CascadeSettings& settings, const CascadeDesign& design) {
  Json json = Json::object();
  // The writer's object keeps insertion order, so format and version come first in the text, and
  // the cascade keys are copied after them.
  json["format"] = kCascadeFileFormat;
  json["version"] = kCascadeFileVersion;
  const Json cascade = CascadeJson(settings, design);
  for (const auto& [key, value] : cascade.items()) json[key] = value;
  return JsonText(json) + '\n';
}

CascadeFileRead ReadCascadeDesignFile(std::string_view text) {
  CascadeFileRead read;
  // Checked before parsing, so an oversized text is never parsed.
  if (text.size() > kMostCascadeFileBytes) {
    read.Problem = CascadeFileProblem::TooLarge;
    return read;
  }
  std::string duplicate;
  const FileJson json = ParseFile(text, duplicate);
  // A top-level array, number or string parses but is still refused as Malformed.
  if (json.is_discarded() || !json.is_object()) {
    read.Problem = CascadeFileProblem::Malformed;
    return read;
  }
  // Checked only after a parse that worked, so malformed text reports Malformed even if it also
  // repeats a key.
  if (!duplicate.empty()) {
    read.Problem = CascadeFileProblem::DuplicateKey;
    read.Key = duplicate;
    return read;
  }
  const auto format = json.find("format");
  const auto version = json.find("version");
  // Without both, the object is the answer of `cascade --json`: the file of this version.
  if (format != json.end() || version != json.end()) {
    if (format == json.end() || *format != kCascadeFileFormat) {
      read.Problem = CascadeFileProblem::NotADesign;
      return read;
    }
    // A version written as 1.0 fails is_number_integer and is refused as WrongVersion.
    if (version == json.end() || !version->is_number_integer() || *version != kCascadeFileVersion) {
      read.Problem = CascadeFileProblem::WrongVersion;
      return read;
    }
  }
  ReadSettings(json, read);
  if (read.Problem) return read;
  const auto stored = ReadStages(json, read);
  if (!stored) return read;
  // The order is taken before designing and compared afterwards; if DesignFromSettings changes it,
  // the file is refused under "order".
  const int order = read.Settings.Design.Prototype.Order;
  // The stored stages play no part in the design; they are only checked against it.
  read.Design = DesignFromSettings(read.Settings);
  if (read.Design.Problem) {
    read.Problem = CascadeFileProblem::NoDesign;
  } else if (read.Settings.Design.Prototype.Order != order) {
    read.Problem = CascadeFileProblem::InvalidValue;
    read.Key = "order";
  } else {
    RestoreStages(*stored, read);
  }
  return read;
}

std::string CascadeFileProblemText(const CascadeFileRead& read) {
  // A read without a problem gives an empty string.
  if (!read.Problem) return "";
  switch (*read.Problem) {
    case CascadeFileProblem::TooLarge:
      return "ファイルが大き過ぎます (64 KiB まで)";
    case CascadeFileProblem::Malformed:
      return "JSON として読めないファイルです";
    case CascadeFileProblem::DuplicateKey:
      return "設計ファイルに同じキー \"" + read.Key + "\" が二度あります";
    case CascadeFileProblem::NotADesign:
      return "多段フィルタの設計ファイルではありません";
    case CascadeFileProblem::WrongVersion:
      return "この版では読めない設計ファイルです";
    case CascadeFileProblem::InvalidValue:
      return "設計ファイルの \"" + read.Key + "\" の値が正しくありません";
    case CascadeFileProblem::NoDesign:
      // Uses the design's own problem text when there is one.
      return read.Design.Problem ? CascadeProblemText(*read.Design.Problem) : "計算できません";
    case CascadeFileProblem::StagesDiffer:
      // Stage counts from 0, so it is shown plus one.
      return "設計ファイルの段 " + std::to_string(read.Stage + 1) +
             " が条件から設計される段と合いません";
    case CascadeFileProblem::PartsDiffer:
      return "設計ファイルの段 " + std::to_string(read.Stage + 1) +
             " の部品が保存された結果 (fo, Q, H) になりません";
  }
  // Reached only for a value outside the named enumerators.
  return "計算できません";
}
