#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "engine/aids/part_search.h"
#include "engine/circuits/stage_circuit.h"
#include "ui/response/response_page.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TBackgroundRun;
class TBusyRow;

// The tab "部品探索": the sets of E-series parts closest to the last design's request, for the
// kind and form the main window analyses now, best first under a row of the parts the main
// window holds; "適用" hands the chosen set to the main window, which analyses it. The search
// runs off the window's thread and runs again only when its request changes.
// Two requests search for the same stage (whatever number of sets they ask for).
bool SearchesTheSameStage(const PartSearchRequest& a, const PartSearchRequest& b);

// A stage of another circuit than the main window's Sallen-Key (a cascade's multiple-feedback
// stage): its circuit and response, what to search for, and the parts it holds now.
struct TCircuitSearchStage {
  const StageCircuit* Circuit = nullptr;
  StageResponse Response = StageResponse::LowPass;
  CircuitSearchRequest Request;
  StageParts Parts;
};

class TPartSearchPage : public TResponsePage {
  Q_OBJECT
 public:
  // Hands a set, with the request it was searched for, to the main window or the cascade
  // window's stage; gives whether it was taken there.
  using TApply = std::function<bool(const PartSearchRequest& searched, const StageParts& parts)>;
  // The same for a set of a circuit's search.
  using TApplyCircuit =
      std::function<bool(const CircuitSearchRequest& searched, const StageParts& parts)>;

  // Whose parts the grey row shows and "適用" replaces: the main window's, or those of the
  // stage chosen in the cascade window.
  enum class TPartsHome { MainWindow, CascadeStage };

  explicit TPartSearchPage(TApply apply, TPartsHome home = TPartsHome::MainWindow,
                           QWidget* parent = nullptr);
  void ShowStage(const TResponseStage& stage) override;
  void ShowNothing() override;
  // Searches a stage through its circuit (engine/circuits) instead of the Sallen-Key search;
  // 適用 hands its sets to `apply`.
  void ShowCircuitStage(const TCircuitSearchStage& stage, TApplyCircuit apply);
  // No stage to search, with the reason in place of the request.
  void ShowUnavailable(const QString& reason);
  void StopRun() override;
  void ResumeRun() override;
  QString FileStem() const override { return QStringLiteral("part_search"); }
  std::string CsvText() const override;

  // The request of the sets shown or being searched for.
  const std::optional<PartSearchRequest>& Request() const { return request_; }
  // The sets shown, best first (row i + 1 of the table).
  const std::vector<PartSet>& Sets() const { return sets_; }
  TBackgroundRun* Run() const { return run_; }

  enum Column {
    ColumnR1,
    ColumnR2,
    ColumnR3,
    ColumnR4,
    ColumnC1,
    ColumnC2,
    ColumnFo,
    ColumnQ,
    ColumnH,
    ColumnFoError,
    ColumnQError,
    ColumnHError,
    ColumnC3,  // shown after C2, for a circuit that has one
    ColumnCount
  };

  QLabel* LabelRequest = nullptr;
  QSpinBox* SpinTop = nullptr;
  TBusyRow* Busy = nullptr;
  QTableWidget* TableSets = nullptr;
  QPushButton* ButtonApply = nullptr;

 private:
  void Search();
  void SearchCircuit();
  void ShowSets(const PartSearchResult& result);
  void ShowCircuitSets(const CircuitSearch& result);
  // The sets found, as the table shows them, best first.
  void FillSets(const QString& status);
  void ShowReferenceRow();
  void FillRow(int row, const CircuitPartSet& set);
  void ClearSets();
  void UpdateApplyButton();
  void ApplySelected();

  TApply apply_;
  TPartsHome home_;
  TBackgroundRun* run_ = nullptr;
  bool stoppedOnClose_ = false;
  std::optional<TResponseStage> stage_;
  std::optional<PartSearchRequest> request_;
  std::vector<PartSet> sets_;
  // A stage searched through its circuit, what was asked of it and what it found.
  std::optional<TCircuitSearchStage> circuit_;
  std::optional<CircuitSearchRequest> circuitRequest_;
  std::vector<CircuitPartSet> circuitSets_;
  TApplyCircuit applyCircuit_;
};
