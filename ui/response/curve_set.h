#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <optional>
#include <vector>

#include "engine/filter/cascade_transfer.h"

// What a window hands its curve pages (gain and phase, step, group delay): the filters whose
// curves they draw, the marks on them, the spans shown at first and the names to save under.
// The response window makes one from its stage, the cascade window from its design; the pages
// sample the curves themselves, over whatever span is in view.

// The marks a page draws on one curve, as (x, y) in the chart's units.
struct TCurveMarks {
  QList<QPointF> Gain;
  QList<QPointF> Phase;
  QList<QPointF> Step;
  QList<QPointF> GroupDelay;
};

// One of the two curves of every chart: its filter and its marks.
struct TCurve {
  CascadeTransfer Transfer;
  TCurveMarks Marks;
};

// Which of the engine's step functions sample the step: a single stage's own (NaN outputs where
// the step cannot be computed), whose numbers the response window shows and saves, or a
// cascade's (no curve then; from rest, its whole curve at even steps).
enum class TSampling { Stage, Cascade };

struct TCurveSet {
  std::optional<TCurve> Request;  // dashed; none for parts without a request
  TCurve Result;                  // solid: what the parts give
  // Thin dotted curves beneath the two, one per stage of the result; none when empty.
  std::vector<CascadeTransfer> Stages;
  TSampling Sampling = TSampling::Cascade;

  // The frequencies and times shown at first and after 全体表示, and how many points a curve
  // takes over the span in view.
  double FromHz = 0;
  double ToHz = 0;
  int SweepPoints = 0;
  double StepUntilS = 0;
  int StepPoints = 0;

  // The result's pass-band gain (dB): the gain chart says so when the result in view stays below
  // its half-power level. NaN for no such note.
  double PassBandDb = kNoValue;

  // The start of the names offered for saving ("lpf" gives "lpf_response", "lpf_step", ...).
  QString Stem;
};

// How one window captions its curve pages' charts.
struct TCurvePageLook {
  // The charts' object names.
  QString GainName;
  QString PhaseName;
  QString StepName;
  QString DelayName;
  QString StepTitle;  // the step chart's y axis
  // The phase and group delay charts name the fo marks in their legends; otherwise the phase
  // chart shows no legend.
  bool FoMarksNamed = false;
  // The most the gain and phase axes span when fitted to the curves.
  double GainSpanDb = 0;
  double PhaseSpanDeg = 0;
};
