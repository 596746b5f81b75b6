#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "engine/stage/stage_transfer.h"
#include "ui/response_api/response_window_api.h"

class QCloseEvent;
class QLabel;
class QShowEvent;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class TFiguresTable;
class TResponsePage;

// The response window ("周波数特性"): the requested response beside the one the parts give, as
// gain and phase, step response and group delay, with a table of their figures, an entry for the
// op-amp's gain-bandwidth product and buttons that save the curve, the picture and the netlist.
// A window of its own owned by the main window; it follows the main window's commands.
class TFormResponse : public QWidget, public TResponseWindow {
  Q_OBJECT
 public:
  TFormResponse(QWidget* owner, TResponseServices services);

  QWidget* Widget() override { return this; }
  void ShowStage(const TResponseInput& input) override;

  // Adds a tab after those there are; the page is drawn with every stage from now on.
  void AddPage(TResponsePage* page, const QString& title);

  // The op-amp the GBW entry names: ideal when it is empty or holds no positive number.
  OpAmpModel EnteredOpAmp() const;

  QStackedWidget* Stack = nullptr;
  QTabWidget* Tabs = nullptr;
  QLabel* LabelNoResult = nullptr;
  QLineEdit* EditGbw = nullptr;
  QLabel* LabelGbwNote = nullptr;
  QLabel* LabelPartRange = nullptr;  // parts outside the values one can buy; hidden when none
  TFiguresTable* TableFigures = nullptr;
  QPushButton* ButtonReset = nullptr;
  QPushButton* ButtonSaveCsv = nullptr;
  QPushButton* ButtonSavePng = nullptr;
  QPushButton* ButtonSaveNetlist = nullptr;
  QPushButton* ButtonCascade = nullptr;  // opens the cascade window; needs no result

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Redraw();
  // CSV保存 is offered where the page in front has something to save.
  void UpdateSaveCsv();
  // The last design's request, kept beside a result that is not a design's own: while the parts
  // are a set applied from the search, or the request fields still hold that request.
  std::optional<TransferParameters> KeptRequest() const;
  bool ApplyParts(FilterKind kind, StageForm form, const StageParts& parts);
  TResponsePage* CurrentPage() const;
  void SaveCsv();
  void SavePng();
  void SaveNetlist();

  TResponseServices services_;
  TResponseInput input_;
  std::vector<TResponsePage*> pages_;
  // A set from the search is being applied; the stage it left, as the main window analysed it.
  bool applying_ = false;
  std::optional<TResponseInput> applied_;
};
