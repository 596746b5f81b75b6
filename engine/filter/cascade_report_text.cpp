/*
 * Builds the plain-text report one line at a time. It starts with the request lines; some appear
 * only when they apply: the ripple for Chebyshev, the stop band when one is given, and the
 * equal-component, inverting and best-part notes. A block follows for each stage with its target,
 * parts and result. The whole filter's figures come last, from CascadeFigureValues under
 * CascadeFigureCaption's captions. AddLine adds the line feed that ends every line.
 */
#include "engine/filter/cascade_report_text.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/circuits/stage_circuits.h"
#include "engine/filter/cascade_figures_text.h"
#include "engine/filter/cascade_words.h"
#include "engine/numeric/figure_text.h"

namespace {

constexpr std::string_view kOhm = "\u03A9";

std::string SeriesText(std::int32_t series) {
  // Series 0 is shown as ∞, and any other value as E plus the number, for example 24 → "E24".
  if (series == 0) return "∞";
  std::string text = "E";
  text += std::to_string(series);
  return text;
}

// The stage's parts in its circuit's order.
std::string PartsLine(const CascadeStage& stage, FilterKind kind) {
  std::string line;
  for (const CircuitPart& part : CircuitOf(stage, kind).Parts(ResponseOf(kind))) {
    if (!line.empty()) line += "  ";
    // Each part names the StageParts member that holds its value, read through the member pointer.
    // Capacitors are shown in farads and the rest in ohms, with two spaces between parts.
    line += std::string(part.Name) + "=" +
            EngFigureText(stage.Parts.*part.Value, part.Capacitor ? "F" : kOhm);
  }
  return line;
}

std::string TransferLine(const TransferParameters& t) {
  std::string line = "fo=" + EngFigureText(t.Fo, "Hz");
  // Q is left out when it is not finite.
  if (std::isfinite(t.Q)) line += "  Q=" + PlainFigureText(t.Q);
  line += "  H=" + PlainFigureText(t.H);
  return line;
}

void AddLine(std::string& text, std::string_view line) {
  text += line;
  text += '\n';
}

}  // namespace

std::string CascadeReportText(const CascadeSettings& settings, const CascadeDesign& design,
                              const CascadeFigures& figures) {
  const CascadeRequest& r = settings.Design;
  const bool lowPass = r.Kind == FilterKind::LowPass;
  const bool chebyshev = r.Prototype.Response == CascadeResponse::Chebyshev;
  std::string text;
  AddLine(text, "多段フィルタ設計");
  AddLine(text, std::string("形式: ") + (lowPass ? "LPF" : "HPF") +
                    "  特性: " + std::string(CascadeResponseTitle(r.Prototype.Response)) +
                    "  次数: " + std::to_string(r.Prototype.Order));
  if (chebyshev) AddLine(text, "リップル: " + PlainFigureText(r.Prototype.RippleDb) + "dB");
  AddLine(text, "fc: " + EngFigureText(r.FcHz, "Hz") + " (" +
                    CutoffConventionText(design.LowPass.Convention, design.LowPass.LevelDb) + ")");
  if (HasStopBand(settings)) {
    AddLine(text, "阻止域: fs=" + EngFigureText(settings.FsHz, "Hz") +
                      "  As=" + PlainFigureText(settings.AttenuationDb) + "dB");
  }
  AddLine(text, "H: " + PlainFigureText(r.H) + "  参照Z: " + EngFigureText(r.ReferenceZ, kOhm) +
                    "  Ｅ系列 R: " + SeriesText(r.ESeriesR) + "  C: " + SeriesText(r.ESeriesC));
  if (r.EqualComponents) {
    AddLine(text, "2次の段はすべて等定数形 (全体の利得 " + PlainFigureText(design.Gain) + ")");
  }
  if (AnyInverting(design.Stages)) {
    const TopologyName* t = FindTopology(r.Topology);
    // Falls back to the request's own topology word when FindTopology does not know it.
    AddLine(text, "2次の段は" + std::string(t != nullptr ? t->Name : r.Topology) +
                      " (反転)、全体の符号 " + (CascadeSign(design.Stages) < 0 ? "−" : "＋"));
  }
  if (r.BestPartSet) AddLine(text, "部品は各段の部品探索の最良の組");
  // A NaN GBW means ideal op-amps, as it does in CascadeOpAmp.
  AddLine(text, "オペアンプ: " + (std::isnan(settings.GbwHz)
                                      ? std::string("理想")
                                      : "GBW=" + EngFigureText(settings.GbwHz, "Hz")));
  // Only an even order gets the note that the ripple lies above H.
  if (chebyshev && r.Prototype.Order % 2 == 0) {
    AddLine(text, std::string("偶数次のチェビシェフ: ") + (lowPass ? "DC" : "高域") +
                      " で H、リップルはその上にあります");
  }
  AddLine(text, "段の順: 1次の段が先頭、続いて 2次の段を Q の小さい順に");
  AddLine(text, "");
  // Stages are numbered from 1 in the design's order, and each deviation compares the result with
  // that stage's target.
  for (std::size_t i = 0; i < design.Stages.size(); ++i) {
    const CascadeStage& stage = design.Stages[i];
    AddLine(text, "段 " + std::to_string(i + 1) + " (" + CascadeStageFormText(stage) + ")");
    AddLine(text, "  指定: " + TransferLine(stage.Target));
    AddLine(text, "  部品: " + PartsLine(stage, settings.Design.Kind));
    AddLine(text, "  結果: " + TransferLine(stage.Result) + "  (fo 誤差 " +
                      DeviationPercentText(stage.Result.Fo, stage.Target.Fo) + ", Q 誤差 " +
                      DeviationPercentText(stage.Result.Q, stage.Target.Q) + ")");
  }
  AddLine(text, "");
  AddLine(text, "全体の特性 (部品の値で)");
  const auto values = CascadeFigureValues(settings, design, figures);
  // The row index is cast to the enum, so rows print in the enum's declared order, Order first and
  // DelayPeak last, as long as kCascadeFigureRows equals the enum's count.
  for (std::size_t row = 0; row < kCascadeFigureRows; ++row) {
    AddLine(text,
            "  " + CascadeFigureCaption(static_cast<CascadeFigureRow>(row)) + ": " + values[row]);
  }
  return text;
}
