#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <string>

#include "ui/response/response_stage.h"

struct TCascadeResult;
struct TCurveSet;

// One tab of the response window or of the cascade window. The response window hands every page
// the stage it shows and its curves; the cascade window hands every page its curves and its design.
// Each page takes what it draws from and lets the rest pass. In both windows the save buttons save
// what the page in front holds, 全体表示 resets every page, and closing the window stops every
// page's run. A new tab of the response window is a class derived from this one, added with
// TFormResponse::AddPage.
class TResponsePage : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

  // Redraws the page for a stage with a result.
  virtual void ShowStage(const TResponseStage& /*stage*/) {}
  // Redraws the page for the curves of the window's stage (made once for all pages after
  // ShowStage) or of the cascade window's design (each time it or the choice of curves changes).
  virtual void ShowCurves(const TCurveSet& /*curves*/) {}
  // Starts the page anew for the cascade window's design (each time a design is shown or a stage
  // of it changed).
  virtual void ShowCascade(const TCascadeResult& /*result*/) {}
  // The window has no result to show: the page stops what it was working on.
  virtual void ShowNothing() {}
  // What CSV保存 saves from the page, its result curve or its table, as CSV text; empty when the
  // page has nothing to save (ContentChanged tells when that may have changed).
  virtual std::string CsvText() const { return {}; }
  virtual bool HasCsv() const { return !CsvText().empty(); }
  // The start of the names offered for saving the page ("lpf_response").
  virtual QString FileStem() const = 0;
  // The picture saved as PNG: the page as shown.
  virtual QImage Picture() { return grab().toImage(); }
  // Back to the whole curve after zooming.
  virtual void ResetZoom() {}
  // The window closes: a run still going stops, to start anew with ResumeRun when the window
  // shows again.
  virtual void StopRun() {}
  virtual void ResumeRun() {}

 signals:
  // What CsvText gives may have changed (a run ended or was cleared).
  void ContentChanged();
};
