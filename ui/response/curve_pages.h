#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/response/stage_response.h"
#include "engine/response/step_response.h"
#include "engine/tolerance/spread_band.h"
#include "ui/response/curve_set.h"
#include "ui/response/response_page.h"

class TResponseChart;

// The curve pages of both windows: gain and phase, step response and group delay. Each draws
// the request (dashed) beside the result (solid) with their marks, and each stage thin and dotted
// when the set holds them, and samples its curves anew over the span the user zooms to. The
// response window hands them its stage, the cascade window a curve set of its own.

class TCurvePage : public TResponsePage {
  Q_OBJECT
 public:
  TCurvePage(TCurvePageLook look, QString stemEnd, QWidget* parent);

  // Draws the set's curves over its spans.
  void ShowCurves(const TCurveSet& curves) override;
  // Takes the curves away.
  void ShowNothing() override;
  // The set's stem with the page's own end ("lpf_step"); the end alone without a set.
  QString FileStem() const override;

 protected:
  // Samples the curves over lo..hi of the x axis and draws them.
  virtual void Resample(double lo, double hi) = 0;
  virtual void Clear() = 0;
  // Moves the charts to lo..hi and samples the curves there once.
  void ZoomTo(std::initializer_list<TResponseChart*> charts, double lo, double hi);
  // Samples the curves anew whenever the user zooms the chart, and zooms the partner (a chart
  // over the same x axis) with it.
  void FollowZoom(TResponseChart* chart, TResponseChart* partner = nullptr);

  const std::optional<TCurveSet>& Curves() const { return curves_; }
  const TCurvePageLook& Look() const { return look_; }

 private:
  TCurvePageLook look_;
  QString stemEnd_;
  std::optional<TCurveSet> curves_;
  bool zooming_ = false;
};

// Gain (dB) over phase (degrees), both over a logarithmic frequency axis that zooms as one.
class TFrequencyPage : public TCurvePage {
  Q_OBJECT
 public:
  explicit TFrequencyPage(const TCurvePageLook& look, QWidget* parent = nullptr);
  void ShowCurves(const TCurveSet& curves) override;
  std::string CsvText() const override;
  void ResetZoom() override;
  // The band of gain the samples of the tolerance spread cover, beneath the gain curves; taken
  // away by the next curves or an empty band.
  void ShowBand(const GainBand& band);

  TResponseChart* GainChart() const { return gain_; }
  TResponseChart* PhaseChart() const { return phase_; }

 private:
  void Resample(double lo, double hi) override;
  void Clear() override;
  TResponseChart* gain_ = nullptr;
  TResponseChart* phase_ = nullptr;
  std::vector<ResponsePoint> resultPoints_;
};

// The response to a unit step at t = 0.
class TStepPage : public TCurvePage {
  Q_OBJECT
 public:
  explicit TStepPage(const TCurvePageLook& look, QWidget* parent = nullptr);
  std::string CsvText() const override;
  void ResetZoom() override;

  TResponseChart* Chart() const { return chart_; }

 private:
  void Resample(double lo, double hi) override;
  void Clear() override;
  TResponseChart* chart_ = nullptr;
  std::vector<StepPoint> resultPoints_;
};

// The group delay over a logarithmic frequency axis.
class TGroupDelayPage : public TCurvePage {
  Q_OBJECT
 public:
  explicit TGroupDelayPage(const TCurvePageLook& look, QWidget* parent = nullptr);
  std::string CsvText() const override;
  void ResetZoom() override;

  TResponseChart* Chart() const { return chart_; }

 private:
  void Resample(double lo, double hi) override;
  void Clear() override;
  TResponseChart* chart_ = nullptr;
  std::vector<ResponsePoint> resultPoints_;
};
