#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class TBackgroundRun;

// A page's line of state under its entries: what the page shows or why it shows nothing, and,
// while a run of the page lasts long, a busy bar with the button that cancels it ("中止"). While
// the bar shows, the state ("計算中…") keeps one line and the bar gives way to it.
class TBusyRow : public QWidget {
  Q_OBJECT
 public:
  explicit TBusyRow(TBackgroundRun* run, QWidget* parent = nullptr);
  void SetStatus(const QString& text);

  QLabel* LabelStatus = nullptr;
  QProgressBar* Progress = nullptr;
  QPushButton* ButtonCancel = nullptr;

 signals:
  // The user cancelled the run (its result is thrown away).
  void Cancelled();

 private:
  void FitStatus();

  bool busy_ = false;
};
