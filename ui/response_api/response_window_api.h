#pragma once

#include <QString>
#include <QtPlugin>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/stage/filter_types.h"

class QWidget;

// What passes between the program and the response window, which lives in a module of its own
// (loaded on first use, so that Qt Charts is not loaded at start). Plain values go in; the window
// reaches nothing of the program but these.

// What the last design command asked for and rounded with, as the main window still holds it
// after later analyses: the part search looks for the sets closest to it.
struct TDesignSettings {
  TransferParameters Request;  // fo, Q and the gain the stage is to give (3 - 1/Q for equal parts)
  std::int32_t ESeriesR = 0;   // 0: not rounded (∞)
  std::int32_t ESeriesC = 0;
  double ReferenceZ = kNoValue;  // the reference impedance now in the main window
};

// The stage as the main window has it after its last command.
struct TResponseInput {
  // The last command ended with a result and the fields hold parts that make a stage.
  bool Valid = false;
  FilterKind Kind = FilterKind::LowPass;
  StageForm Form = StageForm::Follower;
  StageParts Parts;
  // What was asked for, when the last command was a design.
  std::optional<TransferParameters> Request;
  // The last design's request and settings, also after later analyses; nothing before the first
  // design with a valid request.
  std::optional<TDesignSettings> LastDesign;
  // The main window's fo, Q and H fields still hold the last design's request.
  bool RequestFieldsHeld = false;
};

// What the window asks of the program.
struct TResponseServices {
  // Shows a warning in the program's message box over the given window.
  std::function<void(QWidget* window, const QString& text)> Warn;
  // The name to save under, as the user chooses it; empty when the user cancels.
  std::function<QString(QWidget* window, const QString& caption, const QString& suggestedName,
                        const QString& filter)>
      ChooseSaveFileName;
  // The name of a file to open, as the user chooses it; empty when the user cancels.
  std::function<QString(QWidget* window, const QString& caption, const QString& suggestedName,
                        const QString& filter)>
      ChooseOpenFileName;
  // Writes the parts into the main window's component fields (R3 and R4 only for a form with
  // gain resistors) and runs the analysis command there, as its button does. Refused with a
  // warning over the given window, and nothing written, when the main window would not analyse
  // them as a stage of this kind and form. Gives whether the analysis left a result.
  std::function<bool(QWidget* window, FilterKind kind, StageForm form, const StageParts& parts)>
      ApplyParts;
  // Prints plain text through the program's print path (its print dialog first); a failure is
  // shown over the given window.
  std::function<void(QWidget* window, const QString& text)> PrintText;
  // Puts plain text on the clipboard; a failure is shown over the given window.
  std::function<void(QWidget* window, const QString& text)> CopyText;
  // Opens the cascade window ("多段フィルタ設計"), or brings it to the front.
  std::function<void()> ShowCascade;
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
  // Makes the cascade window, owned by the given window.
  virtual QWidget* MakeCascadeWindow(QWidget* owner, const TResponseServices& services) = 0;
};

#define CORVANE_RESPONSE_MODULE_IID "org.corvane.ResponseModule/1.3"
Q_DECLARE_INTERFACE(TResponseModule, CORVANE_RESPONSE_MODULE_IID)
