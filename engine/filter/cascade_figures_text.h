#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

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

// The row's caption. The cutoff's names its level ("遮断周波数 (-3.01dB)"), the same for every
// response and convention.
std::string CascadeFigureCaption(CascadeFigureRow row);

// What the cutoff is, in a sentence: for the window's tip and the report.
inline constexpr std::string_view kCutoffMeaningText =
    "通過域の利得 (低域通過は DC、高域通過は高域での利得。偶数次のチェビシェフはリップルの上端) "
    "から 3.01dB 下がる周波数。fc の位置 (リップル端、-6.02dB など) によらず同じ定義です";

// The values of a design of the settings, with the figures of its parts, row by row.
std::array<std::string, kCascadeFigureRows> CascadeFigureValues(const CascadeSettings& settings,
                                                                const CascadeDesign& design,
                                                                const CascadeFigures& figures);
