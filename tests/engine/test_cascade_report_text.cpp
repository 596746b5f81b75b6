/*
 * Renders the cascade report text and checks it. Each test sets the floating-point exception mask,
 * builds CascadeSettings, and has ReportOf design the cascade, compute its figures and format the
 * report. The first test compares the whole text of one Chebyshev low-pass. The second only checks
 * that some whole lines are present and that no line begins with certain prefixes, for three
 * requests that switch optional lines on or off.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/filter/cascade_figures.h"
#include "engine/filter/cascade_report_text.h"
#include "engine/filter/cascade_settings.h"
#include "engine/filter/cascade_transfer.h"
#include "engine/numeric/fp_exceptions.h"

// The cascade's report as the window prints and copies it and the command line writes it.

namespace {

// The report of the settings' design, with the figures of its parts as the window computes them.
std::string ReportOf(CascadeSettings settings) {
  // A design problem is recorded as a failure, but the report is still built, so the comparisons
  // below show what came out.
  const CascadeDesign design = DesignFromSettings(settings);
  EXPECT_FALSE(design.Problem.has_value());
  const FilterKind kind = settings.Design.Kind;
  // Both transfers are needed: the one with real parts and the op-amp from the settings, and the
  // one from each stage's targets. CalcCascadeFigures takes both, and the report's
  // maximum-difference-from-targets line is among its figures.
  const auto real = CascadeTransferFromParts(kind, design.Stages, CascadeOpAmp(settings));
  const auto requested = CascadeTransferFromTargets(kind, design.Stages);
  // An empty string is returned instead of dereferencing an empty result, so the caller's
  // comparisons fail visibly.
  if (!real || !requested) {
    ADD_FAILURE() << "no transfer functions";
    return {};
  }
  // Passing settings.FsHz lets the figures include the attenuation at the stop frequency.
  const CascadeFigures figures =
      CalcCascadeFigures(*real, *requested, settings.Design.FcHz, design.LowPass, settings.FsHz);
  return CascadeReportText(settings, design, figures);
}

// std::getline drops the final newline, so a report ending in '\n' yields no trailing empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A third-order Chebyshev low-pass whose order the stop band picks, with gain and a real op-amp:
// the ripple, the stop band and the op-amp in the request, a first-order stage and a stage with
// gain resistors, and every figure a number.
TEST(CascadeReportText, ReportsTheRequestTheStagesAndTheFigures) {
  SetFloatingPointExceptionMask();
  CascadeSettings s;
  s.Design.Prototype.Response = CascadeResponse::Chebyshev;
  s.Design.Prototype.RippleDb = 1;
  s.Design.FcHz = 1e3;
  s.Design.H = 2;
  s.GbwHz = 1e6;
  // No order is set: fs = 3 kHz and As = 30 dB make the design pick order 3, as the header and
  // figures show.
  s.FsHz = 3e3;
  s.AttenuationDb = 30;
  // Exact match: any change in wording, rounding, part choice or E-series selection changes this
  // text.
  EXPECT_EQ(ReportOf(s),
            "多段フィルタ設計\n"
            "形式: LPF  特性: チェビシェフ  次数: 3\n"
            "リップル: 1dB\n"
            "fc: 1.000kHz (リップル帯域の端 (-1.00dB))\n"
            "阻止域: fs=3.000kHz  As=30dB\n"
            "H: 2  参照Z: 10.000kΩ  Ｅ系列 R: E24  C: E12\n"
            "オペアンプ: GBW=1.000MHz\n"
            "段の順: 1次の段が先頭、続いて 2次の段を Q の小さい順に\n"
            "\n"
            "段 1 (1次 フォロワ)\n"
            "  指定: fo=494.171Hz  H=1\n"
            "  部品: R1=10.000kΩ  C1=33.000nF\n"
            "  結果: fo=482.288Hz  H=1  (fo 誤差 -2.40%, Q 誤差 —)\n"
            "段 2 (2次 利得付き)\n"
            "  指定: fo=997.098Hz  Q=2.018  H=2\n"
            "  部品: R1=11.000kΩ  R2=11.000kΩ  R3=10.000kΩ  R4=9.100kΩ  C1=18.000nF  C2=12.000nF\n"
            "  結果: fo=984.466Hz  Q=1.929  H=1.91  (fo 誤差 -1.27%, Q 誤差 -4.41%)\n"
            "\n"
            "全体の特性 (部品の値で)\n"
            "  次数: 3\n"
            "  全体の利得 H: 2\n"
            "  遮断周波数 (-3.01dB): 1.062kHz\n"
            "  通過域リップル: 1.694dB\n"
            "  fs での減衰量: 34.55dB\n"
            "  指定値との最大差: 1.093dB\n"
            "  オーバーシュート: 5.29%\n"
            "  整定時間 (1%): 2.447ms\n"
            "  群遅延 (DC): 414.284\u00B5s\n"
            "  群遅延の最大: 706.004\u00B5s @942.331Hz\n");
}

// A case passes when each present entry equals a whole report line and no line starts with any
// absent entry.
struct LinesCase {
  const char* name;
  CascadeSettings settings;
  std::vector<std::string> present;  // whole lines
  std::vector<std::string> absent;   // beginnings of lines
};

// Every field other than these four keeps its CascadeSettings default.
CascadeSettings Request(FilterKind kind, CascadeResponse response, int order, double fcHz) {
  CascadeSettings s;
  s.Design.Kind = kind;
  s.Design.Prototype.Response = response;
  s.Design.Prototype.Order = order;
  s.Design.FcHz = fcHz;
  return s;
}

// The lines that only some requests have, and the words of the other conventions, forms and
// series.
TEST(CascadeReportText, HasTheLinesOfWhatTheRequestAsks) {
  SetFloatingPointExceptionMask();
  std::vector<LinesCase> cases;
  {
    // Neither ripple nor stop band is requested, so those lines must be missing.
    CascadeSettings s = Request(FilterKind::HighPass, CascadeResponse::LinkwitzRiley, 4, 500);
    s.Design.EqualComponents = true;
    cases.push_back(
        {"equal-component Linkwitz-Riley high-pass",
         s,
         {"形式: HPF  特性: リンクウィッツ・ライリー  次数: 4", "fc: 500.000Hz (-6.02dB 点)",
          "2次の段はすべて等定数形 (全体の利得 2.515)", "オペアンプ: 理想", "段 2 (2次 等定数)",
          "  全体の利得 H: 2.515", "  群遅延 (DC): —"},
         {"リップル: ", "阻止域: ", "部品は", "偶数次のチェビシェフ"}});
  }
  {
    CascadeSettings s = Request(FilterKind::HighPass, CascadeResponse::Chebyshev, 4, 2e3);
    s.Design.Prototype.Cutoff = ChebyshevCutoff::ThreeDb;
    // With BestPartSet, the report must say the parts are each stage's best searched set.
    s.Design.BestPartSet = true;
    cases.push_back(
        {"even-order Chebyshev high-pass of searched parts",
         s,
         {"リップル: 0.5dB", "fc: 2.000kHz (-3.01dB 点)", "部品は各段の部品探索の最良の組",
          "偶数次のチェビシェフ: 高域 で H、リップルはその上にあります",
          "  部品: R1=1.600kΩ  R2=75.000kΩ  C1=3.900nF  C2=12.000nF",
          "  結果: fo=2.124kHz  Q=2.946  H=1  (fo 誤差 +0.18%, Q 誤差 +0.18%)"},
         {"2次の段はすべて", "阻止域: "}});
  }
  {
    CascadeSettings s = Request(FilterKind::LowPass, CascadeResponse::Bessel, 1, 1e3);
    s.Design.H = 3;
    // An E-series of 0 prints as ∞, and the parts stay exact. C1 = 1/(2π·10 kΩ·1 kHz) = 15.915 nF,
    // and R4/R3 = 20 kΩ/10 kΩ gives H = 1 + 2 = 3.
    s.Design.ESeriesR = 0;
    s.Design.ESeriesC = 0;
    cases.push_back(
        {"first-order Bessel with gain, unrounded",
         s,
         {"形式: LPF  特性: ベッセル  次数: 1", "H: 3  参照Z: 10.000kΩ  Ｅ系列 R: ∞  C: ∞",
          "段 1 (1次 利得付き)", "  部品: R1=10.000kΩ  R3=10.000kΩ  R4=20.000kΩ  C1=15.915nF",
          "  結果: fo=1.000kHz  H=3  (fo 誤差 0.00%, Q 誤差 —)"},
         {"段 2", "偶数次のチェビシェフ"}});
  }
  for (const LinesCase& c : cases) {
    // The trace names the case, because the three cases share one loop.
    SCOPED_TRACE(c.name);
    const std::string report = ReportOf(c.settings);
    const std::vector<std::string> lines = Lines(report);
    for (const std::string& line : c.present) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
          << "no line \"" << line << "\" in\n"
          << report;
    }
    // Absent entries are checked as prefixes, so any line starting with one of them fails.
    for (const std::string& start : c.absent) {
      EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.starts_with(start); }))
          << "a line starting \"" << start << "\" in\n"
          << report;
    }
  }
}

}  // namespace
