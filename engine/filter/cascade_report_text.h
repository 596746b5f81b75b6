#pragma once

#include <string>

#include "engine/filter/cascade_design.h"
#include "engine/filter/cascade_figures.h"
#include "engine/filter/cascade_settings.h"

// The cascade as plain text for the printer, the clipboard and `corvane-cli cascade --report`
// (UTF-8): the request and its cutoff convention, the order of the stages, every stage's target,
// parts and result, and the figures of the whole filter as the window's table lists them. Every
// line ends in a line feed.
//
// `settings` hold the order the design took, `design` is their design without a problem (its
// stages as built), and `figures` are those of its parts with the settings' op-amp.
std::string CascadeReportText(const CascadeSettings& settings, const CascadeDesign& design,
                              const CascadeFigures& figures);
