#pragma once

#include <optional>
#include <vector>

#include "engine/response/stage_response.h"
#include "engine/response/step_response.h"
#include "engine/tolerance/spread_band.h"
#include "ui/response/response_page.h"

class TResponseChart;

// The response window's three curve pages: gain and phase, step response and group delay. Each
// draws the request (dashed) beside the result (solid) with their marks, and resamples its
// curves when the user zooms.

// Gain (dB) over phase (degrees), both over a logarithmic frequency axis that zooms as one.
class TFrequencyPage : public TResponsePage {
  Q_OBJECT
 public:
  explicit TFrequencyPage(QWidget* parent = nullptr);
  void ShowStage(const TResponseStage& stage) override;
  std::string CsvText() const override;
  QString FileStem() const override;
  void ResetZoom() override;
  // The band of gain the samples of the tolerance spread cover, beneath the gain curves; taken
  // away by the next stage or an empty band.
  void ShowBand(const GainBand& band);

  TResponseChart* GainChart() const { return gain_; }
  TResponseChart* PhaseChart() const { return phase_; }

 private:
  void Resample(double lo, double hi);
  TResponseChart* gain_ = nullptr;
  TResponseChart* phase_ = nullptr;
  std::optional<TResponseStage> stage_;
  std::vector<ResponsePoint> resultPoints_;
  bool syncing_ = false;
};

// The response to a unit step at t = 0.
class TStepPage : public TResponsePage {
  Q_OBJECT
 public:
  explicit TStepPage(QWidget* parent = nullptr);
  void ShowStage(const TResponseStage& stage) override;
  std::string CsvText() const override;
  QString FileStem() const override;
  void ResetZoom() override;

  TResponseChart* Chart() const { return chart_; }

 private:
  void Resample(double lo, double hi);
  TResponseChart* chart_ = nullptr;
  std::optional<TResponseStage> stage_;
  std::vector<StepPoint> resultPoints_;
  double untilS_ = 0;
};

// The group delay over a logarithmic frequency axis.
class TGroupDelayPage : public TResponsePage {
  Q_OBJECT
 public:
  explicit TGroupDelayPage(QWidget* parent = nullptr);
  void ShowStage(const TResponseStage& stage) override;
  std::string CsvText() const override;
  QString FileStem() const override;
  void ResetZoom() override;

  TResponseChart* Chart() const { return chart_; }

 private:
  void Resample(double lo, double hi);
  TResponseChart* chart_ = nullptr;
  std::optional<TResponseStage> stage_;
  std::vector<ResponsePoint> resultPoints_;
};

// The span of time the step page shows at first: long enough for both curves to settle.
double StepSpanS(const TResponseStage& stage);
