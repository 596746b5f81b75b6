/*
 * Builds the main window out of fixed-position controls, wires their signals and event filters to
 * the command handlers, and places the window on screen the first time it is shown. The
 * constructor creates every control before setting the tab order and connecting handlers, because
 * both need all the control pointers. Clicks and key presses reach handlers either through Guarded
 * signal connections or through eventFilter with RunGuarded, so a failing handler is caught before
 * Qt's event delivery. Tab, Enter, Up and Down are routed through SelectNextControl and the edit
 * key handlers, and showEvent, event and AwaitFrame share the placement flags for centring.
 */
#include "windows/form_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>

#include "windows/handler_guard.h"
#include "windows/message_box.h"
#include "windows/single_line_text.h"
#include "windows/virtual_keys.h"

// Set by the constructor and cleared by the destructor; the command functions reach every control
// through it.
TFormMain* FormMain = nullptr;

namespace {

// Every control inherits this family through the window font set in SetupWindow.
const QString WindowFontFamily = QStringLiteral("ＭＳ ゴシック");

// Each control is parented to the form, so Qt deletes it with the form, and is given absolute
// pixel geometry because the window uses no layout.
template <typename T>
T* MakeControl(TFormMain* form, const char* name, int left, int top, int width, int height) {
  auto* control = new T(form);
  control->setObjectName(QLatin1String(name));
  control->setGeometry(left, top, width, height);
  return control;
}

// Every edit is 21 pixels high so it lines up with the E-series lists beside it.
QLineEdit* MakeEdit(TFormMain* form, const char* name, int left, int top, int width,
                    const QString& text = QString()) {
  auto* edit = MakeControl<QLineEdit>(form, name, left, top, width, 21);
  SetSingleLine(edit);
  edit->setText(text);
  return edit;
}

// Labels are 13 pixels high and top-aligned, so that a label drawn 3 pixels below an edit's top
// sits level with the edit's text.
QLabel* MakeLabel(TFormMain* form, const char* name, int left, int top, int width,
                  Qt::Alignment alignment, const QString& caption) {
  auto* label = MakeControl<QLabel>(form, name, left, top, width, 13);
  label->setAlignment(alignment | Qt::AlignTop);
  label->setText(caption);
  return label;
}

// Buttons are 25 pixels high; the callers place them at fixed rows such as 360 for the bottom row.
QPushButton* MakeButton(TFormMain* form, const char* name, int left, int top, int width,
                        const QString& caption) {
  auto* button = MakeControl<QPushButton>(form, name, left, top, width, 25);
  button->setText(caption);
  // No button of this window answers Enter or Escape on behalf of the window.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

// All E-series lists share the left edge 291 and width 50; only the row changes.
QComboBox* MakeESeriesList(TFormMain* form, const char* name, int top, const QString& text) {
  auto* list = MakeControl<QComboBox>(form, name, 291, top, 50, 21);
  list->setEditable(true);
  SetSingleLine(list->lineEdit());
  // "∞" is no integer, so StrToIntOrZero turns it into 0 when ReadESeries reads the list.
  list->addItems({QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("12"),
                  QStringLiteral("24"), QStringLiteral("48"), QStringLiteral("96"),
                  QStringLiteral("192"), QStringLiteral("∞")});
  // Eight rows show all eight items without a scroll bar.
  list->setMaxVisibleItems(8);
  // The typed text is the choice: no completing it from the items and no adding it to them.
  list->setCompleter(nullptr);
  list->setInsertPolicy(QComboBox::NoInsert);
  // A text not among the items gives index -1, which leaves no item selected.
  list->setCurrentIndex(list->findText(text));
  return list;
}

// All four diagrams share this one rectangle; which one is seen depends on visibility and stacking
// order.
QLabel* MakeDiagram(TFormMain* form, const char* name, const QString& picture) {
  auto* image = MakeControl<QLabel>(form, name, 44, 234, 230, 113);
  image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  image->setPixmap(QPixmap(picture));
  return image;
}

// The virtual-key code of the keys the navigation handles; 0 for any other key.
std::uint16_t VirtualKeyOf(const QKeyEvent& event) {
  // The Windows codes let EditFoKeyDown compare against VK_ constants whatever toolkit delivered
  // the key.
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:  // keypad Enter
      return VK_RETURN;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Down:
      return VK_DOWN;
    default:
      return 0;
  }
}

// The character a key press types; both Enter keys type a carriage return.
char16_t CharacterOf(const QKeyEvent& event) {
  // Qt gives Return a text of "\r" but keypad Enter may differ, so both are fixed to a carriage
  // return here.
  if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) return u'\r';
  const QString text = event.text();
  // Keys that type nothing, such as arrows or modifiers, have empty text and give 0, which
  // eventFilter treats as no character; only the first UTF-16 unit of the text is taken.
  return text.isEmpty() ? char16_t{0} : text.at(0).unicode();
}

// A control that Tab may move to now.
bool IsTabStop(const QWidget* widget, const QWidget* form) {
  // Widgets of other windows, hidden or disabled ones, and widgets that pass their focus to a
  // proxy are skipped; the proxy itself is met separately in the focus chain.
  if (widget == form || widget->window() != form || !widget->isVisible() || !widget->isEnabled() ||
      widget->focusProxy() != nullptr) {
    return false;
  }
  // Of a radio group only the selected button is a stop (Qt would keep the last focused one).
  if (const auto* radio = qobject_cast<const QRadioButton*>(widget)) return radio->isChecked();
  // Labels and images have no Tab focus policy, and the result edits only click focus, so they are
  // never stops.
  return (widget->focusPolicy() & Qt::TabFocus) != 0;
}

}  // namespace

// Runs on every window setup; the check adds the substitute once, however often it is called.
void SubstituteWindowFonts() {
  // The Windows face is not on Linux: its usual stand-in has the same metrics and glyphs.
  if (!QFont::substitutes(WindowFontFamily).contains(QStringLiteral("IPAGothic"))) {
    QFont::insertSubstitution(WindowFontFamily, QStringLiteral("IPAGothic"));
  }
}

// Example: a 1920×1040 work area at the origin and a 369×396 frame give left (1920−369)/2 = 775
// and top (1040−396)/2 = 322.
QPoint CentreInWorkArea(const QRect& workArea, const QSize& frameSize) {
  const int left = workArea.x() + (workArea.width() - frameSize.width()) / 2;
  const int top = workArea.y() + (workArea.height() - frameSize.height()) / 2;
  // A frame larger than the area gives a negative offset, e.g. (600−700)/2 = −50; the clamp keeps
  // the top-left corner, and so the title bar, inside the work area.
  return {std::max(left, workArea.x()), std::max(top, workArea.y())};
}

// Returns a new position only when the frame's size differs from the size the window was centred
// with; an equal size means the earlier centring still holds.
std::optional<QPoint> RecentreForFrame(const QRect& workArea, const QSize& centredSize,
                                       const QSize& frameSize) {
  if (frameSize == centredSize) return std::nullopt;
  return CentreInWorkArea(workArea, frameSize);
}

TFormMain::TFormMain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
  // Assigned before any control exists, so code run during construction, such as FormCreate, finds
  // the window through the global.
  FormMain = this;
  SetApplicationMainWindow(this);
  SetupWindow();
  CreateRequestFields();
  CreateComponentFields();
  CreateResultFields();
  CreateSettings();
  CreateModeControls();
  CreateDiagrams();
  CreateButtons();
  // The tab order can be set only once every control in it has been created.
  SetTabOrder();
  ConnectHandlers();
  // Runs last, when every control exists and every handler is connected.
  FormCreate(this);
}

TFormMain::~TFormMain() {
  // Only the window the global still points to clears it, so destroying another instance leaves
  // the current one reachable.
  if (FormMain == this) {
    FormMain = nullptr;
  }
}

void TFormMain::SetupWindow() {
  setObjectName(QStringLiteral("FormMain"));
  SubstituteWindowFonts();
  QFont font(WindowFontFamily);
  font.setPixelSize(13);
  setFont(font);
  // The client area is sized to fit the fixed control positions, whose bottom row of buttons ends
  // at 360 + 25 = 385.
  resize(369, 396);
  QIcon icon;
  // Several sizes let the platform choose the closest icon for title bar, task bar and launcher.
  for (const int size : {256, 48, 32, 24, 16}) {
    icon.addFile(QStringLiteral(":/icons/corvane-%1.png").arg(size), QSize(size, size));
  }
  setWindowIcon(icon);
}

void TFormMain::CreateRequestFields() {
  const auto centred = Qt::AlignHCenter;
  const auto right = Qt::AlignRight;
  Label17 = MakeLabel(this, "Label17", 44, 16, 81, centred, QStringLiteral("指定値"));
  Label17->setToolTip(QStringLiteral("要求する伝達関数"));
  Label2 = MakeLabel(this, "Label2", 22, 38, 20, right, QStringLiteral("fo"));
  Label3 = MakeLabel(this, "Label3", 22, 65, 20, right, QStringLiteral("Q"));
  LabelH = MakeLabel(this, "LabelH", 22, 92, 20, right, QStringLiteral("H"));
  EditFo = MakeEdit(this, "EditFo", 44, 35, 81, QStringLiteral("1k"));
  EditQ = MakeEdit(this, "EditQ", 44, 62, 81, QStringLiteral("1.0"));
  EditH = MakeEdit(this, "EditH", 44, 89, 81, QStringLiteral("1.0"));
}

void TFormMain::CreateComponentFields() {
  const auto centred = Qt::AlignHCenter;
  const auto right = Qt::AlignRight;
  LabelR = MakeLabel(this, "LabelR", 44, 127, 81, centred, QStringLiteral("結果"));
  LabelC = MakeLabel(this, "LabelC", 163, 127, 81, centred, QStringLiteral("結果"));
  LabelR1 = MakeLabel(this, "LabelR1", 21, 147, 21, right, QStringLiteral("R1"));
  LabelR2 = MakeLabel(this, "LabelR2", 22, 174, 20, right, QStringLiteral("R2"));
  LabelR3 = MakeLabel(this, "LabelR3", 22, 201, 20, right, QStringLiteral("R3"));
  LabelC1 = MakeLabel(this, "LabelC1", 141, 147, 20, right, QStringLiteral("C1"));
  LabelC2 = MakeLabel(this, "LabelC2", 141, 174, 20, right, QStringLiteral("C2"));
  LabelR4 = MakeLabel(this, "LabelR4", 141, 201, 20, right, QStringLiteral("R4"));
  EditR1 = MakeEdit(this, "EditR1", 44, 144, 81);
  EditR2 = MakeEdit(this, "EditR2", 44, 171, 81);
  EditR3 = MakeEdit(this, "EditR3", 44, 198, 81);
  EditC1 = MakeEdit(this, "EditC1", 163, 144, 81);
  EditC2 = MakeEdit(this, "EditC2", 163, 171, 81);
  EditR4 = MakeEdit(this, "EditR4", 163, 198, 81);
  // These start hidden while the R1=R2 check box starts unchecked; with it unchecked ButtonTFClick
  // asks only for R1, R2, C1 and C2.
  for (QWidget* hidden : std::initializer_list<QWidget*>{LabelR3, LabelR4, EditR3, EditR4}) {
    hidden->setVisible(false);
  }
}

void TFormMain::CreateResultFields() {
  const auto right = Qt::AlignRight;
  Label16 = MakeLabel(this, "Label16", 163, 16, 81, Qt::AlignHCenter, QStringLiteral("結果"));
  Label16->setToolTip(QStringLiteral("結果の伝達関数"));
  Label21 = MakeLabel(this, "Label21", 141, 38, 20, right, QStringLiteral("fo"));
  Label22 = MakeLabel(this, "Label22", 141, 65, 20, right, QStringLiteral("Q"));
  Label4 = MakeLabel(this, "Label4", 141, 92, 20, right, QStringLiteral("H"));
  EditFor = MakeEdit(this, "EditFor", 163, 35, 81);
  EditQr = MakeEdit(this, "EditQr", 163, 62, 81);
  EditHr = MakeEdit(this, "EditHr", 163, 89, 81);
  // Results can be clicked into and typed over, but the focus movement passes them by.
  for (QLineEdit* result : {EditFor, EditQr, EditHr}) result->setFocusPolicy(Qt::ClickFocus);
}

void TFormMain::CreateSettings() {
  Label18 = MakeLabel(this, "Label18", 262, 16, 99, Qt::AlignHCenter, QStringLiteral("Ｅ系列指定"));
  Label10 = MakeLabel(this, "Label10", 265, 38, 20, Qt::AlignRight, QStringLiteral("R"));
  Label13 = MakeLabel(this, "Label13", 265, 65, 20, Qt::AlignRight, QStringLiteral("C"));
  // The starting texts must match an item exactly, or MakeESeriesList leaves the list with no
  // selection.
  ComboBoxER = MakeESeriesList(this, "ComboBoxER", 35, QStringLiteral("24"));
  ComboBoxEC = MakeESeriesList(this, "ComboBoxEC", 62, QStringLiteral("12"));
  Label1 = MakeLabel(this, "Label1", 268, 102, 93, Qt::AlignHCenter, QStringLiteral("参照Z"));
  EditStdR = MakeEdit(this, "EditStdR", 291, 119, 50, QStringLiteral("10K"));
  EditStdR->setToolTip(QStringLiteral("回路インピーダンスの目安"));
}

void TFormMain::CreateModeControls() {
  CheckBoxR1eqR2 = MakeControl<QCheckBox>(this, "CheckBoxR1eqR2", 291, 155, 70, 26);
  CheckBoxR1eqR2->setText(QStringLiteral("R1=R2"));
  const QString modeHint = QStringLiteral("LPF/HPFのモードを切り換えます");
  RadioButtonLpf = MakeControl<QRadioButton>(this, "RadioButtonLpf", 295, 266, 45, 17);
  RadioButtonLpf->setText(QStringLiteral("LPF"));
  RadioButtonLpf->setToolTip(modeHint);
  // LPF is the starting mode; the diagrams made in CreateDiagrams match it.
  RadioButtonLpf->setChecked(true);
  RadioButtonHPF = MakeControl<QRadioButton>(this, "RadioButtonHPF", 295, 289, 45, 17);
  RadioButtonHPF->setText(QStringLiteral("HPF"));
  RadioButtonHPF->setToolTip(modeHint);
}

// Later siblings are drawn over earlier ones: ImageLPF, made last, covers ImageHPF and ImageLPF2
// in the shared rectangle, while ImageHPF2 starts hidden.
void TFormMain::CreateDiagrams() {
  ImageLPF2 = MakeDiagram(this, "ImageLPF2", QStringLiteral(":/diagrams/lpf2.png"));
  ImageHPF2 = MakeDiagram(this, "ImageHPF2", QStringLiteral(":/diagrams/hpf2.png"));
  ImageHPF2->setVisible(false);
  ImageHPF = MakeDiagram(this, "ImageHPF", QStringLiteral(":/diagrams/hpf.png"));
  ImageLPF = MakeDiagram(this, "ImageLPF", QStringLiteral(":/diagrams/lpf.png"));
  // A click on the diagram opens the response window.
  for (QLabel* diagram : {ImageLPF, ImageLPF2, ImageHPF, ImageHPF2}) {
    // Labels have no clicked signal; the click itself is caught by eventFilter.
    diagram->setCursor(Qt::PointingHandCursor);
    diagram->setToolTip(QStringLiteral("クリックで周波数特性を表示します"));
  }
}

void TFormMain::CreateButtons() {
  ButtonClr = MakeButton(this, "ButtonClr", 290, 198, 55, QStringLiteral("クリア"));
  // Label19 acts as a link: eventFilter turns a left-button release on it into Label19Click.
  Label19 = MakeLabel(this, "Label19", 287, 334, 50, Qt::AlignHCenter, QStringLiteral("Help"));
  Label19->setCursor(Qt::PointingHandCursor);
  Label19->setToolTip(QStringLiteral("クリックでヘルプを表示します"));
  ButtonCalc = MakeButton(this, "ButtonCalc", 21, 360, 67, QStringLiteral("定数計算"));
  ButtonCalc->setToolTip(QStringLiteral("定数計算を実行します"));
  ButtonTF = MakeButton(this, "ButtonTF", 92, 360, 67, QStringLiteral("伝達関数"));
  ButtonTF->setToolTip(QStringLiteral("伝達関数計算を実行します"));
  ButtonPrint = MakeButton(this, "ButtonPrint", 163, 360, 55, QStringLiteral("印刷"));
  ButtonPrint->setToolTip(QStringLiteral("結果をテキストで印刷します"));
  // Print and Copy start disabled; EnableOutputButtons enables them once a command leaves results.
  ButtonPrint->setEnabled(false);
  ButtonCopy = MakeButton(this, "ButtonCopy", 222, 360, 55, QStringLiteral("コピー"));
  ButtonCopy->setToolTip(QStringLiteral("結果をテキストでクリップボードにコピーします"));
  ButtonCopy->setEnabled(false);
  ButtonExit = MakeButton(this, "ButtonExit", 290, 360, 55, QStringLiteral("終了"));
}

void TFormMain::SetTabOrder() {
  // Controls that are not stops, such as the result edits, stay in the chain so that Shift+Tab and
  // Tab walk the same sequence; IsTabStop filters them at each move.
  const std::initializer_list<QWidget*> order = {
      EditFo,         EditQ,      EditH,    EditR1,         EditR2,     EditR3,
      EditFor,        EditQr,     EditHr,   EditC1,         EditC2,     EditR4,
      ComboBoxER,     ComboBoxEC, EditStdR, CheckBoxR1eqR2, ButtonClr,  RadioButtonLpf,
      RadioButtonHPF, ButtonCalc, ButtonTF, ButtonPrint,    ButtonCopy, ButtonExit};
  const QWidget* previous = nullptr;
  for (QWidget* control : order) {
    // Each call links one pair, so the chain follows the list from first to last.
    if (previous != nullptr) setTabOrder(const_cast<QWidget*>(previous), control);
    previous = control;
  }
}

void TFormMain::ConnectHandlers() {
  // The edits are filtered for Up, Down, Enter and typed characters; the lists only for typed
  // characters, since VirtualKeyOf is passed over for them.
  for (QLineEdit* edit : NavigationEdits()) edit->installEventFilter(this);
  for (QComboBox* list : {ComboBoxER, ComboBoxEC}) list->installEventFilter(this);
  Label19->installEventFilter(this);
  for (QLabel* diagram : {ImageLPF, ImageLPF2, ImageHPF, ImageHPF2})
    diagram->installEventFilter(this);
  // The buttons are filtered so that Enter clicks the focused button.
  for (QPushButton* button :
       {ButtonClr, ButtonCalc, ButtonTF, ButtonPrint, ButtonCopy, ButtonExit}) {
    button->installEventFilter(this);
  }

  connect(ButtonCalc, &QPushButton::clicked, this,
          Guarded([this] { ButtonCalcClick(ButtonCalc); }));
  connect(ButtonTF, &QPushButton::clicked, this, Guarded([this] { ButtonTFClick(ButtonTF); }));
  connect(ButtonPrint, &QPushButton::clicked, this,
          Guarded([this] { ButtonPrintClick(ButtonPrint); }));
  connect(ButtonCopy, &QPushButton::clicked, this,
          Guarded([this] { ButtonCopyClick(ButtonCopy); }));
  connect(ButtonClr, &QPushButton::clicked, this, Guarded([this] { ButtonClrClick(ButtonClr); }));
  connect(ButtonExit, &QPushButton::clicked, this,
          Guarded([this] { ButtonExitClick(ButtonExit); }));
  // toggled fires on both checking and unchecking, so the handler runs on every change of the box.
  connect(CheckBoxR1eqR2, &QCheckBox::toggled, this,
          Guarded([this] { CheckBoxR1eqR2Click(CheckBoxR1eqR2); }));
  // Selecting the button that is already selected changes nothing, so only a newly selected
  // button runs the handler.
  for (QRadioButton* radio : {RadioButtonLpf, RadioButtonHPF}) {
    // Both radio buttons call the same handler, which receives the button that became selected.
    connect(radio, &QRadioButton::toggled, this, Guarded([this, radio](bool checked) {
              if (checked) RadioButtonLpfClick(radio);
            }));
  }
}

// The 13 edits that get key navigation; the order matches SetTabOrder for the edits it contains.
std::array<QLineEdit*, 13> TFormMain::NavigationEdits() const {
  return {EditFo, EditQ,  EditH,  EditR1, EditR2, EditR3,  EditFor,
          EditQr, EditHr, EditC1, EditC2, EditR4, EditStdR};
}

void TFormMain::SelectNextControl(bool forward) {
  // With nothing focused the walk starts at the window itself; a proxy chain is followed to the
  // widget that really holds focus.
  QWidget* start = focusWidget() != nullptr ? focusWidget() : this;
  while (start->focusProxy() != nullptr) start = start->focusProxy();
  QWidget* candidate = start;
  // The walk stops on the first stop found; after a full circle back to the start it gives up and
  // leaves the focus where it was.
  do {
    candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    if (IsTabStop(candidate, this)) {
      // A focus moved by the keyboard shows its mark, also after the mouse was used: Qt sets
      // this itself only while it handles the Tab key.
      setAttribute(Qt::WA_KeyboardFocusChange);
      candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  } while (candidate != start);
}

// Tab and Shift+Tab come here; returning true tells Qt the move is handled even when no stop was
// found.
bool TFormMain::focusNextPrevChild(bool next) {
  SelectNextControl(next);
  return true;
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
  // A handler that fails has taken the event: it goes no further.
  if (event->type() == QEvent::KeyPress) {
    const auto& keyEvent = *static_cast<QKeyEvent*>(event);
    // Enter presses the focused button, as Space does and as on the Windows desktop; it is never
    // passed on to a default button of the window.
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
      if (keyEvent.key() == Qt::Key_Return || keyEvent.key() == Qt::Key_Enter) {
        // The click runs its clicked connection, which is itself Guarded; RunGuarded also covers
        // errors outside it.
        RunGuarded([button] { button->click(); });
        return true;
      }
      // Other keys, Space included, go on to the button's own handling.
      return QWidget::eventFilter(watched, event);
    }
    // The combo boxes keep Up and Down for their lists: only the edits navigate.
    const bool isEdit = qobject_cast<QLineEdit*>(watched) != nullptr;
    std::uint16_t key = VirtualKeyOf(keyEvent);
    if (isEdit && key != 0) {
      if (!RunGuarded([&] { EditFoKeyDown(watched, key, keyEvent.modifiers()); })) return true;
      // key is checked again after the call: a handler that has cleared it ends the event here.
      if (key == 0) return true;
    }
    char16_t character = CharacterOf(keyEvent);
    if (character != 0) {
      if (!RunGuarded([&] { EditFoKeyPress(watched, character); })) return true;
      // As with key, a handler that has cleared the character ends the event here.
      if (character == 0) return true;
    }
  } else if (watched == Label19 && event->type() == QEvent::MouseButtonRelease) {
    const auto& mouseEvent = *static_cast<QMouseEvent*>(event);
    // The release must be inside the label, so a press dragged off it before release does nothing,
    // as with a button.
    if (mouseEvent.button() == Qt::LeftButton &&
        Label19->rect().contains(mouseEvent.position().toPoint())) {
      RunGuarded([this] { Label19Click(Label19); });
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonRelease &&
             (watched == ImageLPF || watched == ImageLPF2 || watched == ImageHPF ||
              watched == ImageHPF2)) {
    const auto& mouseEvent = *static_cast<QMouseEvent*>(event);
    auto* diagram = static_cast<QLabel*>(watched);
    if (mouseEvent.button() == Qt::LeftButton &&
        diagram->rect().contains(mouseEvent.position().toPoint())) {
      RunGuarded([this, diagram] { ImageClick(diagram); });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TFormMain::showEvent(QShowEvent* event) {
  // Placed once, before the window first appears; later showings keep where the user left it.
  if (!placed_) {
    placed_ = true;
    // Without a screen the window is left where the system put it and no frame is awaited.
    if (const QScreen* current = screen()) {
      // The frame is known only once the window manager has put one around the window: until
      // then the window is centred by its client area and waits for its frame.
      centredSize_ = frameGeometry().size();
      move(CentreInWorkArea(current->availableGeometry(), centredSize_));
      awaitingFrame_ = true;
    }
  }
  QWidget::showEvent(event);
}

bool TFormMain::event(QEvent* event) {
  // FormActivate runs on every activation, not just the first.
  if (event->type() == QEvent::WindowActivate) RunGuarded([this] { FormActivate(this); });
  // Checked before the base class handles the event, so the move happens while the event is still
  // being delivered.
  if (awaitingFrame_) AwaitFrame(event->type());
  return QWidget::event(event);
}

void TFormMain::AwaitFrame(QEvent::Type type) {
  // The window manager frames the window after it is mapped, and the frame is known from the
  // first painting on: a frame of another size than the one centred with centres the window
  // anew, frame included. A window still unframed once it has been activated and painted stays.
  if (type == QEvent::WindowActivate) activated_ = true;
  // Only these events can reveal a frame or end the wait; any other event is ignored.
  if (type != QEvent::Move && type != QEvent::Paint && type != QEvent::WindowActivate) return;
  const QScreen* current = screen();
  const std::optional<QPoint> place =
      current != nullptr
          ? RecentreForFrame(current->availableGeometry(), centredSize_, frameGeometry().size())
          : std::nullopt;
  if (place) {
    awaitingFrame_ = false;
    move(*place);
  } else if (type == QEvent::Paint && activated_) {
    awaitingFrame_ = false;
  }
}
