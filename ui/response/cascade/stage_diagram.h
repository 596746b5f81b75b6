#pragma once

#include <QWidget>
#include <string>

#include "engine/stage/filter_types.h"

// A small circuit diagram of the cascade's second-order stage in its topology, with the parts
// named as the stage table names them: the Sallen-Key stage (a follower, or with the gain
// resistors R3 and R4) and the multiple-feedback stage, low-pass or high-pass. Drawn with the
// window's palette; nothing before a design.
class TStageDiagram : public QWidget {
  Q_OBJECT
 public:
  explicit TStageDiagram(QWidget* parent = nullptr);

  // The stage to draw: its topology's key ("sk", "mfb"), its kind and whether it has the gain
  // resistors (Sallen-Key only).
  void ShowStage(const std::string& topology, FilterKind kind, bool gainResistors);
  void ShowNothing();

  // What is drawn, also as the property "drawing" (for tests, which do not link the window's
  // module): "sk-lpf", "sk-lpf-gain", "mfb-hpf", … or empty.
  QString Drawing() const { return drawing_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString drawing_;
  std::string topology_;
  FilterKind kind_ = FilterKind::LowPass;
  bool gain_ = false;
};
