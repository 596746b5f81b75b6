// The main window as the user meets it: controls, layout, font, modes, clearing and the keys
// that move the focus.

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleOption>
#include <QTest>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/calculator/calc_state.h"
#include "tests/support/window_test_support.h"
#include "ui/common/x11_frame_extents.h"
#include "ui/main/form_help.h"
#include "ui/main/form_main.h"
#include "ui/main/main_view.h"

namespace {

// Looks a control up by object name anywhere below the main window, since findChild searches
// recursively. When nothing matches, it logs a warning and returns null, so a data row with a
// misspelt name fails its QVERIFY instead of crashing.
QWidget* Control(const QString& name) {
  auto* control = FormMain->findChild<QWidget*>(name);
  if (control == nullptr) qWarning("no control named %s", qPrintable(name));
  return control;
}

// Returns the object name of the widget that has application focus, or "(none)" when no widget has
// it, so a lost focus shows up as text in a failed comparison rather than as a null dereference.
QString FocusName() {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr ? focus->objectName() : QStringLiteral("(none)");
}

// Collects the names of the visible diagrams in a fixed order and joins them with commas. One
// shown diagram gives its name alone, two would give for example "ImageLPF,ImageHPF", and none
// gives an empty string, so comparing with a single name also proves the other three are hidden.
QString VisibleDiagram() {
  QStringList visible;
  for (QLabel* image :
       {FormMain->ImageLPF, FormMain->ImageLPF2, FormMain->ImageHPF, FormMain->ImageHPF2}) {
    if (image->isVisible()) visible << image->objectName();
  }
  return visible.join(QLatin1Char(','));
}

// "shown" or "hidden" for the R3 and R4 fields with their labels, which always go together.
QString GainFields() {
  int shown = 0;
  for (QWidget* control : std::initializer_list<QWidget*>{FormMain->EditR3, FormMain->EditR4,
                                                          FormMain->LabelR3, FormMain->LabelR4}) {
    shown += control->isVisible() ? 1 : 0;
  }
  // A partial count yields "mixed", which matches neither expected value, so a test comparing with
  // "shown" or "hidden" also catches a field shown without its label.
  return shown == 4   ? QStringLiteral("shown")
         : shown == 0 ? QStringLiteral("hidden")
                      : QStringLiteral("mixed");
}

// Sets up a mode through the controls, as a user would.
void ChooseMode(bool lpf, bool equal, const QString& h) {
  // H is typed before any click because the view reads H only when a click refreshes it. LPF is
  // the start selection, so only HPF needs a click; the box starts unticked, so one click ticks
  // it.
  TypeInto(FormMain->EditH, h);
  if (!lpf) QTest::mouseClick(FormMain->RadioButtonHPF, Qt::LeftButton);
  if (equal) QTest::mouseClick(FormMain->CheckBoxR1eqR2, Qt::LeftButton);
}

void EnterOutputButtons() {
  // Enables the output buttons directly, without a calculation, so a test can then see whether a
  // later action disables them.
  FormMain->ButtonPrint->setEnabled(true);
  FormMain->ButtonCopy->setEnabled(true);
}

}  // namespace

// The slots drive the main window through its controls and read back its widgets and the shared
// CalcState. Each _data slot feeds rows to the slot of the same name, which runs once per row.
class TestFormMain : public TMainWindowTest {
  Q_OBJECT

 private slots:

  void startState() {
    QCOMPARE(FormMain->windowTitle(), QStringLiteral("Corvane Ver1.02"));
    QCOMPARE(FormMain->EditFo->text(), QStringLiteral("1k"));
    QCOMPARE(FormMain->EditQ->text(), QStringLiteral("1.0"));
    QCOMPARE(FormMain->EditH->text(), QStringLiteral("1.0"));
    QCOMPARE(FormMain->EditStdR->text(), QStringLiteral("10K"));
    QCOMPARE(FormMain->ComboBoxER->currentText(), QStringLiteral("24"));
    QCOMPARE(FormMain->ComboBoxEC->currentText(), QStringLiteral("12"));
    for (QLineEdit* empty :
         {FormMain->EditR1, FormMain->EditR2, FormMain->EditR3, FormMain->EditR4, FormMain->EditC1,
          FormMain->EditC2, FormMain->EditFor, FormMain->EditQr, FormMain->EditHr}) {
      QVERIFY2(empty->text().isEmpty(), qPrintable(empty->objectName()));
    }
    QVERIFY(FormMain->RadioButtonLpf->isChecked());
    QVERIFY(!FormMain->RadioButtonHPF->isChecked());
    QVERIFY(!FormMain->CheckBoxR1eqR2->isChecked());
    // The check box caption holds a CR LF pair between the two equalities, so its text must match
    // with that line break included.
    QCOMPARE(FormMain->CheckBoxR1eqR2->text(), QStringLiteral("R1=R2\r\nC1=C2"));
    QCOMPARE(VisibleDiagram(), QStringLiteral("ImageLPF"));
    QCOMPARE(GainFields(), QStringLiteral("hidden"));
    QVERIFY(FormMain->EditH->isVisible() && FormMain->LabelH->isVisible());
    QVERIFY(!FormMain->ButtonPrint->isEnabled());
    QVERIFY(!FormMain->ButtonCopy->isEnabled());
    QCOMPARE(FocusName(), QStringLiteral("EditFo"));

    // The window and CalcState are checked apart. HIn stays 0 while EditH shows 1.0, so the field
    // text is not yet in the state at start.
    QVERIFY(CalcState.IsLPF);
    QVERIFY(!CalcState.EqualMode);
    QVERIFY(!CalcState.ResultValid);
    QVERIFY(!CalcState.FromDesign);
    QCOMPARE(CalcState.HIn, 0.0);
  }

  void controlGeometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // Each row gives a control's geometry relative to its parent as left, top, width and height.
    // The row name doubles as the object name that Control looks up.
    const auto row = [](const char* name, int left, int top, int width, int height) {
      QTest::newRow(name) << QString::fromLatin1(name) << QRect(left, top, width, height);
    };
    row("EditFo", 44, 35, 81, 21);
    row("EditQ", 44, 62, 81, 21);
    row("EditH", 44, 89, 81, 21);
    row("EditR1", 44, 144, 81, 21);
    row("EditR2", 44, 171, 81, 21);
    row("EditR3", 44, 198, 81, 21);
    row("EditFor", 163, 35, 81, 21);
    row("EditQr", 163, 62, 81, 21);
    row("EditHr", 163, 89, 81, 21);
    row("EditC1", 163, 144, 81, 21);
    row("EditC2", 163, 171, 81, 21);
    row("EditR4", 163, 198, 81, 21);
    row("ComboBoxER", 291, 35, 50, 21);
    row("ComboBoxEC", 291, 62, 50, 21);
    row("EditStdR", 291, 119, 50, 21);
    row("CheckBoxR1eqR2", 291, 155, 70, 26);
    row("ButtonClr", 290, 198, 55, 25);
    row("RadioButtonLpf", 295, 266, 45, 17);
    row("RadioButtonHPF", 295, 289, 45, 17);
    row("ButtonCalc", 21, 360, 67, 25);
    row("ButtonTF", 92, 360, 67, 25);
    row("ButtonPrint", 163, 360, 55, 25);
    row("ButtonCopy", 222, 360, 55, 25);
    row("ButtonExit", 290, 360, 55, 25);
    row("Label17", 44, 16, 81, 13);
    row("Label16", 163, 16, 81, 13);
    row("Label18", 262, 16, 99, 13);
    row("Label2", 22, 38, 20, 13);
    row("Label3", 22, 65, 20, 13);
    row("LabelH", 22, 92, 20, 13);
    row("Label21", 141, 38, 20, 13);
    row("Label22", 141, 65, 20, 13);
    row("Label4", 141, 92, 20, 13);
    row("Label10", 265, 38, 20, 13);
    row("Label13", 265, 65, 20, 13);
    row("Label1", 268, 102, 93, 13);
    row("LabelR", 44, 127, 81, 13);
    row("LabelC", 163, 127, 81, 13);
    row("LabelR1", 21, 147, 21, 13);
    row("LabelR2", 22, 174, 20, 13);
    row("LabelR3", 22, 201, 20, 13);
    row("LabelC1", 141, 147, 20, 13);
    row("LabelC2", 141, 174, 20, 13);
    row("LabelR4", 141, 201, 20, 13);
    row("Label19", 287, 334, 50, 13);
    // All four diagrams share one rectangle, 230 by 113 at 44, 234. VisibleDiagram checks
    // elsewhere that only one of them is shown at a time.
    row("ImageLPF", 44, 234, 230, 113);
    row("ImageLPF2", 44, 234, 230, 113);
    row("ImageHPF", 44, 234, 230, 113);
    row("ImageHPF2", 44, 234, 230, 113);
  }
  void controlGeometry() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QWidget* control = Control(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), geometry);
  }

  void captionsAndHints_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("alignment");
    // The alignment defaults to no flag and is used only by rows that are not labels;
    // captionsAndHints compares alignment only for QLabel controls, so those zeros are never
    // checked. An empty hint requires the control to have no tooltip.
    const auto row = [](const char* name, const char* caption, const char* hint,
                        Qt::Alignment alignment = {}) {
      QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption)
                          << QString::fromUtf8(hint) << static_cast<int>(alignment);
    };
    const Qt::Alignment centred = Qt::AlignHCenter;
    const Qt::Alignment right = Qt::AlignRight;
    row("Label17", "指定値", "要求する伝達関数", centred);
    row("Label16", "結果", "結果の伝達関数", centred);
    row("Label18", "Ｅ系列指定", "", centred);
    row("Label2", "fo", "", right);
    row("Label3", "Q", "", right);
    row("LabelH", "H", "", right);
    row("Label21", "fo", "", right);
    row("Label22", "Q", "", right);
    row("Label4", "H", "", right);
    row("Label10", "R", "", right);
    row("Label13", "C", "", right);
    row("Label1", "参照Z", "", centred);
    row("LabelR", "結果", "", centred);
    row("LabelC", "結果", "", centred);
    row("LabelR1", "R1", "", right);
    row("LabelR2", "R2", "", right);
    row("LabelR3", "R3", "", right);
    row("LabelC1", "C1", "", right);
    row("LabelC2", "C2", "", right);
    row("LabelR4", "R4", "", right);
    row("Label19", "Help", "クリックでヘルプを表示します", centred);
    row("EditStdR", "", "回路インピーダンスの目安");
    row("RadioButtonLpf", "LPF", "LPF/HPFのモードを切り換えます");
    row("RadioButtonHPF", "HPF", "LPF/HPFのモードを切り換えます");
    row("ButtonClr", "クリア", "");
    row("ButtonCalc", "定数計算", "定数計算を実行します");
    row("ButtonTF", "伝達関数", "伝達関数計算を実行します");
    row("ButtonPrint", "印刷", "結果をテキストで印刷します");
    row("ButtonCopy", "コピー", "結果をテキストでクリップボードにコピーします");
    row("ButtonExit", "終了", "");
  }
  void captionsAndHints() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(int, alignment);
    QWidget* control = Control(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->toolTip(), hint);
    // Labels compare their caption and only the horizontal part of their alignment, so a vertical
    // flag does not fail a row. Buttons compare their caption only, and any other control, such as
    // EditStdR, is checked for its tooltip alone.
    if (auto* label = qobject_cast<QLabel*>(control)) {
      QCOMPARE(label->text(), caption);
      QCOMPARE(static_cast<int>(label->alignment() & Qt::AlignHorizontal_Mask), alignment);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      QCOMPARE(button->text(), caption);
    }
  }

  void diagramsAndIconFromTheResources() {
    for (QLabel* image :
         {FormMain->ImageLPF, FormMain->ImageLPF2, FormMain->ImageHPF, FormMain->ImageHPF2}) {
      // The pixmaps are 229 wide in labels 230 wide. Being unscaled and aligned top-left, each is
      // drawn at its own size with one spare column at the right.
      QCOMPARE(image->pixmap().size(), QSize(229, 113));
      QVERIFY(!image->hasScaledContents());
      QCOMPARE(image->alignment(), Qt::AlignLeft | Qt::AlignTop);
    }
    // The icon must offer each of the five square sizes; extra sizes may be present, since only
    // containment is checked.
    const QList<QSize> sizes = FormMain->windowIcon().availableSizes();
    for (const int size : {16, 24, 32, 48, 256}) QVERIFY(sizes.contains(QSize(size, size)));
  }

  void eSeriesLists() {
    // Both lists must hold the same eight entries in this order, ending with the infinity sign.
    // They must stay editable and show at least eight rows, so the whole list opens without
    // scrolling.
    const QStringList items = {"3", "6", "12", "24", "48", "96", "192", "∞"};
    for (QComboBox* list : {FormMain->ComboBoxER, FormMain->ComboBoxEC}) {
      QVERIFY(list->isEditable());
      QStringList texts;
      for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
      QCOMPARE(texts, items);
      QVERIFY(list->maxVisibleItems() >= 8);
    }
  }

  void windowFontIsTheGothicStandIn() {
    for (QWidget* control :
         std::initializer_list<QWidget*>{FormMain->EditFo, FormMain->Label17, FormMain->ButtonCalc,
                                         FormMain->CheckBoxR1eqR2, FormMain->ComboBoxER}) {
      // The requested family and the resolved family are checked separately. font() must still
      // name the requested family, while QFontInfo reports what the font system matched, at 13
      // pixels, the height given to the one-line labels.
      const QFontInfo info(control->font());
      QCOMPARE(control->font().family(), QStringLiteral("ＭＳ ゴシック"));
      QCOMPARE(info.family(), QStringLiteral("IPAGothic"));
      QCOMPARE(info.pixelSize(), 13);
    }
  }

  // The opened E-series lists are windows of their own; their items show in the window's font,
  // also where the desktop gives lists and menus fonts of their own.
  void openedESeriesListsUseTheWindowFont() {
    // The window is rebuilt after the class fonts are set, so its lists are created while those
    // fonts are in force.
    delete FormMain;
    const QFont desktopFont(QStringLiteral("DejaVu Sans"), 9);
    // A 9-point font is set for each of these class names, so any popup part of such a class would
    // get a font that differs from the window's.
    for (const char* kind : {"QAbstractItemView", "QListView", "QComboMenuItem", "QComboBox"}) {
      QApplication::setFont(desktopFont, kind);
    }
    MakeStartedWindow();
    for (QComboBox* list : {FormMain->ComboBoxER, FormMain->ComboBoxEC}) {
      list->showPopup();
      QAbstractItemView* items = list->view();
      QTRY_VERIFY(items->isVisible());
      const QFontInfo info(items->font());
      QCOMPARE(info.family(), QStringLiteral("IPAGothic"));
      QCOMPARE(info.pixelSize(), 13);
      list->hidePopup();
    }
    // Each class font is set back to the application font, so later slots do not inherit the
    // 9-point font.
    for (const char* kind : {"QAbstractItemView", "QListView", "QComboMenuItem", "QComboBox"}) {
      QApplication::setFont(QApplication::font(), kind);
    }
  }

  void fixedClientAreaWithoutMaximise() {
    // The window is 360 by 393 with minimum and maximum equal to that, so resize(500, 500) is held
    // at the same size.
    QCOMPARE(FormMain->size(), QSize(360, 393));
    // Fixed frame: nothing can resize it, the maximise button is absent, minimise is offered.
    QCOMPARE(FormMain->minimumSize(), QSize(360, 393));
    QCOMPARE(FormMain->maximumSize(), QSize(360, 393));
    const Qt::WindowFlags flags = FormMain->windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    FormMain->resize(500, 500);
    QCOMPARE(FormMain->size(), QSize(360, 393));
  }

  void placedCentredInTheWorkArea() {
    // Uses the actual screen's work area and the framed size, so the check holds whatever screen
    // the run uses.
    const QRect workArea = FormMain->screen()->availableGeometry();
    QCOMPARE(FormMain->frameGeometry().topLeft(),
             CentreInWorkArea(workArea, FormMain->frameGeometry().size()));
  }

  void centringRule_data() {
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("expected");
    // (1920 - 366) / 2 = 777 and (1040 - 422) / 2 = 309.
    QTest::newRow("centred") << QRect(0, 0, 1920, 1040) << QSize(366, 422) << QPoint(777, 309);
    // The work area origin is added: 100 + (801 - 360) / 2 gives 100 + 220 with the half pixel
    // dropped, and 50 + (601 - 393) / 2 gives 154.
    QTest::newRow("offset work area, odd space truncated")
        << QRect(100, 50, 801, 601) << QSize(360, 393) << QPoint(320, 154);
    // A frame larger than the work area is not centred to negative offsets but placed at the work
    // area's top-left.
    QTest::newRow("work area smaller: kept at its top-left")
        << QRect(10, 20, 300, 300) << QSize(360, 393) << QPoint(10, 20);
    // Negative origins work the same way: -1280 + (1280 - 360) / 2 = -820, and (1024 - 393) / 2 =
    // 315 after truncation.
    QTest::newRow("monitor left of the primary")
        << QRect(-1280, 0, 1280, 1024) << QSize(360, 393) << QPoint(-820, 315);
  }
  void centringRule() {
    QFETCH(QRect, workArea);
    QFETCH(QSize, frame);
    QFETCH(QPoint, expected);
    QCOMPARE(CentreInWorkArea(workArea, frame), expected);
  }

  // The frame is known only once the window manager has framed the window; a frame of another
  // size than the one the window was centred with centres it anew, still inside the work area.
  void recentringOnceTheFrameIsKnown_data() {
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QSize>("centred");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<std::optional<QPoint>>("expected");
    // The frame grew from 360 by 393 to 362 by 416, so the new place is (1024 - 362) / 2 = 331 and
    // (768 - 416) / 2 = 176. An empty optional means the window stays where it is.
    QTest::newRow("title bar and borders added")
        << QRect(0, 0, 1024, 768) << QSize(360, 393) << QSize(362, 416)
        << std::optional<QPoint>(QPoint(331, 176));
    QTest::newRow("frame already known")
        << QRect(0, 0, 1024, 768) << QSize(362, 416) << QSize(362, 416) << std::optional<QPoint>();
    // With the work area starting at y 30: (1280 - 370) / 2 = 455 and 30 + (994 - 424) / 2 = 315.
    QTest::newRow("offset work area") << QRect(0, 30, 1280, 994) << QSize(360, 393)
                                      << QSize(370, 424) << std::optional<QPoint>(QPoint(455, 315));
    // Neither a 1 by 1 frame nor a frame narrower than the client area can be a finished frame, so
    // neither row gets a new place.
    QTest::newRow("frame of one pixel, still being built")
        << QRect(0, 0, 1280, 800) << QSize(360, 393) << QSize(1, 1) << std::optional<QPoint>();
    QTest::newRow("frame narrower than the window")
        << QRect(0, 0, 1280, 800) << QSize(360, 393) << QSize(300, 416) << std::optional<QPoint>();
    // The 424 framed rows exceed the work area's 400, so y goes to its top, 40. x is still
    // centred: 50 + (400 - 370) / 2 = 65.
    QTest::newRow("framed window taller than the work area")
        << QRect(50, 40, 400, 400) << QSize(360, 393) << QSize(370, 424)
        << std::optional<QPoint>(QPoint(65, 40));
  }
  void recentringOnceTheFrameIsKnown() {
    QFETCH(QRect, workArea);
    QFETCH(QSize, centred);
    QFETCH(QSize, frame);
    QFETCH(std::optional<QPoint>, expected);
    QCOMPARE(RecentreForFrame(workArea, centred, frame), expected);
  }

  // A window manager started after the window was shown frames it where it stands; the frame it
  // announces centres the window anew, unless the window already stands centred or has been
  // moved. Work area 1280 x 800, client area 360 x 393 placed at 460, 203, frame 1, 20, 1, 1.
  void announcedFrameCentresTheWindow_data() {
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QPoint>("standsAt");
    QTest::addColumn<std::optional<QPoint>>("expected");
    // The margins make the framed size 362 by 414, centred at (1280 - 362) / 2 = 459 and (800 -
    // 414) / 2 = 193. The client area sits inside the margins at 459 + 1 = 460 and 193 + 20 = 213.
    const QRect screen(0, 0, 1280, 800);
    const QMargins frame(1, 20, 1, 1);
    const auto centred = std::optional<QPoint>(QPoint(460, 213));
    QTest::newRow("framed where it stands") << screen << frame << QPoint(460, 203) << centred;
    // 461, 223 is the asked place 460, 203 shifted by the left and top margins. That counts as not
    // moved, so the window is centred too.
    QTest::newRow("frame put where the client area was asked")
        << screen << frame << QPoint(461, 223) << centred;
    QTest::newRow("already centred with its frame")
        << screen << frame << QPoint(460, 213) << std::optional<QPoint>();
    // Any place other than those two counts as moved and is kept.
    QTest::newRow("moved by the user")
        << screen << frame << QPoint(100, 100) << std::optional<QPoint>();
    // The framed size, 368 by 427, exceeds 300 by 300. The frame therefore goes to 0, 0 and the
    // client area to its margins, 4, 30.
    QTest::newRow("framed window larger than the work area: at its top-left")
        << QRect(0, 0, 300, 300) << QMargins(4, 30, 4, 4) << QPoint(460, 203)
        << std::optional<QPoint>(QPoint(4, 30));
  }
  void announcedFrameCentresTheWindow() {
    QFETCH(QRect, workArea);
    QFETCH(QMargins, frame);
    QFETCH(QPoint, standsAt);
    QFETCH(std::optional<QPoint>, expected);
    QCOMPARE(ClientPlaceForFrame(workArea, QSize(360, 393), frame, QPoint(460, 203), standsAt),
             expected);
  }

  // _NET_FRAME_EXTENTS left, right, top, bottom: only what can be a frame is taken.
  void announcedFrameExtents_data() {
    QTest::addColumn<quint32>("left");
    QTest::addColumn<quint32>("right");
    QTest::addColumn<quint32>("top");
    QTest::addColumn<quint32>("bottom");
    QTest::addColumn<std::optional<QMargins>>("expected");
    // The arguments come in the property's order left, right, top, bottom, while QMargins takes
    // left, top, right, bottom, so the top of 20 lands second.
    QTest::newRow("borders and title bar")
        << 1U << 1U << 20U << 1U << std::optional<QMargins>(QMargins(1, 20, 1, 1));
    QTest::newRow("title bar only")
        << 0U << 0U << 24U << 0U << std::optional<QMargins>(QMargins(0, 24, 0, 0));
    // All zero is read as no frame, so a window without a frame keeps its place.
    QTest::newRow("all zero: no frame") << 0U << 0U << 0U << 0U << std::optional<QMargins>();
    // 0xFFFFFFFF taken as a signed int is -1. 32768 is one past the largest signed 16-bit value an
    // X coordinate can hold. Both rows are refused rather than clamped.
    QTest::newRow("would wrap to a negative size")
        << 0xFFFFFFFFU << 1U << 20U << 1U << std::optional<QMargins>();
    QTest::newRow("wider than X can measure")
        << 1U << 1U << 32768U << 1U << std::optional<QMargins>();
  }
  void announcedFrameExtents() {
    QFETCH(quint32, left);
    QFETCH(quint32, right);
    QFETCH(quint32, top);
    QFETCH(quint32, bottom);
    QFETCH(std::optional<QMargins>, expected);
    QCOMPARE(FrameExtents(left, right, top, bottom), expected);
  }

  void noButtonIsDefault() {
    // No push button may be autoDefault or default, so Enter in a field or on the check box has no
    // default button to press.
    for (QPushButton* button : FormMain->findChildren<QPushButton*>()) {
      QVERIFY2(!button->autoDefault() && !button->isDefault(), qPrintable(button->objectName()));
    }
    // Enter and Escape on a focused check box start nothing and close nothing; neither does
    // Escape on a focused button.
    FormMain->CheckBoxR1eqR2->setFocus();
    QTest::keyClick(FormMain->CheckBoxR1eqR2, Qt::Key_Return);
    QTest::keyClick(FormMain->CheckBoxR1eqR2, Qt::Key_Escape);
    FormMain->ButtonTF->setFocus();
    QTest::keyClick(FormMain->ButtonTF, Qt::Key_Escape);
    // No message box was recorded and CalcState is unchanged, so neither key started anything. The
    // window is still shown, so Escape closed nothing.
    QVERIFY(Recorder->Boxes.empty());
    QVERIFY(!CalcState.FromDesign && !CalcState.ResultValid);
    QVERIFY(FormMain->isVisible());
  }

  // Enter (either key) presses the focused button itself, and only that one.
  void enterPressesTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
  }
  void enterPressesTheFocusedButton() {
    QFETCH(int, key);
    FormMain->ButtonTF->setFocus();
    // With R1, R2, C1 and C2 empty, Enter on ButtonTF records exactly this one box. FromDesign
    // stays false and fo stays untouched, so no other button ran.
    QTest::keyClick(FormMain->ButtonTF, static_cast<Qt::Key>(key));
    QCOMPARE(Recorder->Texts(),
             QStringList{QStringLiteral("R1,R2,C1,C2 に値をセットしてください")});
    QVERIFY(!CalcState.FromDesign);
    QVERIFY(FormMain->EditFo->text() == QStringLiteral("1k"));
  }

  // The tab order of the table, as Tab walks it in the start state.
  void tabWalksTheTabOrder() {
    // Sixteen Tab presses walk the whole ring back to EditFo. The result fields, the hidden R3 and
    // R4, the unselected HPF button and the disabled Print and Copy are never reached.
    FormMain->EditFo->setFocus();
    const QStringList expected = {"EditQ",      "EditH",          "EditR1",     "EditR2",
                                  "EditC1",     "EditC2",         "ComboBoxER", "ComboBoxEC",
                                  "EditStdR",   "CheckBoxR1eqR2", "ButtonClr",  "RadioButtonLpf",
                                  "ButtonCalc", "ButtonTF",       "ButtonExit", "EditFo"};
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << FocusName();
    }
    QCOMPARE(visited, expected);
    QStringList back;
    // Backtab from EditFo goes to Exit, then past the disabled Copy and Print to TF and Calc.
    for (int i = 0; i < 3; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
      back << FocusName();
    }
    QCOMPARE(back, (QStringList{"ButtonExit", "ButtonTF", "ButtonCalc"}));
  }

  // Qt keeps the tab stop on the radio button that last had the focus; only the selected one
  // may be reached.
  void onlyTheSelectedRadioButtonIsReached_data() {
    QTest::addColumn<bool>("selectHpf");
    QTest::addColumn<QString>("lastFocused");
    QTest::addColumn<QString>("reached");
    QTest::newRow("LPF selected, HPF last focused") << false << "RadioButtonHPF"
                                                    << "RadioButtonLpf";
    QTest::newRow("HPF selected, LPF last focused") << true << "RadioButtonLpf"
                                                    << "RadioButtonHPF";
  }
  void onlyTheSelectedRadioButtonIsReached() {
    QFETCH(bool, selectHpf);
    QFETCH(QString, lastFocused);
    QFETCH(QString, reached);
    if (selectHpf) QTest::mouseClick(FormMain->RadioButtonHPF, Qt::LeftButton);
    // MouseFocusReason makes the unselected button the last focused one in its group, where Qt
    // would keep the tab stop. Tab from ButtonClr must still land on the selected button, a second
    // Tab on ButtonCalc, and Backtab from ButtonCalc back on the selected button.
    Control(lastFocused)->setFocus(Qt::MouseFocusReason);
    FormMain->ButtonClr->setFocus();
    QTest::keyClick(FormMain->ButtonClr, Qt::Key_Tab);
    QCOMPARE(FocusName(), reached);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(FocusName(), QStringLiteral("ButtonCalc"));
    FormMain->ButtonCalc->setFocus();
    QTest::keyClick(FormMain->ButtonCalc, Qt::Key_Backtab);
    QCOMPARE(FocusName(), reached);
    // Reaching the button by keyboard must not change the selection.
    QCOMPARE(FormMain->RadioButtonHPF->isChecked(), selectHpf);
  }

  void navigationKeys_data() {
    QTest::addColumn<QString>("h");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");
    const int none = Qt::NoModifier;
    // Enter after R2 goes to R3 when H 2 shows it and straight to C1 when H 1 hides it. Enter from
    // the result field Hr also goes to C1.
    QTest::newRow("Enter in R2, R3 shown")
        << "2" << false << "EditR2" << int(Qt::Key_Return) << none << "EditR3";
    QTest::newRow("Enter in R2, R3 hidden")
        << "1" << false << "EditR2" << int(Qt::Key_Return) << none << "EditC1";
    QTest::newRow("Enter in a result field")
        << "1" << false << "EditHr" << int(Qt::Key_Return) << none << "EditC1";
    // Up from the first field wraps round to the last control in the order, Exit.
    QTest::newRow("Up in fo wraps to Exit")
        << "1" << false << "EditFo" << int(Qt::Key_Up) << none << "ButtonExit";
    QTest::newRow("Enter in reference Z")
        << "1" << false << "EditStdR" << int(Qt::Key_Return) << none << "CheckBoxR1eqR2";
    QTest::newRow("Down moves forward")
        << "1" << false << "EditQ" << int(Qt::Key_Down) << none << "EditH";
    QTest::newRow("Up moves back")
        << "1" << false << "EditQ" << int(Qt::Key_Up) << none << "EditFo";
    QTest::newRow("keypad Enter") << "1" << false << "EditFo" << int(Qt::Key_Enter)
                                  << int(Qt::KeypadModifier) << "EditQ";
    QTest::newRow("Shift+Enter still forward")
        << "1" << false << "EditFo" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "EditQ";
    // With the box ticked H is hidden, so Up from R1 passes it and lands in Q.
    QTest::newRow("hidden H passed over going up")
        << "1" << true << "EditR1" << int(Qt::Key_Up) << none << "EditQ";
    // R4 comes after C2 and leads on to ComboBoxER, giving the order R1, R2, R3, C1, C2, R4, then
    // the list.
    QTest::newRow("R4 shown after C2")
        << "2" << false << "EditC2" << int(Qt::Key_Return) << none << "EditR4";
    QTest::newRow("R4 to the resistor list")
        << "2" << false << "EditR4" << int(Qt::Key_Down) << none << "ComboBoxER";
  }
  void navigationKeys() {
    QFETCH(QString, h);
    QFETCH(bool, equal);
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    TypeInto(FormMain->EditH, h);
    // Typing H alone does not refresh the view. Clicking HPF and then LPF shows or hides R3 and R4
    // and leaves LPF selected.
    QTest::mouseClick(FormMain->RadioButtonHPF, Qt::LeftButton);  // refreshes the view
    QTest::mouseClick(FormMain->RadioButtonLpf, Qt::LeftButton);
    if (equal) QTest::mouseClick(FormMain->CheckBoxR1eqR2, Qt::LeftButton);
    auto* edit = qobject_cast<QLineEdit*>(Control(start));
    QVERIFY(edit != nullptr);
    // The click gives the field focus as a user would. setText then puts in a known value, so the
    // final check shows the key inserted or removed nothing.
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->setText(QStringLiteral("47k"));
    QCOMPARE(FocusName(), start);
    QTest::keyClick(edit, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(FocusName(), expected);
    // The key moved the focus and did nothing else to the field.
    QCOMPARE(edit->text(), QStringLiteral("47k"));
  }

  // A focus moved by Enter, Down or Up shows the same focus mark as one moved by Tab, also after
  // the mouse was used: the style is told of a keyboard focus change, and the control looks the
  // same as when Tab brought the focus there.
  void navigationKeysShowTheFocusMark_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("clickedFirst");
    QTest::addColumn<QString>("reached");
    QTest::newRow("Up from fo to Exit, after a click")
        << "EditFo" << int(Qt::Key_Up) << true << "ButtonExit";
    QTest::newRow("Up from fo to Exit, keyboard only")
        << "EditFo" << int(Qt::Key_Up) << false << "ButtonExit";
    QTest::newRow("Enter from reference Z to the check box")
        << "EditStdR" << int(Qt::Key_Return) << true << "CheckBoxR1eqR2";
    QTest::newRow("Down from reference Z to the check box")
        << "EditStdR" << int(Qt::Key_Down) << true << "CheckBoxR1eqR2";
  }
  void navigationKeysShowTheFocusMark() {
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(bool, clickedFirst);
    QFETCH(QString, reached);
    auto* edit = qobject_cast<QLineEdit*>(Control(start));
    QWidget* target = Control(reached);
    QVERIFY(edit != nullptr && target != nullptr);
    // The target is grabbed before it has focus, so the Tab grab can be shown to differ from it.
    // Otherwise two images with no focus mark at all would also compare equal.
    const QImage unfocused = target->grab().toImage();
    const auto moveFromStart = [&](Qt::Key pressed) {
      if (clickedFirst) {
        QTest::mouseClick(edit, Qt::LeftButton);
      } else {
        edit->setFocus(Qt::OtherFocusReason);
      }
      QCOMPARE(FocusName(), start);
      QTest::keyClick(edit, pressed);
      QCOMPARE(FocusName(), reached);
    };

    moveFromStart(static_cast<Qt::Key>(key));
    QStyleOption option;
    // initFrom copies the widget's focus and keyboard-focus-change state into the option; styles
    // use these flags to draw the focus mark.
    option.initFrom(target);
    QVERIFY(option.state.testFlag(QStyle::State_HasFocus));
    QVERIFY(option.state.testFlag(QStyle::State_KeyboardFocusChange));
    const QImage byKey = target->grab().toImage();

    // Tab or Backtab reaches the same target another way: Up from fo goes back to Exit just as
    // Backtab does, and Enter or Down from reference Z matches Tab.
    moveFromStart(key == Qt::Key_Up ? Qt::Key_Backtab : Qt::Key_Tab);
    const QImage byTab = target->grab().toImage();
    QVERIFY(byTab != unfocused);
    QCOMPARE(byKey, byTab);
  }

  // A single-line field keeps the first line of a paste, without its control characters; the
  // text around the cursor stays.
  void pasteKeepsThePrintableFirstLine_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectLength");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursor");
    const auto row = [](const char* name, const char* before, int from, int length,
                        const QString& pasted, const char* after, int cursor) {
      QTest::newRow(name) << QString::fromUtf8(before) << from << length << pasted
                          << QString::fromUtf8(after) << cursor;
    };
    // The first line of the paste is "1\x01\x02". Dropping the two controls leaves "1", with the
    // cursor after it.
    row("controls and two line ends", "", 0, 0, QStringLiteral("1\x01\x02\nk\r\x1bx"), "1", 1);
    row("a copied line with its line feed", "", 0, 0, QStringLiteral("2.2k\n"), "2.2k", 4);
    row("CR LF", "", 0, 0, QStringLiteral("47n\r\n"), "47n", 3);
    // The selected "1k" is replaced by the empty first line, so the field ends empty with the
    // cursor at 0.
    row("first line empty", "1k", 0, 2, QStringLiteral("\n3.3k"), "", 0);
    row("tab, escape and DEL dropped", "", 0, 0, QStringLiteral("1\t0\x1b\x7fk"), "10k", 3);
    row("C1 control dropped", "", 0, 0, QStringLiteral("1\u009b0k"), "10k", 3);
    row("next line (U+0085) ends the line", "", 0, 0, QStringLiteral("5k\u00856"), "5k", 2);
    row("line separator", "", 0, 0, QStringLiteral("5k\u20286"), "5k", 2);
    row("paragraph separator", "", 0, 0, QStringLiteral("5k\u20296"), "5k", 2);
    row("vertical tab and form feed end the line", "", 0, 0, QStringLiteral("5\v6\f7"), "5", 1);
    // Full-width letters, ohm, infinity, a zero-width joiner and micro are all kept. That makes
    // eight characters, so the cursor stands at 8.
    row("printable text kept whole", "", 0, 0, QStringLiteral("１０ｋΩ ∞\u200dµ"),
        "１０ｋΩ ∞\u200dµ", 8);
    // With the cursor at 1 in "1k", "0" goes between the two characters, giving "10k" with the
    // cursor after the 0.
    row("into the middle: the text after the cursor stays", "1k", 1, 0, QStringLiteral("0\n9"),
        "10k", 2);
    // The selected "1." is replaced by "2"; the bell and everything from the CR on are dropped,
    // leaving "20" with the cursor at 1.
    row("over a selection", "1.0", 0, 2, QStringLiteral("2\x07\r\n3"), "20", 1);
  }
  void pasteKeepsThePrintableFirstLine() {
    QFETCH(QString, before);
    QFETCH(int, selectFrom);
    QFETCH(int, selectLength);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(int, cursor);
    QLineEdit* edit = FormMain->EditFo;
    QTest::mouseClick(edit, Qt::LeftButton);
    // The click comes first so the field has focus for the paste key. The text and the selection
    // or cursor are set after it.
    edit->setText(before);
    if (selectLength > 0) {
      edit->setSelection(selectFrom, selectLength);
    } else {
      edit->setCursorPosition(selectFrom);
    }
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keySequence(edit, QKeySequence::Paste);
    QCOMPARE(edit->text(), after);
    QCOMPARE(edit->cursorPosition(), cursor);
  }

  // Every single-line field of the window, the lists' fields included, does so; the text is
  // what the window shows and what the report takes.
  void everyFieldTakesTheFirstLineOfAPaste() {
    const QList<QLineEdit*> edits = FormMain->findChildren<QLineEdit*>();
    // Fifteen line edits: thirteen fields of the window plus the line edits inside the two
    // editable lists.
    QCOMPARE(edits.size(), 15);
    for (QLineEdit* edit : edits) {
      // Hidden fields, R3 and R4 in the start state, are skipped, since the paste key is sent to a
      // focused field.
      if (!edit->isVisible()) continue;
      edit->setFocus();
      edit->clear();
      QGuiApplication::clipboard()->setText(QStringLiteral("1\x01\x02\nk\r\x1bx"));
      QTest::keySequence(edit, QKeySequence::Paste);
      // A line edit with an empty object name is reported by its parent's name, which for the
      // lists is the list itself.
      const QString name =
          edit->objectName().isEmpty() ? edit->parentWidget()->objectName() : edit->objectName();
      QVERIFY2(edit->text() == QStringLiteral("1"), qPrintable(name));
    }
    // Hidden fields too, as text set into them.
    FormMain->EditR3->setText(QStringLiteral("3\n3"));
    QCOMPARE(FormMain->EditR3->text(), QStringLiteral("3"));
  }

  void enterFromFoVisitsEveryShownFieldThenStopsInTheList() {
    TypeInto(FormMain->EditH, QStringLiteral("2"));
    QTest::mouseClick(FormMain->RadioButtonHPF, Qt::LeftButton);
    FormMain->EditFo->setFocus();
    QStringList visited;
    // With H 2 in HPF mode, R3 and R4 are shown. Eleven Enters visit the eight fields after fo,
    // then stay in ComboBoxER for the last three presses.
    for (int i = 0; i < 11; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      visited << FocusName();
    }
    QCOMPARE(visited, (QStringList{"EditQ", "EditH", "EditR1", "EditR2", "EditR3", "EditC1",
                                   "EditC2", "EditR4", "ComboBoxER", "ComboBoxER", "ComboBoxER"}));
  }

  // An editable list would add the typed text as an item on Enter and complete typed text
  // from its items; here Enter does nothing at all and the text is what was typed.
  void enterInAListDoesNothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("listed value") << "48";
    QTest::newRow("prefix of an item") << "19";
    QTest::newRow("not a number") << "x";
  }
  void enterInAListDoesNothing() {
    QFETCH(QString, typed);
    QComboBox* list = FormMain->ComboBoxER;
    list->setFocus();
    // selectAll lets the typed text replace the shown item. Completion would turn "19" into "192",
    // and Enter would add "x" as a new item, so text, count and index are all checked after both
    // Enter keys.
    list->lineEdit()->selectAll();
    QTest::keyClicks(list, typed);
    QCOMPARE(list->currentText(), typed);
    const int index = list->currentIndex();
    // The spy is made after typing, so it counts only index changes caused by the Enter keys.
    QSignalSpy indexChanges(list, &QComboBox::currentIndexChanged);
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(list->currentText(), typed);
    QCOMPARE(list->count(), 8);
    QCOMPARE(list->currentIndex(), index);
    QCOMPARE(indexChanges.count(), 0);
    QCOMPARE(FocusName(), QStringLiteral("ComboBoxER"));
  }

  void upAndDownKeepTheirListMeaning() {
    QComboBox* list = FormMain->ComboBoxEC;
    list->setFocus();
    // EC starts at 12. Down gives 24, two Ups give 12 and then 6, and the focus never leaves the
    // list.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), QStringLiteral("24"));
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentText(), QStringLiteral("6"));
    QCOMPARE(FocusName(), QStringLiteral("ComboBoxEC"));
  }

  void enterNeverArrivesAsACharacter() {
    QLineEdit* edit = FormMain->EditR1;
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("4.7"));
    // Only the text is checked: Enter adds no character, wherever the focus goes.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), QStringLiteral("4.7"));
  }

  void viewStates_data() {
    QTest::addColumn<bool>("lpf");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<QString>("h");
    QTest::addColumn<QString>("diagram");
    QTest::addColumn<bool>("gainFields");
    // An H above 1 or a ticked box picks the second diagram and shows the gain fields; 1.0001 and
    // 1k count as above 1. Text that is not a number and an empty field act like 1. A ticked box
    // gives the second diagram even with H 0.5.
    QTest::newRow("LPF, H 1") << true << false << "1"
                              << "ImageLPF" << false;
    QTest::newRow("LPF, H 1.0001") << true << false << "1.0001"
                                   << "ImageLPF2" << true;
    QTest::newRow("LPF, H 1k") << true << false << "1k"
                               << "ImageLPF2" << true;
    QTest::newRow("LPF, H abc") << true << false << "abc"
                                << "ImageLPF" << false;
    QTest::newRow("LPF, H empty") << true << false << ""
                                  << "ImageLPF" << false;
    QTest::newRow("LPF, H abc, equal") << true << true << "abc"
                                       << "ImageLPF2" << true;
    QTest::newRow("HPF, H 1") << false << false << "1"
                              << "ImageHPF" << false;
    QTest::newRow("HPF, H 2") << false << false << "2"
                              << "ImageHPF2" << true;
    QTest::newRow("HPF, H 0.5, equal") << false << true << "0.5"
                                       << "ImageHPF2" << true;
  }
  void viewStates() {
    QFETCH(bool, lpf);
    QFETCH(bool, equal);
    QFETCH(QString, h);
    QFETCH(QString, diagram);
    QFETCH(bool, gainFields);
    ChooseMode(lpf, equal, h);
    // The LPF button is already selected in the start state, so refresh through the check box.
    if (lpf && !equal) {
      QTest::mouseClick(FormMain->CheckBoxR1eqR2, Qt::LeftButton);
      QTest::mouseClick(FormMain->CheckBoxR1eqR2, Qt::LeftButton);
    }
    QCOMPARE(VisibleDiagram(), diagram);
    QCOMPARE(GainFields(), gainFields ? QStringLiteral("shown") : QStringLiteral("hidden"));
    QCOMPARE(CalcState.IsLPF, lpf);
    QCOMPARE(CalcState.EqualMode, equal);
  }

  void typingHChangesTheViewOnlyAtTheNextRefresh() {
    // The typed 2 changes nothing until the HPF click refreshes the view, which then shows the
    // second HPF diagram and the gain fields.
    TypeInto(FormMain->EditH, QStringLiteral("2"));
    QCOMPARE(VisibleDiagram(), QStringLiteral("ImageLPF"));
    QCOMPARE(GainFields(), QStringLiteral("hidden"));
    QTest::mouseClick(FormMain->RadioButtonHPF, Qt::LeftButton);
    QCOMPARE(VisibleDiagram(), QStringLiteral("ImageHPF2"));
    QCOMPARE(GainFields(), QStringLiteral("shown"));
  }

  void switchingModeEmptiesResultsAndDisablesOutput() {
    // ResultValid is set by hand to show that a mode switch empties the nine result fields, keeps
    // the inputs, disables Print and Copy, and leaves ResultValid as it was.
    FillEveryField();
    EnterOutputButtons();
    CalcState.ResultValid = true;
    QTest::mouseClick(FormMain->RadioButtonHPF, Qt::LeftButton);
    for (QLineEdit* edit : ResultFields()) {
      QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    }
    QCOMPARE(FormMain->EditFo->text(), QStringLiteral("2k"));
    QCOMPARE(FormMain->EditQ->text(), QStringLiteral("0.8"));
    QCOMPARE(FormMain->EditH->text(), QStringLiteral("1"));
    QCOMPARE(FormMain->EditStdR->text(), QStringLiteral("10K"));
    QCOMPARE(FormMain->ComboBoxER->currentText(), QStringLiteral("24"));
    QVERIFY(!FormMain->ButtonPrint->isEnabled());
    QVERIFY(!FormMain->ButtonCopy->isEnabled());
    QVERIFY(CalcState.ResultValid);
    QCOMPARE(VisibleDiagram(), QStringLiteral("ImageHPF"));
    QVERIFY(!CalcState.IsLPF);

    // Clicking the button that is already selected changes nothing.
    FillEveryField();
    EnterOutputButtons();
    QTest::mouseClick(FormMain->RadioButtonHPF, Qt::LeftButton);
    // R1 still holds the "r1" that FillEveryField put there, so no emptying ran.
    QCOMPARE(FormMain->EditR1->text(), QStringLiteral("r1"));
    QVERIFY(FormMain->ButtonPrint->isEnabled());
  }

  void equalComponentBox() {
    // H is set to 1.0 after FillEveryField set it to 1, so the text restored on unticking can be
    // told apart.
    FillEveryField();
    TypeInto(FormMain->EditH, QStringLiteral("1.0"));
    EnterOutputButtons();
    // Ticking hides H and its label, shows the gain fields and the second diagram, and empties the
    // results. Unlike a mode switch, it leaves Print and Copy enabled.
    QTest::mouseClick(FormMain->CheckBoxR1eqR2, Qt::LeftButton);
    QVERIFY(!FormMain->EditH->isVisible());
    QVERIFY(!FormMain->LabelH->isVisible());
    QCOMPARE(GainFields(), QStringLiteral("shown"));
    QCOMPARE(VisibleDiagram(), QStringLiteral("ImageLPF2"));
    for (QLineEdit* edit : ResultFields()) {
      QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    }
    QVERIFY(FormMain->ButtonPrint->isEnabled() && FormMain->ButtonCopy->isEnabled());
    QVERIFY(CalcState.EqualMode);

    QTest::mouseClick(FormMain->CheckBoxR1eqR2, Qt::LeftButton);
    QVERIFY(FormMain->EditH->isVisible() && FormMain->LabelH->isVisible());
    QCOMPARE(FormMain->EditH->text(), QStringLiteral("1.0"));
    QCOMPARE(GainFields(), QStringLiteral("hidden"));
    QCOMPARE(VisibleDiagram(), QStringLiteral("ImageLPF"));
    QVERIFY(!CalcState.EqualMode);

    // With an H above 1 the gain fields stay after unticking.
    TypeInto(FormMain->EditH, QStringLiteral("3"));
    // Ticking and unticking refreshes the view with H 3, so the gain fields stay because H is
    // above 1, not because of the box.
    QTest::mouseClick(FormMain->CheckBoxR1eqR2, Qt::LeftButton);
    QTest::mouseClick(FormMain->CheckBoxR1eqR2, Qt::LeftButton);
    QCOMPARE(GainFields(), QStringLiteral("shown"));
  }

  void clearButtonEmptiesTwelveFieldsAndNothingElse() {
    // HPF, a non-default list value, enabled outputs and a set result state make each kept item
    // differ from the start state, so the checks can tell kept from reset.
    QTest::mouseClick(FormMain->RadioButtonHPF, Qt::LeftButton);
    FillEveryField();
    FormMain->ComboBoxEC->setCurrentText(QStringLiteral("∞"));
    EnterOutputButtons();
    CalcState.QOut = 0.5;
    CalcState.ResultValid = true;
    const QString diagram = VisibleDiagram();
    Click(FormMain->ButtonClr);
    // The twelve emptied fields are the three inputs plus the nine result and component fields.
    // Reference Z, both lists, the mode, the diagram, the outputs and CalcState all stay as they
    // were.
    for (QLineEdit* edit :
         {FormMain->EditFo, FormMain->EditQ, FormMain->EditH, FormMain->EditR1, FormMain->EditR2,
          FormMain->EditR3, FormMain->EditR4, FormMain->EditFor, FormMain->EditQr, FormMain->EditHr,
          FormMain->EditC1, FormMain->EditC2}) {
      QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    }
    QCOMPARE(FormMain->EditStdR->text(), QStringLiteral("10K"));
    QCOMPARE(FormMain->ComboBoxER->currentText(), QStringLiteral("24"));
    QCOMPARE(FormMain->ComboBoxEC->currentText(), QStringLiteral("∞"));
    QVERIFY(FormMain->RadioButtonHPF->isChecked());
    QCOMPARE(VisibleDiagram(), diagram);
    QVERIFY(FormMain->ButtonPrint->isEnabled() && FormMain->ButtonCopy->isEnabled());
    QCOMPARE(CalcState.QOut, 0.5);
    QVERIFY(CalcState.ResultValid);
  }

  void helpLabelShowsTheHelpWindow() {
    // The help window is made with the main window as parent and starts hidden. A second click on
    // the label leaves it shown rather than hiding it, and the label uses a pointing-hand cursor.
    FormHelp = new TFormHelp(FormMain);
    QVERIFY(!FormHelp->isVisible());
    QTest::mouseClick(FormMain->Label19, Qt::LeftButton);
    QVERIFY(FormHelp->isVisible());
    QTest::mouseClick(FormMain->Label19, Qt::LeftButton);
    QVERIFY(FormHelp->isVisible());
    QCOMPARE(FormMain->Label19->cursor().shape(), Qt::PointingHandCursor);
    FormHelp = nullptr;  // goes with the main window
  }

  void exitClosesTheWindow() {
    // Exit must leave the window no longer visible.
    Click(FormMain->ButtonExit);
    QVERIFY(!FormMain->isVisible());
  }

 private:
  // All nine result and component fields, including R3 and R4 even while they are hidden.
  static std::vector<QLineEdit*> ResultFields() {
    return {FormMain->EditR1,  FormMain->EditR2, FormMain->EditR3,
            FormMain->EditR4,  FormMain->EditC1, FormMain->EditC2,
            FormMain->EditFor, FormMain->EditQr, FormMain->EditHr};
  }
  static void FillEveryField() {
    FormMain->EditFo->setText(QStringLiteral("2k"));
    FormMain->EditQ->setText(QStringLiteral("0.8"));
    FormMain->EditH->setText(QStringLiteral("1"));
    // Each result field gets its own name without "Edit", in lower case, so EditFor holds "for"
    // and EditR1 holds "r1". A field that was not emptied then shows which one it is.
    for (QLineEdit* edit : ResultFields()) edit->setText(edit->objectName().mid(4).toLower());
  }
};

// QTEST_MAIN builds the application object and runs each private slot in turn, running a slot once
// per row when it has a _data slot.
QTEST_MAIN(TestFormMain)
#include "test_form_main.moc"
