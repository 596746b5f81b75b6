#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/files/cascade_json.h"
#include "engine/filter/cascade_problem_text.h"
#include "engine/numeric/fp_exceptions.h"

// The cascade's JSON and its design files: what is written reads back as the same request and
// designs the same stages; every kind of bad file is refused with its reason.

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
    EXPECT_FALSE(CascadeFileProblemText(read).empty());
  }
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
      // Nesting deep enough to break a recursive reader.
      {std::string(200000, '[') + std::string(200000, ']'), CascadeFileProblem::Malformed},
      // A good file padded past the limit is refused for its size alone.
      {file + std::string(kMostCascadeFileBytes, ' '), CascadeFileProblem::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(ReadCascadeDesignFile(c.text).Problem, c.problem);
  }
  // Padding up to the limit still reads.
  const std::string padded = file + std::string(kMostCascadeFileBytes - file.size(), ' ');
  EXPECT_FALSE(ReadCascadeDesignFile(padded).Problem.has_value());
}

}  // namespace
