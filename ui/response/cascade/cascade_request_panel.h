#pragma once

#include <QWidget>

#include "ui/response/cascade/cascade_result.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The cascade window's entries: the kind, the response, the order or the stop-band requirement,
// fc, the Chebyshev ripple and cutoff, the topology of the second-order stages, the gain, the
// reference impedance, the E-series, the equal-component form (Sallen-Key only), the best part set
// and the op-amp's GBW. Numbers are engineering text.
class TCascadeRequestPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TCascadeRequestPanel(QWidget* parent = nullptr);

  // The entries as they stand. Text that is no number reads as NaN, which the design refuses;
  // a GBW that is no positive number is a problem of its own (empty: the ideal op-amp), and so
  // is a stop band chosen with neither fs nor As a number (the engine's words).
  CascadeSettings Read(QString& problem) const;
  // Puts a request into the entries, each number as text that reads back to the same value
  // (an opened design file's request). Entries the request does not use keep their text.
  void ShowSettings(const CascadeSettings& settings);

  QRadioButton* RadioLpf = nullptr;
  QRadioButton* RadioHpf = nullptr;
  QComboBox* ComboResponse = nullptr;
  QComboBox* ComboTopology = nullptr;  // the second-order stages' circuit
  QRadioButton* RadioOrder = nullptr;
  QSpinBox* SpinOrder = nullptr;
  QRadioButton* RadioStopBand = nullptr;
  QLineEdit* EditFs = nullptr;
  QLineEdit* EditAs = nullptr;
  QLineEdit* EditFc = nullptr;
  QLineEdit* EditRipple = nullptr;
  QComboBox* ComboCutoff = nullptr;
  QLineEdit* EditH = nullptr;
  QLineEdit* EditZ = nullptr;
  QComboBox* ComboER = nullptr;
  QComboBox* ComboEC = nullptr;
  QCheckBox* CheckEqual = nullptr;
  QCheckBox* CheckBest = nullptr;
  QLineEdit* EditGbw = nullptr;
  QPushButton* ButtonCalc = nullptr;

 private:
  // Enables what the response and the order's source use. The cutoff's list, of use to the
  // Chebyshev response only, shows the position of fc that the other responses have while it
  // is disabled, and the Chebyshev choice again when it is enabled.
  void UpdateEnabled();
  // Whether the second-order stages are Sallen-Key stages.
  bool SallenKey() const;

  int cutoffChoice_ = 0;
};
