#include "engine/files/cascade_json.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/files/json_text.h"
#include "engine/filter/cascade_figures.h"
#include "engine/filter/cascade_gbw.h"
#include "engine/filter/cascade_problem_text.h"
#include "engine/filter/cascade_transfer.h"

namespace {

Json RequestJson(const CascadeSettings& s) {
  const CascadeRequest& r = s.Design;
  Json json = Json::object();
  json["h"] = JsonNumber(r.H);
  json["z"] = JsonNumber(r.ReferenceZ);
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
  const auto real = CascadeTransferFromParts(kind, design.Stages, CascadeOpAmp(s));
  const auto requested = CascadeTransferFromTargets(kind, design.Stages);
  CascadeFigures f;
  if (real && requested) {
    f = CalcCascadeFigures(*real, *requested, s.Design.FcHz, design.LowPass.LevelDb, s.FsHz);
  }
  const CascadeNeededGbw gbw = CalcCascadeNeededGbw(kind, design.Stages, s.Design.FcHz);
  Json json = Json::object();
  json["stable"] = f.Stable;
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

Json StageJson(const CascadeStage& stage) {
  Json json = Json::object();
  json["order"] = stage.Order;
  json["form"] = FormName(stage.Form);
  json["from_search"] = stage.FromSearch;
  json["target"] = TransferJson(stage.Target);
  json["parts"] = PartsJson(stage.Parts);
  json["parts_unrounded"] = PartsJson(stage.Unrounded);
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
  json["ripple_db"] = chebyshev ? JsonNumber(r.Prototype.RippleDb) : Json(nullptr);
  json["cutoff"] = CutoffConventionName(design.LowPass.Convention);
  json["h"] = JsonNumber(design.Gain);
  json["request"] = RequestJson(s);
  json["figures"] = FiguresJson(s, design);
  Json stages = Json::array();
  for (const CascadeStage& stage : design.Stages) stages.push_back(StageJson(stage));
  json["stages"] = stages;
  return json;
}

// Reading: each field of the file, remembering the first key that is missing or of the wrong
// kind.
class FileFields {
 public:
  const std::string& BadKey() const { return bad_; }
  bool Ok() const { return bad_.empty(); }

  void Fail(const char* key) {
    if (bad_.empty()) bad_ = key;
  }

  std::string Text(const Json& object, const char* key) {
    const Json* v = Find(object, key);
    if (v == nullptr || !v->is_string()) {
      Fail(key);
      return {};
    }
    return v->get<std::string>();
  }

  // Any number; NaN for null where `nullable`.
  double Number(const Json& object, const char* key, bool nullable = false) {
    const Json* v = Find(object, key);
    if (v != nullptr && v->is_null() && nullable) return kNoValue;
    if (v == nullptr || !v->is_number()) {
      Fail(key);
      return kNoValue;
    }
    return v->get<double>();
  }

  // A whole number brought into [lowest, highest], so that a value beyond them stays as far out
  // of the engine's range as it was.
  std::int32_t Whole(const Json& object, const char* key, std::int32_t lowest,
                     std::int32_t highest) {
    const Json* v = Find(object, key);
    if (v == nullptr || !v->is_number_integer()) {
      Fail(key);
      return lowest;
    }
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

  bool Flag(const Json& object, const char* key) {
    const Json* v = Find(object, key);
    if (v == nullptr || !v->is_boolean()) {
      Fail(key);
      return false;
    }
    return v->get<bool>();
  }

  const Json& Object(const Json& object, const char* key) {
    const Json* v = Find(object, key);
    if (v == nullptr || !v->is_object()) {
      Fail(key);
      return empty_;
    }
    return *v;
  }

 private:
  const Json* Find(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) {
      Fail(key);
      return nullptr;
    }
    return &*it;
  }

  const Json empty_ = Json::object();
  std::string bad_;
};

// The request of a parsed design file; the first bad key in `read.Key`.
void ReadSettings(const Json& json, CascadeFileRead& read) {
  FileFields fields;
  CascadeSettings& s = read.Settings;
  CascadeRequest& r = s.Design;
  const std::string type = fields.Text(json, "type");
  if (type == "lpf" || type == "hpf") {
    r.Kind = type == "lpf" ? FilterKind::LowPass : FilterKind::HighPass;
  } else {
    fields.Fail("type");
  }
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
  if (chebyshev) r.Prototype.RippleDb = fields.Number(json, "ripple_db");
  const std::string cutoff = fields.Text(json, "cutoff");
  if (chebyshev && (cutoff == "edge" || cutoff == "3db")) {
    r.Prototype.Cutoff = cutoff == "edge" ? ChebyshevCutoff::RippleEdge : ChebyshevCutoff::ThreeDb;
  } else if (chebyshev || cutoff != CutoffConventionName(
                                        ConventionOf(r.Prototype.Response, ChebyshevCutoff{}))) {
    // Every other response has one convention.
    fields.Fail("cutoff");
  }
  const Json& request = fields.Object(json, "request");
  r.H = fields.Number(request, "h");
  r.ReferenceZ = fields.Number(request, "z");
  // Beyond int32 a series number is no series either.
  constexpr std::int32_t kNoSeries = -1;
  r.ESeriesR = fields.Whole(request, "eseries_r", kNoSeries, std::numeric_limits<int>::max());
  r.ESeriesC = fields.Whole(request, "eseries_c", kNoSeries, std::numeric_limits<int>::max());
  r.EqualComponents = fields.Flag(request, "equal");
  r.BestPartSet = fields.Flag(request, "best");
  s.GbwHz = fields.Number(request, "gbw", true);
  if (!std::isnan(s.GbwHz) && !(s.GbwHz > 0 && std::isfinite(s.GbwHz))) fields.Fail("gbw");
  s.FsHz = fields.Number(request, "fs", true);
  s.AttenuationDb = fields.Number(request, "as_db", true);
  if (std::isnan(s.FsHz) != std::isnan(s.AttenuationDb)) {
    fields.Fail(std::isnan(s.FsHz) ? "fs" : "as_db");
  }
  if (!fields.Ok()) {
    read.Problem = CascadeFileProblem::InvalidValue;
    read.Key = fields.BadKey();
  }
}

}  // namespace

std::string CascadeJsonText(const CascadeSettings& settings, const CascadeDesign& design) {
  return JsonText(CascadeJson(settings, design));
}

std::string CascadeDesignFileText(const CascadeSettings& settings, const CascadeDesign& design) {
  Json json = Json::object();
  json["format"] = kCascadeFileFormat;
  json["version"] = kCascadeFileVersion;
  const Json cascade = CascadeJson(settings, design);
  for (const auto& [key, value] : cascade.items()) json[key] = value;
  return JsonText(json) + '\n';
}

CascadeFileRead ReadCascadeDesignFile(std::string_view text) {
  CascadeFileRead read;
  if (text.size() > kMostCascadeFileBytes) {
    read.Problem = CascadeFileProblem::TooLarge;
    return read;
  }
  const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    read.Problem = CascadeFileProblem::Malformed;
    return read;
  }
  const auto format = json.find("format");
  if (format == json.end() || *format != kCascadeFileFormat) {
    read.Problem = CascadeFileProblem::NotADesign;
    return read;
  }
  const auto version = json.find("version");
  if (version == json.end() || !version->is_number_integer() || *version != kCascadeFileVersion) {
    read.Problem = CascadeFileProblem::WrongVersion;
    return read;
  }
  ReadSettings(json, read);
  if (read.Problem) return read;
  const int stored = read.Settings.Design.Prototype.Order;
  read.Design = DesignFromSettings(read.Settings);
  if (read.Design.Problem) {
    read.Problem = CascadeFileProblem::NoDesign;
  } else if (read.Settings.Design.Prototype.Order != stored) {
    read.Problem = CascadeFileProblem::InvalidValue;
    read.Key = "order";
  }
  return read;
}

std::string CascadeFileProblemText(const CascadeFileRead& read) {
  if (!read.Problem) return "";
  switch (*read.Problem) {
    case CascadeFileProblem::TooLarge:
      return "ファイルが大き過ぎます (1 MiB まで)";
    case CascadeFileProblem::Malformed:
      return "JSON として読めないファイルです";
    case CascadeFileProblem::NotADesign:
      return "多段フィルタの設計ファイルではありません";
    case CascadeFileProblem::WrongVersion:
      return "この版では読めない設計ファイルです";
    case CascadeFileProblem::InvalidValue:
      return "設計ファイルの \"" + read.Key + "\" の値が正しくありません";
    case CascadeFileProblem::NoDesign:
      return read.Design.Problem ? CascadeProblemText(*read.Design.Problem) : "計算できません";
  }
  return "計算できません";
}
