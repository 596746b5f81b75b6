#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/aids/part_search.h"
#include "engine/files/cascade_json.h"
#include "engine/filter/cascade_problem_text.h"
#include "engine/numeric/fp_exceptions.h"

// The cascade's JSON and its design files: what is written reads back as the same request and
// the same stages, a set from the part search included; every kind of bad file is refused with
// its reason.

namespace {

CascadeSettings Settings(FilterKind kind, CascadeResponse response, int order) {
  CascadeSettings s;
  s.Design.Kind = kind;
  s.Design.Prototype.Response = response;
  s.Design.Prototype.Order = order;
  s.Design.FcHz = 1.5e3;
  return s;
}

bool SameNumber(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

void ExpectSameSettings(const CascadeSettings& a, const CascadeSettings& b) {
  const CascadeRequest& x = a.Design;
  const CascadeRequest& y = b.Design;
  EXPECT_EQ(x.Kind, y.Kind);
  EXPECT_EQ(x.Prototype.Response, y.Prototype.Response);
  EXPECT_EQ(x.Prototype.Order, y.Prototype.Order);
  if (x.Prototype.Response == CascadeResponse::Chebyshev) {
    EXPECT_EQ(x.Prototype.RippleDb, y.Prototype.RippleDb);
    EXPECT_EQ(x.Prototype.Cutoff, y.Prototype.Cutoff);
  }
  EXPECT_EQ(x.FcHz, y.FcHz);
  EXPECT_EQ(x.H, y.H);
  EXPECT_EQ(x.ReferenceZ, y.ReferenceZ);
  EXPECT_EQ(x.ESeriesR, y.ESeriesR);
  EXPECT_EQ(x.ESeriesC, y.ESeriesC);
  EXPECT_EQ(x.EqualComponents, y.EqualComponents);
  EXPECT_EQ(x.BestPartSet, y.BestPartSet);
  EXPECT_TRUE(SameNumber(a.GbwHz, b.GbwHz));
  EXPECT_TRUE(SameNumber(a.FsHz, b.FsHz));
  EXPECT_TRUE(SameNumber(a.AttenuationDb, b.AttenuationDb));
}

// A number of the JSON against the engine's double, bit for bit; null for NaN.
void ExpectNumber(const nlohmann::json& json, double expected) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(json.is_null()) << json;
  } else {
    ASSERT_TRUE(json.is_number()) << json;
    EXPECT_EQ(json.get<double>(), expected);
  }
}

void ExpectParts(const nlohmann::json& json, const StageParts& p) {
  ExpectNumber(json["r1"], p.R1);
  ExpectNumber(json["r2"], p.R2);
  ExpectNumber(json["r3"], p.R3);
  ExpectNumber(json["r4"], p.R4);
  ExpectNumber(json["c1"], p.C1);
  ExpectNumber(json["c2"], p.C2);
}

class CascadeJson : public testing::Test {
 protected:
  void SetUp() override { SetFloatingPointExceptionMask(); }
};

// Written, read back and designed again: the same request, the same stages, and the object's
// values are the design's to the last bit.
TEST_F(CascadeJson, DesignFilesReadBackAsTheSameRequestAndStages) {
  using enum CascadeResponse;
  const FilterKind lp = FilterKind::LowPass;
  const FilterKind hp = FilterKind::HighPass;
  std::vector<CascadeSettings> cases;
  cases.push_back(Settings(lp, Butterworth, 4));
  {
    CascadeSettings s = Settings(hp, Chebyshev, 5);
    s.Design.Prototype.RippleDb = 1;
    s.Design.Prototype.Cutoff = ChebyshevCutoff::ThreeDb;
    s.Design.H = 2.5;
    s.GbwHz = 1e6;
    cases.push_back(s);
  }
  {
    CascadeSettings s = Settings(lp, Bessel, 5);
    s.Design.ESeriesR = 0;
    s.Design.ESeriesC = 0;
    s.Design.ReferenceZ = 4.7e3;
    cases.push_back(s);
  }
  {
    CascadeSettings s = Settings(hp, LinkwitzRiley, 4);
    s.Design.EqualComponents = true;
    cases.push_back(s);
  }
  {
    // The order comes from the stop band.
    CascadeSettings s = Settings(lp, Chebyshev, 2);
    s.FsHz = 4e3;
    s.AttenuationDb = 40;
    s.Design.BestPartSet = true;
    s.Design.ESeriesR = 96;
    cases.push_back(s);
  }
  for (std::size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE("case " + std::to_string(n));
    CascadeSettings settings = cases[n];
    const CascadeDesign design = DesignFromSettings(settings);
    ASSERT_FALSE(design.Problem.has_value());
    const std::string file = CascadeDesignFileText(settings, design);
    ASSERT_EQ(file.back(), '\n');

    const nlohmann::json json = nlohmann::json::parse(file);
    EXPECT_EQ(json["format"], "corvane-cascade");
    EXPECT_EQ(json["version"], 1);
    EXPECT_EQ(json["order"], settings.Design.Prototype.Order);
    const bool chebyshev = settings.Design.Prototype.Response == Chebyshev;
    EXPECT_EQ(json["ripple_db"].is_null(), !chebyshev);
    ExpectNumber(json["h"], design.Gain);
    ASSERT_EQ(json["stages"].size(), design.Stages.size());
    for (std::size_t i = 0; i < design.Stages.size(); ++i) {
      const CascadeStage& stage = design.Stages[i];
      const nlohmann::json& j = json["stages"][i];
      EXPECT_EQ(j["order"], stage.Order);
      ExpectNumber(j["target"]["q"], stage.Target.Q);
      ExpectNumber(j["target"]["fo"], stage.Target.Fo);
      ExpectParts(j["parts"], stage.Parts);
      ExpectParts(j["parts_unrounded"], stage.Unrounded);
      ExpectNumber(j["result"]["fo"], stage.Result.Fo);
      ExpectNumber(j["result"]["q"], stage.Result.Q);
    }
    EXPECT_TRUE(json["figures"]["stable"].get<bool>());
    EXPECT_TRUE(json["figures"]["cutoff_hz"].is_number());
    EXPECT_TRUE(json["figures"]["needed_gbw"]["gbw_1_percent"].is_number());
    EXPECT_EQ(json["figures"]["attenuation_at_fs_db"].is_null(), std::isnan(settings.FsHz));

    const CascadeFileRead read = ReadCascadeDesignFile(file);
    ASSERT_FALSE(read.Problem.has_value()) << CascadeFileProblemText(read);
    ExpectSameSettings(read.Settings, settings);
    ASSERT_EQ(read.Design.Stages.size(), design.Stages.size());
    for (std::size_t i = 0; i < design.Stages.size(); ++i) {
      const StageParts& a = read.Design.Stages[i].Parts;
      const StageParts& b = design.Stages[i].Parts;
      for (const auto part : {&StageParts::R1, &StageParts::R2, &StageParts::R3, &StageParts::R4,
                              &StageParts::C1, &StageParts::C2}) {
        EXPECT_TRUE(SameNumber(a.*part, b.*part)) << "stage " << i;
      }
    }
  }
}

// A good file changed at one place, and what reading it must say.
TEST_F(CascadeJson, RefusesBadFilesWithTheirReason) {
  CascadeSettings settings = Settings(FilterKind::LowPass, CascadeResponse::Butterworth, 4);
  settings.FsHz = 6e3;
  settings.AttenuationDb = 40;  // order 4 meets it
  const CascadeDesign design = DesignFromSettings(settings);
  ASSERT_EQ(settings.Design.Prototype.Order, 4);
  const nlohmann::json good = nlohmann::json::parse(CascadeDesignFileText(settings, design));
  ASSERT_FALSE(ReadCascadeDesignFile(good.dump()).Problem.has_value());

  struct Case {
    const char* pointer;  // where the good file is changed; "" for the whole file
    const char* value;    // the new JSON value there; nullptr removes the key
    CascadeFileProblem problem;
    const char* key = "";  // with InvalidValue
    std::optional<CascadeProblem> designProblem = std::nullopt;
    int stage = -1;  // with StagesDiffer and PartsDiffer
  };
  using P = CascadeFileProblem;
  using D = CascadeProblem;
  const Case cases[] = {
      {"", "[1, 2]", P::Malformed},
      {"", "\"corvane-cascade\"", P::Malformed},
      {"/format", "\"corvane-stage\"", P::NotADesign},
      {"/format", nullptr, P::NotADesign},
      {"/version", "2", P::WrongVersion},
      {"/version", "\"1\"", P::WrongVersion},
      {"/version", "1.0", P::WrongVersion},
      {"/version", nullptr, P::WrongVersion},
      {"/type", "\"bpf\"", P::InvalidValue, "type"},
      {"/response", "\"elliptic\"", P::InvalidValue, "response"},
      {"/fc", "\"1k\"", P::InvalidValue, "fc"},
      {"/fc", nullptr, P::InvalidValue, "fc"},
      {"/order", "4.0", P::InvalidValue, "order"},
      {"/cutoff", "\"edge\"", P::InvalidValue, "cutoff"},
      {"/request", "[]", P::InvalidValue, "request"},
      {"/request/equal", "1", P::InvalidValue, "equal"},
      {"/request/gbw", "-1e6", P::InvalidValue, "gbw"},
      {"/request/gbw", "0", P::InvalidValue, "gbw"},
      {"/request/as_db", "null", P::InvalidValue, "as_db"},
      // The stored order is not the one its stop band gives.
      {"/order", "6", P::InvalidValue, "order"},
      // The engine's own checks, by designing.
      {"/fc", "-1000", P::NoDesign, "", D::CutoffInvalid},
      {"/fc", "0", P::NoDesign, "", D::CutoffInvalid},
      {"/request/fs", "500", P::NoDesign, "", D::StopInPassBand},
      {"/request/as_db", "0", P::NoDesign, "", D::AttenuationInvalid},
      {"/request/as_db", "400", P::NoDesign, "", D::NoOrderMeets},
      {"/request/h", "0.5", P::NoDesign, "", D::GainInvalid},
      {"/request/z", "0", P::NoDesign, "", D::ReferenceInvalid},
      {"/request/eseries_r", "7", P::NoDesign, "", D::SeriesInvalid},
      {"/request/eseries_c", "-12", P::NoDesign, "", D::SeriesInvalid},
      {"/request/eseries_c", "18446744073709551615", P::NoDesign, "", D::SeriesInvalid},
      // Stages of another shape.
      {"/stages", "{}", P::InvalidValue, "stages"},
      {"/stages/1", "7", P::InvalidValue, "stages"},
      {"/stages/0/parts/r1", "\"10k\"", P::InvalidValue, "r1"},
      {"/stages/1/result", "[]", P::InvalidValue, "result"},
      {"/stages/0/from_search", "null", P::InvalidValue, "from_search"},
      // Stages that are not the request's sections: count, order, form, target.
      {"/stages", "[]", P::StagesDiffer, "", std::nullopt, 0},
      {"/stages/1/order", "1", P::StagesDiffer, "", std::nullopt, 1},
      {"/stages/0/form", "\"gain\"", P::StagesDiffer, "", std::nullopt, 0},
      {"/stages/1/target/q", "0.5411961001461969", P::StagesDiffer, "", std::nullopt, 1},
      {"/stages/0/target/fo", "1000.001", P::StagesDiffer, "", std::nullopt, 0},
      // Parts that do not give the stored result.
      {"/stages/0/parts/r1", "12000", P::PartsDiffer, "", std::nullopt, 0},
      {"/stages/1/parts/c2", "-1e-8", P::PartsDiffer, "", std::nullopt, 1},
      {"/stages/1/result/h", "1.0001", P::PartsDiffer, "", std::nullopt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pointer) + " = " + (c.value != nullptr ? c.value : "(removed)"));
    nlohmann::json changed = good;
    if (std::strlen(c.pointer) == 0) {
      changed = nlohmann::json::parse(c.value);
    } else if (c.value == nullptr) {
      const nlohmann::json::json_pointer at(c.pointer);
      changed[at.parent_pointer()].erase(at.back());
    } else {
      changed[nlohmann::json::json_pointer(c.pointer)] = nlohmann::json::parse(c.value);
    }
    const CascadeFileRead read = ReadCascadeDesignFile(changed.dump());
    ASSERT_TRUE(read.Problem.has_value());
    EXPECT_EQ(*read.Problem, c.problem);
    EXPECT_EQ(read.Key, c.key);
    EXPECT_EQ(read.Design.Problem, c.designProblem);
    EXPECT_EQ(read.Stage, c.stage);
    EXPECT_FALSE(CascadeFileProblemText(read).empty());
  }
  // One stage more than the request has.
  nlohmann::json longer = good;
  longer["stages"].push_back(good["stages"][1]);
  const CascadeFileRead read = ReadCascadeDesignFile(longer.dump());
  EXPECT_EQ(read.Problem, CascadeFileProblem::StagesDiffer);
  EXPECT_EQ(read.Stage, 2);
  EXPECT_EQ(CascadeFileProblemText(read), "設計ファイルの段 3 が条件から設計される段と合いません");
}

// A set from the part search put into a stage comes back as it was saved, and the result its
// parts give within 1e-9 is taken for the stored one; a result further off is refused.
TEST_F(CascadeJson, ReadsBackAStageSetFromThePartSearch) {
  CascadeSettings settings = Settings(FilterKind::LowPass, CascadeResponse::Butterworth, 5);
  CascadeDesign design = DesignFromSettings(settings);
  ASSERT_EQ(design.Stages.size(), 3u);
  CascadeStage& stage = design.Stages[2];
  PartSearchRequest search;
  search.Form = stage.Form;
  search.Fo = stage.Target.Fo;
  search.Q = stage.Target.Q;
  const std::vector<PartSet> sets = SearchPartSets(search).Sets;
  ASSERT_GT(sets.size(), 2u);
  const StageParts applied = sets[2].Parts;
  ASSERT_NE(applied.R1, stage.Parts.R1);
  stage.Parts = applied;
  stage.Result = sets[2].Result;
  stage.FromSearch = true;
  // fo of a Sallen-Key stage whatever its form: 1 / (2π √(R1 R2 C1 C2)).
  const double fo =
      1 / (2 * std::acos(-1.0) * std::sqrt(applied.R1 * applied.R2 * applied.C1 * applied.C2));
  const nlohmann::json file = nlohmann::json::parse(CascadeDesignFileText(settings, design));
  EXPECT_NEAR(file["stages"][2]["result"]["fo"].get<double>(), fo, 1e-12 * fo);

  // The answer of `cascade --json` is the file without "format" and "version": it reads too.
  nlohmann::json answer = file;
  answer.erase("format");
  answer.erase("version");
  for (const nlohmann::json& text : {file, answer}) {
    const CascadeFileRead read = ReadCascadeDesignFile(text.dump());
    ASSERT_FALSE(read.Problem.has_value()) << CascadeFileProblemText(read);
    ASSERT_EQ(read.Design.Stages.size(), 3u);
    const CascadeStage& back = read.Design.Stages[2];
    EXPECT_TRUE(back.FromSearch);
    EXPECT_FALSE(read.Design.Stages[1].FromSearch);
    for (const auto part : {&StageParts::R1, &StageParts::R2, &StageParts::R3, &StageParts::R4,
                            &StageParts::C1, &StageParts::C2}) {
      EXPECT_TRUE(SameNumber(back.Parts.*part, applied.*part));
    }
    EXPECT_NEAR(back.Result.Fo, fo, 1e-12 * fo);
  }

  struct Case {
    double scale;  // of the stored fo
    bool taken;
  };
  for (const Case c : {Case{1 + 1e-12, true}, Case{1 - 5e-10, true}, Case{1 + 1e-8, false}}) {
    SCOPED_TRACE(c.scale);
    nlohmann::json changed = file;
    changed["stages"][2]["result"]["fo"] =
        file["stages"][2]["result"]["fo"].get<double>() * c.scale;
    const CascadeFileRead read = ReadCascadeDesignFile(changed.dump());
    EXPECT_EQ(!read.Problem.has_value(), c.taken);
    if (!c.taken) {
      EXPECT_EQ(read.Problem, CascadeFileProblem::PartsDiffer);
      EXPECT_EQ(read.Stage, 2);
      EXPECT_EQ(CascadeFileProblemText(read),
                "設計ファイルの段 3 の部品が保存された結果 (fo, Q, H) になりません");
    }
  }
}

// Every object of the file names each key once, wherever it stands; a key named twice is refused
// rather than read as its last value.
TEST_F(CascadeJson, RefusesKeysNamedTwice) {
  CascadeSettings settings = Settings(FilterKind::LowPass, CascadeResponse::Butterworth, 4);
  const std::string file = CascadeDesignFileText(settings, DesignFromSettings(settings));
  struct Case {
    const char* at;      // the first place of this text in the file
    const char* before;  // is given this text in front
    const char* key;
  };
  const Case cases[] = {
      {"\"order\":4", "\"order\":2,", "order"},
      {"\"format\"", "\"version\":1,", "version"},
      {"\"eseries_r\"", "\"best\":true,", "best"},
      {"\"r1\"", "\"r1\":1,", "r1"},
      {"\"fo\"", "\"fo\":1000,", "fo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    std::string text = file;
    const std::size_t at = text.find(c.at);
    ASSERT_NE(at, std::string::npos);
    text.insert(at, c.before);
    const CascadeFileRead read = ReadCascadeDesignFile(text);
    EXPECT_EQ(read.Problem, CascadeFileProblem::DuplicateKey);
    EXPECT_EQ(read.Key, c.key);
    EXPECT_EQ(CascadeFileProblemText(read),
              std::string("設計ファイルに同じキー \"") + c.key + "\" が二度あります");
  }
  // The same key in two objects is no repetition.
  EXPECT_FALSE(ReadCascadeDesignFile(file).Problem.has_value());
}

// Designing again asks the engine, so an order it refuses comes back as its problem, whatever
// the stop band; without one the stored order is the order.
TEST_F(CascadeJson, OrderWithoutStopBandIsCheckedByTheDesign) {
  CascadeSettings settings = Settings(FilterKind::HighPass, CascadeResponse::LinkwitzRiley, 4);
  const nlohmann::json good =
      nlohmann::json::parse(CascadeDesignFileText(settings, DesignFromSettings(settings)));
  struct Case {
    const char* order;
    CascadeProblem problem;
  };
  const Case cases[] = {{"3", CascadeProblem::OddLinkwitzRiley},
                        {"12", CascadeProblem::OrderOutOfRange},
                        {"0", CascadeProblem::OrderOutOfRange},
                        {"-9223372036854775808", CascadeProblem::OrderOutOfRange},
                        {"18446744073709551615", CascadeProblem::OrderOutOfRange}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    nlohmann::json changed = good;
    changed["order"] = nlohmann::json::parse(c.order);
    const CascadeFileRead read = ReadCascadeDesignFile(changed.dump());
    ASSERT_EQ(read.Problem, CascadeFileProblem::NoDesign);
    EXPECT_EQ(read.Design.Problem, c.problem);
    EXPECT_EQ(CascadeFileProblemText(read), CascadeProblemText(c.problem));
  }
  nlohmann::json ripple = good;
  ripple["response"] = "chebyshev";
  ripple["cutoff"] = "edge";
  ripple["ripple_db"] = 3.5;
  EXPECT_EQ(ReadCascadeDesignFile(ripple.dump()).Design.Problem, CascadeProblem::RippleOutOfRange);
}

// Text that is no JSON object, or too much of it, is refused before anything is designed.
TEST_F(CascadeJson, RefusesTextThatIsNoFileOfOurs) {
  CascadeSettings settings = Settings(FilterKind::LowPass, CascadeResponse::Bessel, 3);
  const std::string file = CascadeDesignFileText(settings, DesignFromSettings(settings));
  struct Case {
    std::string text;
    CascadeFileProblem problem;
  };
  const Case cases[] = {
      {"", CascadeFileProblem::Malformed},
      {file.substr(0, file.size() / 2), CascadeFileProblem::Malformed},
      {file + "}", CascadeFileProblem::Malformed},
      {"{\"format\":\"corvane-cascade\",\"version\":1,\"type\":\"\xff\"}",
       CascadeFileProblem::Malformed},
      // Nesting as deep as the size allows, enough to break a recursive reader.
      {std::string(kMostCascadeFileBytes / 2, '[') + std::string(kMostCascadeFileBytes / 2, ']'),
       CascadeFileProblem::Malformed},
      // A good file padded past the limit is refused for its size alone.
      {file + std::string(kMostCascadeFileBytes, ' '), CascadeFileProblem::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(ReadCascadeDesignFile(c.text).Problem, c.problem);
  }
  EXPECT_EQ(kMostCascadeFileBytes, 65536u);
  // Padding up to the limit still reads.
  const std::string padded = file + std::string(kMostCascadeFileBytes - file.size(), ' ');
  EXPECT_FALSE(ReadCascadeDesignFile(padded).Problem.has_value());
  // So do keys this version does not know, as many as fit.
  std::string keys = file.substr(0, file.size() - 2);
  for (int i = 0; keys.size() + 16 < kMostCascadeFileBytes; ++i) {
    keys += ",\"x" + std::to_string(i) + "\":0";
  }
  keys += "}\n";
  ASSERT_LE(keys.size(), kMostCascadeFileBytes);
  EXPECT_FALSE(ReadCascadeDesignFile(keys).Problem.has_value());
}

}  // namespace
