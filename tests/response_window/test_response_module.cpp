// The response window's module seen from its own entry point, loaded into a process that has set
// the floating-point mask as the program does at start. The module must come to the verdict the
// main window and corvane-cli come to: parts whose intermediate values overflow give no result.
#include <QLabel>
#include <QPluginLoader>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <memory>

#include "engine/calculator/stage_analysis.h"
#include "engine/numeric/fp_exceptions.h"
#include "ui/response_api/response_window_api.h"

namespace {

struct TOverflowCase {
  const char* Name;
  FilterKind Kind;
  StageForm Form;
  StageParts Parts;
};

// Each stage overflows on the way to fo or Q (R1·R2, C1·C2, the ratios under the damping roots).
const TOverflowCase kOverflowCases[] = {
    {"low-pass follower, R1·R2 overflows",
     FilterKind::LowPass,
     StageForm::Follower,
     {1e300, 1e300, kNoValue, kNoValue, 1e-9, 1e-9}},
    {"high-pass follower, C1·C2 overflows",
     FilterKind::HighPass,
     StageForm::Follower,
     {1e3, 1e3, kNoValue, kNoValue, 1e300, 1e300}},
    {"low-pass gain stage, R1/R2 overflows",
     FilterKind::LowPass,
     StageForm::Gain,
     {1e300, 1e-300, 1e3, 1e3, 1e-9, 1e-9}},
    {"high-pass equal parts, the product overflows",
     FilterKind::HighPass,
     StageForm::EqualComponents,
     {1e200, 1e200, 1e3, 5e2, 1e200, 1e200}},
};

}  // namespace

class TestResponseModule : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // What the main window's creation does before any calculation.
    SetFloatingPointExceptionMask();
    Loader = std::make_unique<QPluginLoader>(QStringLiteral(CORVANE_RESPONSE_MODULE));
    Module = qobject_cast<TResponseModule*>(Loader->instance());
    QVERIFY2(Module != nullptr, qPrintable(Loader->errorString()));
  }

  void overflowingPartsGiveNoResult_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < static_cast<int>(std::size(kOverflowCases)); ++i) {
      QTest::newRow(kOverflowCases[i].Name) << i;
    }
  }
  void overflowingPartsGiveNoResult() {
    QFETCH(int, index);
    const TOverflowCase& c = kOverflowCases[index];
    // The engine as the main window and corvane-cli run it refuses the stage...
    QVERIFY(!AnalyseStage(c.Kind, c.Form, c.Parts).Valid);

    // ...and so does the window, handed the same parts through the module's entry point.
    QWidget owner;
    TResponseWindow* window = Module->MakeWindow(&owner, TResponseServices{});
    TResponseInput input;
    input.Valid = true;
    input.Kind = c.Kind;
    input.Form = c.Form;
    input.Parts = c.Parts;
    window->ShowStage(input);
    QWidget* widget = window->Widget();
    const auto* stack = widget->findChild<QStackedWidget*>(QStringLiteral("Stack"));
    QVERIFY(stack != nullptr);
    QVERIFY(stack->currentWidget() != widget->findChild<QTabWidget*>(QStringLiteral("Tabs")));
    QVERIFY(widget->findChild<QLabel*>(QStringLiteral("LabelNoResult"))->isVisibleTo(widget));
  }

 private:
  std::unique_ptr<QPluginLoader> Loader;
  TResponseModule* Module = nullptr;
};

QTEST_MAIN(TestResponseModule)
#include "test_response_module.moc"
