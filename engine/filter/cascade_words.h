#pragma once

#include <string>
#include <string_view>

#include "engine/filter/cascade_design.h"
#include "engine/filter/cascade_types.h"

// The cascade's words as the window and its report show them (UTF-8).

// The response's name ("バターワース").
std::string_view CascadeResponseTitle(CascadeResponse response);

// The cutoff convention with its level at fc in two places ("-3.01dB 点",
// "リップル帯域の端 (-0.50dB)").
std::string CutoffConventionText(CutoffConvention convention, double levelDb);

// A stage's order and form ("2次 フォロワ", "1次 利得付き").
std::string CascadeStageFormText(const CascadeStage& stage);
