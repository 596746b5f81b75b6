#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "engine/aids/part_search.h"
#include "ui/response/cascade/cascade_result.h"
#include "ui/response_api/response_window_api.h"

class QCheckBox;
class QCloseEvent;
class QLabel;
class QShowEvent;
class QPushButton;
class QTabWidget;
class TBackgroundRun;
class TBusyRow;
class TCascadeFiguresTable;
class TCascadeGbwPage;
class TCascadeSpreadPage;
class TPartSearchPage;
class TCascadeRequestPanel;
class TCascadeStageTable;
class TStageDiagram;
class TResponsePage;

// The cascade window ("多段フィルタ設計"): a filter of a standard response and any order up to
// 10 split into stages (Sallen-Key or multiple-feedback), each rounded to the chosen series. The
// entries on the left; the whole filter's curves (request dashed, parts solid, each stage thin on
// request) with their figures and a diagram of the stages' circuit beside them; the stages in a
// table below; copy, print and the saves. The design runs off the window's thread, with the busy
// bar and 中止 when it lasts; closing the window stops it.
class TFormCascade : public QWidget {
  Q_OBJECT
 public:
  TFormCascade(QWidget* owner, TResponseServices services);
  ~TFormCascade() override;

  // Designs what the entries ask for (the 定数計算 button).
  void Calculate();
  // The design shown now; nothing before the first or after a refused one.
  const std::optional<TCascadeResult>& Result() const { return result_; }

  TCascadeRequestPanel* Request = nullptr;
  QTabWidget* Tabs = nullptr;
  TCascadeSpreadPage* Spread = nullptr;
  TCascadeGbwPage* Gbw = nullptr;
  TPartSearchPage* Search = nullptr;
  TCascadeFiguresTable* TableFigures = nullptr;
  TCascadeStageTable* TableStages = nullptr;
  TStageDiagram* StageDiagram = nullptr;  // the second-order stage's circuit, beside the figures
  QLabel* LabelConvention = nullptr;
  QLabel* LabelOrder = nullptr;
  QCheckBox* CheckStages = nullptr;
  TBusyRow* Busy = nullptr;
  QPushButton* ButtonReset = nullptr;
  QPushButton* ButtonCopy = nullptr;
  QPushButton* ButtonPrint = nullptr;
  QPushButton* ButtonSaveCsv = nullptr;
  QPushButton* ButtonSavePng = nullptr;
  QPushButton* ButtonSaveNetlist = nullptr;
  QPushButton* ButtonSaveDesign = nullptr;
  QPushButton* ButtonOpenDesign = nullptr;

 signals:
  // A design has been shown, or refused (for tests and for pages that follow the design).
  void ResultChanged();

 protected:
  // Closing stops the design and whatever run of a page is going (the spread, the part search);
  // showing the window again resumes the pages' runs that start anew.
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The constructor's steps, in order.
  void SetupWindow();
  void CreateEntries();
  void CreatePages();
  void CreateSide();
  void CreateStageTable();
  void LayoutControls();
  void ConnectHandlers();

  void Show(const TCascadeOutcome& outcome);
  void Redraw();
  // The pages that follow the whole design (the aids) start anew with every design and every
  // stage changed (not with the stage curves' check box); the part search moves to the first
  // second-order stage and searches for it as it now stands.
  void ShowAids();
  // The second-order stage chosen in the stage table, else null.
  const CascadeStage* ChosenStage() const;
  // The part search of the chosen stage, for its target with the design's series; searched
  // again with every design, every file opened and every other stage chosen, and emptied when
  // no second-order stage is chosen.
  void ShowSearch();
  // The diagram of the design's second-order stage.
  void ShowStageDiagram(const CascadeDesign& design, const CascadeRequest& request);
  // Puts a set the part search found into the chosen stage and redraws the whole filter; refused
  // when the set was searched for another stage than the one chosen now.
  bool ApplyToStage(const PartSearchRequest& searched, const StageParts& parts);
  // The same for a set of the search of a stage's own circuit (another topology than
  // Sallen-Key), and what a stage asks of that search.
  bool ApplyCircuitSetToStage(const CircuitSearchRequest& searched, const StageParts& parts);
  static CircuitSearchRequest CircuitSearchFor(const CascadeStage& stage,
                                               const CascadeRequest& request);
  // Puts an applied set and what it gives into the chosen stage and shows the changed design.
  bool PutPartsIntoStage(const StageParts& parts, const TransferParameters& result);
  TResponsePage* CurrentPage() const;
  // CSV保存 is for a page that has a result to save as CSV (not the spread's or the GBW's).
  void UpdateSaveCsv();
  void SaveCsv();
  void SavePng();
  void SaveNetlist();
  void SaveDesign();
  // Reads a design file off the window's thread and designs again from its request; a refused
  // file is named in a warning and leaves the window as it was.
  void OpenDesign();

  TResponseServices services_;
  TBackgroundRun* run_ = nullptr;
  // Every tab, in order.
  std::vector<TResponsePage*> pages_;
  std::optional<TCascadeResult> result_;
};
