#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <string>

#include "ui/response/response_stage.h"

// One tab of the response window. The window hands every page the stage it shows; the save
// buttons save what the page in front holds. A new tab is a class derived from this one, added
// with TFormResponse::AddPage.
class TResponsePage : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

  // Redraws the page for a stage with a result.
  virtual void ShowStage(const TResponseStage& stage) = 0;
  // The main window has no result to show: the page stops what it was working on.
  virtual void ShowNothing() {}
  // The page's result curve as CSV text; empty when the page has no curve to save.
  virtual std::string CurveCsv() const { return {}; }
  // The start of the names offered for saving the page ("lpf_response").
  virtual QString FileStem() const = 0;
  // The picture saved as PNG: the page as shown.
  virtual QImage Picture() { return grab().toImage(); }
  // Back to the whole curve after zooming.
  virtual void ResetZoom() {}
};
