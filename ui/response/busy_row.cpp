#include "ui/response/busy_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "ui/response/background_run.h"

TBusyRow::TBusyRow(TBackgroundRun* run, QWidget* parent) : QWidget(parent) {
  LabelStatus = new QLabel;
  LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
  LabelStatus->setWordWrap(true);
  Progress = new QProgressBar;
  Progress->setObjectName(QStringLiteral("Progress"));
  // The calculations tell no progress: the bar only shows that one is running.
  Progress->setRange(0, 0);
  Progress->setTextVisible(false);
  Progress->setMinimumWidth(24);
  Progress->setMaximumWidth(120);
  Progress->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  ButtonCancel = new QPushButton(QStringLiteral("中止"));
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setToolTip(QStringLiteral("計算を中止します"));
  ButtonCancel->setAutoDefault(false);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(LabelStatus, 1);
  layout->addWidget(Progress);
  layout->addWidget(ButtonCancel);
  Progress->setVisible(false);
  ButtonCancel->setVisible(false);
  // The row keeps its height when the bar comes and goes.
  setMinimumHeight(ButtonCancel->sizeHint().height());

  connect(run, &TBackgroundRun::BusyChanged, this, [this](bool busy) {
    busy_ = busy;
    FitStatus();
    Progress->setVisible(busy);
    ButtonCancel->setVisible(busy);
  });
  connect(ButtonCancel, &QPushButton::clicked, this, [this, run] {
    run->Cancel();
    emit Cancelled();
  });
}

void TBusyRow::SetStatus(const QString& text) {
  LabelStatus->setText(text);
  FitStatus();
}

void TBusyRow::FitStatus() {
  // A short word beside the bar: the room of its one line. Otherwise the label may wrap.
  LabelStatus->setMinimumWidth(
      busy_ ? LabelStatus->fontMetrics().horizontalAdvance(LabelStatus->text()) + 2 : 0);
}
