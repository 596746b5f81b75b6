#pragma once

#include <QString>
#include <QtPlugin>
#include <functional>
#include <optional>

#include "engine/filter_types.h"

class QWidget;

// What passes between the program and the response window, which lives in a module of its own
// (loaded on first use, so that Qt Charts is not loaded at start). Plain values go in; the window
// reaches nothing of the program but these.

// The stage as the main window has it after its last command.
struct TResponseInput {
  // The last command ended with a result and the fields hold parts that make a stage.
  bool Valid = false;
  FilterKind Kind = FilterKind::LowPass;
  StageForm Form = StageForm::Follower;
  StageParts Parts;
  // What was asked for, when the last command was a design.
  std::optional<TransferParameters> Request;
};

// What the window asks of the program.
struct TResponseServices {
  // Shows a warning in the program's message box over the given window.
  std::function<void(QWidget* window, const QString& text)> Warn;
  // The name to save under, as the user chooses it; empty when the user cancels.
  std::function<QString(QWidget* window, const QString& caption, const QString& suggestedName,
                        const QString& filter)>
      ChooseSaveFileName;
};

// The response window as the program sees it.
class TResponseWindow {
 public:
  virtual ~TResponseWindow() = default;
  virtual QWidget* Widget() = 0;
  // Redraws for the stage, or shows that there is no result.
  virtual void ShowStage(const TResponseInput& input) = 0;
};

// The module's entry: makes the window, owned by the given window.
class TResponseModule {
 public:
  virtual ~TResponseModule() = default;
  virtual TResponseWindow* MakeWindow(QWidget* owner, const TResponseServices& services) = 0;
};

#define CORVANE_RESPONSE_MODULE_IID "org.corvane.ResponseModule/1.0"
Q_DECLARE_INTERFACE(TResponseModule, CORVANE_RESPONSE_MODULE_IID)
