/*
 * Turns the cascade's enums and stages into the Japanese words that the window and report show. It
 * gives a response's name, a cutoff convention with its level in two decimals, and a stage's order
 * followed by either its form or, for a circuit that is not Sallen–Key, its topology's listed
 * name.
 */
#include "engine/filter/cascade_words.h"

#include "engine/circuits/stage_circuits.h"
#include "engine/numeric/figure_text.h"

std::string_view CascadeResponseTitle(CascadeResponse response) {
  switch (response) {
    case CascadeResponse::Butterworth:
      return "バターワース";
    case CascadeResponse::Bessel:
      return "ベッセル";
    case CascadeResponse::Chebyshev:
      return "チェビシェフ";
    case CascadeResponse::LinkwitzRiley:
      return "リンクウィッツ・ライリー";
  }
  // Reached only for a value outside the enum, and the caller then gets an empty view.
  return {};
}

std::string CutoffConventionText(CutoffConvention convention, double levelDb) {
  const std::string level = DecimalText(levelDb, 2) + "dB";
  switch (convention) {
    case CutoffConvention::ThreeDb:
    case CutoffConvention::SixDb:
      return level + " 点";
    case CutoffConvention::RippleEdge:
      return "リップル帯域の端 (" + level + ")";
  }
  return {};
}

std::string CascadeStageFormText(const CascadeStage& stage) {
  const std::string order = stage.Order == 1 ? "1次" : "2次";
  // Another topology than the main window's Sallen-Key: its name.
  if (stage.Circuit != nullptr && stage.Circuit->Topology() != "sk") {
    // A null circuit, the "sk" circuit and any topology FindTopology does not find all fall
    // through to the form words below.
    if (const TopologyName* t = FindTopology(stage.Circuit->Topology())) {
      return order + " " + std::string(t->Name);
    }
  }
  switch (stage.Form) {
    case StageForm::Follower:
      return order + " フォロワ";
    case StageForm::Gain:
      return order + " 利得付き";
    case StageForm::EqualComponents:
      return order + " 等定数";
  }
  return order;
}
