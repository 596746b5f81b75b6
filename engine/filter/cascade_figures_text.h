#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "engine/filter/cascade_design.h"
#include "engine/filter/cascade_figures.h"
#include "engine/filter/cascade_settings.h"

// The figures of the whole filter built from its parts as the cascade window's table and the
// report list them (UTF-8): a caption and a value for each row, numbers as engineering text with
// units, levels and shares as plain numbers ("0.274dB", "10.83%"), "—" where a figure does not
// apply (the attenuation at fs without fs, the group delay at DC of a high-pass).

enum class CascadeFigureRow {
  Order,
  Gain,
  Cutoff,
  Ripple,
  Attenuation,
  Deviation,
  Overshoot,
  Settling,
  DelayAtDc,
  DelayPeak,
};
inline constexpr std::size_t kCascadeFigureRows = 10;

// The row's caption. The cutoff's names the level of the design's convention when one is given
// ("遮断周波数 (-3.01dB)").
std::string CascadeFigureCaption(CascadeFigureRow row,
                                 std::optional<double> cutoffLevelDb = std::nullopt);

// The values of a design of the settings, with the figures of its parts, row by row.
std::array<std::string, kCascadeFigureRows> CascadeFigureValues(const CascadeSettings& settings,
                                                                const CascadeDesign& design,
                                                                const CascadeFigures& figures);
