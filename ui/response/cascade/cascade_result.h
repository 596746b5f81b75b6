#pragma once

#include <QString>
#include <atomic>
#include <optional>

#include "engine/filter/cascade_design.h"
#include "engine/filter/cascade_figures.h"
#include "engine/filter/cascade_settings.h"
#include "engine/filter/cascade_transfer.h"
#include "engine/stage/stage_transfer.h"

// What the cascade window shows: the request as the entries, the command line and the design
// files hold it, and its design with the curves' transfer functions and figures.

struct TCascadeResult {
  CascadeSettings Settings;  // with the order the design took
  CascadeDesign Design;
  CascadeTransfer Requested;  // every stage ideal at its target
  CascadeTransfer Real;       // the parts, with the request's op-amp
  CascadeFigures Figures;
};

struct TCascadeOutcome {
  std::optional<TCascadeResult> Result;
  QString Problem;  // why there is no result, in the window's words
};

// Designs the cascade of the request (the minimum order first, when fs and As are given). A
// design asked to stop through `stop` ends early with no result.
TCascadeOutcome ComputeCascade(CascadeSettings settings, const std::atomic<bool>* stop = nullptr);

// The curves and figures of a design of the request, as it stands (its problem, if it has one).
TCascadeOutcome CascadeOutcomeOf(const CascadeSettings& settings, CascadeDesign design);

// The response's name as the window shows it ("バターワース").
QString ResponseName(CascadeResponse response);
// The cutoff convention in words ("-3.01dB 点").
QString ConventionText(CutoffConvention convention, double levelDb);
