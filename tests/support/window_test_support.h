#pragma once

#include <QLineEdit>
#include <QMessageBox>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QThreadPool>
#include <memory>
#include <optional>
#include <vector>

#include "engine/calculator/calc_state.h"
#include "ui/common/message_box.h"
#include "ui/main/form_main.h"

// One message box as the program put it up.
struct TShownBox {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons Buttons;
  QMessageBox::StandardButton Default = QMessageBox::NoButton;
  std::optional<QPoint> At;
  QPoint Pos;
  QSize Size;
  QRect Client;  // the box's client area, frame excluded
  bool HasParent = false;
};

// Answers every message box with OK instead of blocking, and keeps what each box showed.
class TMessageRecorder {
 public:
  explicit TMessageRecorder(TMessageBoxHooks hooks = {}) {
    hooks.Exec = [this](QMessageBox& box, std::optional<QPoint> at) {
      TShownBox shown;
      shown.Title = box.windowTitle();
      shown.Text = box.text();
      shown.Icon = box.icon();
      shown.Buttons = box.standardButtons();
      if (box.defaultButton() != nullptr) shown.Default = box.standardButton(box.defaultButton());
      shown.At = at;
      shown.Pos = box.pos();
      shown.Size = box.frameGeometry().size();
      shown.Client = box.geometry();
      shown.HasParent = box.parentWidget() != nullptr;
      Boxes.push_back(shown);
      return static_cast<int>(QMessageBox::Ok);
    };
    SetMessageBoxHooks(hooks);
  }
  ~TMessageRecorder() { SetMessageBoxHooks({}); }
  TMessageRecorder(const TMessageRecorder&) = delete;
  TMessageRecorder& operator=(const TMessageRecorder&) = delete;

  QStringList Texts() const {
    QStringList texts;
    for (const TShownBox& box : Boxes) texts << box.Text;
    return texts;
  }

  std::vector<TShownBox> Boxes;
};

// A fresh main window on a fresh calculation state, shown and active, as at program start.
inline TFormMain* MakeStartedWindow() {
  CalcState = TCalcState{};
  auto* form = new TFormMain();
  form->show();
  form->activateWindow();
  if (!QTest::qWaitForWindowActive(form)) qWarning("the main window did not become active");
  return form;
}

inline void TypeInto(QLineEdit* edit, const QString& text) {
  edit->clear();
  QTest::keyClicks(edit, text);
}

inline void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// The set-up every window test shares: before each test a fresh main window as at program start,
// with every message box answered and recorded; after it the window and whatever it owns (the
// help and response windows) are gone and no background run is left over. A test class derives
// from it; one that needs more calls these from its own init() and cleanup().
class TMainWindowTest : public QObject {
  Q_OBJECT

 protected slots:
  void init() {
    Recorder = std::make_unique<TMessageRecorder>();
    MakeStartedWindow();
  }
  void cleanup() {
    delete FormMain;
    FormMain = nullptr;
    // Runs still going have nobody to report to; they end before the next test.
    QThreadPool::globalInstance()->waitForDone();
    Recorder.reset();
  }

 protected:
  std::unique_ptr<TMessageRecorder> Recorder;
};
