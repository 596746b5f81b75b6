#pragma once

#include <QString>
#include <atomic>
#include <optional>

#include "engine/filter/cascade_design.h"
#include "engine/filter/cascade_figures.h"
#include "engine/filter/cascade_transfer.h"
#include "engine/stage/stage_transfer.h"

// What the cascade window asks for and what it shows: the entries read into a request, and the
// design with its curves' transfer functions and figures.

struct TCascadeEntry {
  CascadeRequest Request;
  // The order comes from the stop-band requirement (fs, As) instead of Request.Prototype.Order.
  bool FromStopBand = false;
  double FsHz = kNoValue;
  double AttenuationDb = kNoValue;
  OpAmpModel OpAmp = OpAmpModel::Ideal();
};

struct TCascadeResult {
  TCascadeEntry Entry;  // with the order the design took
  CascadeDesign Design;
  CascadeTransfer Requested;  // every stage ideal at its target
  CascadeTransfer Real;       // the parts, with the entered op-amp
  CascadeFigures Figures;
  // Where the stop frequency was given: fs, else NaN.
  double FsHz() const { return Entry.FromStopBand ? Entry.FsHz : kNoValue; }
};

struct TCascadeOutcome {
  std::optional<TCascadeResult> Result;
  QString Problem;  // why there is no result, in the window's words
};

// Designs the cascade of the entry (the minimum order first, when asked for by fs and As). A
// design asked to stop through `stop` ends early with no result.
TCascadeOutcome ComputeCascade(const TCascadeEntry& entry, const std::atomic<bool>* stop = nullptr);

// The response's name as the window shows it ("バターワース").
QString ResponseName(CascadeResponse response);
// The cutoff convention in words ("-3.01dB 点").
QString ConventionText(CutoffConvention convention, double levelDb);
