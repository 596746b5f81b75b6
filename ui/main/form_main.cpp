#include "ui/main/form_main.h"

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
#include <QTimer>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>

#include "ui/common/handler_guard.h"
#include "ui/common/message_box.h"
#include "ui/common/single_line_text.h"
#include "ui/common/x11_frame_extents.h"
#include "ui/main/main_window_layout.h"
#include "ui/main/virtual_keys.h"

TFormMain* FormMain = nullptr;

namespace {

const QString WindowFontFamily = QString::fromUtf8(main_layout::kFontFace);

QString Utf8(const char* text) { return QString::fromUtf8(text); }

template <typename T>
T* MakeControl(TFormMain* form, std::string_view name, int left, int top, int width, int height) {
  auto* control = new T(form);
  control->setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  control->setGeometry(left, top, width, height);
  return control;
}

template <typename T>
T* MakeControl(TFormMain* form, const main_layout::Place& place) {
  return MakeControl<T>(form, place.Name, place.Left, place.Top, place.Width, place.Height);
}

QLineEdit* MakeEdit(TFormMain* form, std::string_view name) {
  const main_layout::Edit& e = main_layout::Find(main_layout::kEdits, name);
  auto* edit = MakeControl<QLineEdit>(form, name, e.Left, e.Top, e.Width, main_layout::kEditHeight);
  SetSingleLine(edit);
  edit->setText(Utf8(e.Text));
  if (e.Hint != nullptr) edit->setToolTip(Utf8(e.Hint));
  if (!e.Visible) edit->setVisible(false);
  return edit;
}

QLabel* MakeLabel(TFormMain* form, std::string_view name) {
  const main_layout::Label& l = main_layout::Find(main_layout::kLabels, name);
  auto* label = MakeControl<QLabel>(form, name, l.Left, l.Top, l.Width, main_layout::kLabelHeight);
  const Qt::Alignment alignment =
      l.Alignment == main_layout::Align::Right ? Qt::AlignRight : Qt::AlignHCenter;
  label->setAlignment(alignment | Qt::AlignTop);
  label->setText(Utf8(l.Caption));
  if (l.Hint != nullptr) label->setToolTip(Utf8(l.Hint));
  if (!l.Visible) label->setVisible(false);
  return label;
}

QPushButton* MakeButton(TFormMain* form, std::string_view name) {
  const main_layout::Button& b = main_layout::Find(main_layout::kButtons, name);
  auto* button =
      MakeControl<QPushButton>(form, name, b.Left, b.Top, b.Width, main_layout::kButtonHeight);
  button->setText(Utf8(b.Caption));
  if (b.Hint != nullptr) button->setToolTip(Utf8(b.Hint));
  button->setEnabled(b.Enabled);
  // No button of this window answers Enter or Escape on behalf of the window.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

QComboBox* MakeESeriesList(TFormMain* form, std::string_view name) {
  const main_layout::List& entry =
      *std::find_if(main_layout::kESeriesLists.begin(), main_layout::kESeriesLists.end(),
                    [name](const main_layout::List& l) { return l.Where.Name == name; });
  auto* list = MakeControl<QComboBox>(form, entry.Where);
  list->setEditable(true);
  SetSingleLine(list->lineEdit());
  for (const char* item : main_layout::kESeriesItems) list->addItem(Utf8(item));
  list->setMaxVisibleItems(static_cast<int>(main_layout::kESeriesItems.size()));
  // The typed text is the choice: no completing it from the items and no adding it to them.
  list->setCompleter(nullptr);
  list->setInsertPolicy(QComboBox::NoInsert);
  list->setCurrentIndex(list->findText(Utf8(entry.Choice)));
  return list;
}

QLabel* MakeDiagram(TFormMain* form, std::string_view name) {
  const main_layout::Diagram& d = main_layout::Find(main_layout::kDiagrams, name);
  const main_layout::Place& place = main_layout::kDiagramPlace;
  auto* image = MakeControl<QLabel>(form, name, place.Left, place.Top, place.Width, place.Height);
  image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  image->setPixmap(QPixmap(Utf8(d.Picture)));
  if (!d.Described) image->setVisible(false);
  // A click on the diagram opens the response window.
  image->setCursor(Qt::PointingHandCursor);
  image->setToolTip(Utf8(main_layout::kDiagramHint));
  return image;
}

// The virtual-key code of the keys the navigation handles; 0 for any other key.
std::uint16_t VirtualKeyOf(const QKeyEvent& event) {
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
  if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) return u'\r';
  const QString text = event.text();
  return text.isEmpty() ? char16_t{0} : text.at(0).unicode();
}

// A control that Tab may move to now.
bool IsTabStop(const QWidget* widget, const QWidget* form) {
  if (widget == form || widget->window() != form || !widget->isVisible() || !widget->isEnabled() ||
      widget->focusProxy() != nullptr) {
    return false;
  }
  // Of a radio group only the selected button is a stop (Qt would keep the last focused one).
  if (const auto* radio = qobject_cast<const QRadioButton*>(widget)) return radio->isChecked();
  return (widget->focusPolicy() & Qt::TabFocus) != 0;
}

}  // namespace

void SubstituteWindowFonts() {
  // The Windows face is not on Linux: its usual stand-in has the same metrics and glyphs.
  if (!QFont::substitutes(WindowFontFamily).contains(QStringLiteral("IPAGothic"))) {
    QFont::insertSubstitution(WindowFontFamily, QStringLiteral("IPAGothic"));
  }
}

QPoint CentreInWorkArea(const QRect& workArea, const QSize& frameSize) {
  const int left = workArea.x() + (workArea.width() - frameSize.width()) / 2;
  const int top = workArea.y() + (workArea.height() - frameSize.height()) / 2;
  return {std::max(left, workArea.x()), std::max(top, workArea.y())};
}

std::optional<QPoint> RecentreForFrame(const QRect& workArea, const QSize& centredSize,
                                       const QSize& frameSize) {
  // A frame smaller than the window it surrounds is one the window manager is still building.
  if (frameSize == centredSize || frameSize.width() < centredSize.width() ||
      frameSize.height() < centredSize.height()) {
    return std::nullopt;
  }
  return CentreInWorkArea(workArea, frameSize);
}

std::optional<QPoint> ClientPlaceForFrame(const QRect& workArea, const QSize& clientSize,
                                          const QMargins& frame, const QPoint& placedAt,
                                          const QPoint& standsAt) {
  const QPoint corner(frame.left(), frame.top());
  const QPoint centred = CentreInWorkArea(workArea, clientSize.grownBy(frame)) + corner;
  if (standsAt == centred) return std::nullopt;
  if (standsAt != placedAt && standsAt != placedAt + corner) return std::nullopt;
  return centred;
}

TFormMain::TFormMain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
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
  SetTabOrder();
  ConnectHandlers();
  FormCreate(this);
}

TFormMain::~TFormMain() {
  if (FormMain == this) {
    FormMain = nullptr;
  }
}

void TFormMain::SetupWindow() {
  setObjectName(QStringLiteral("FormMain"));
  SubstituteWindowFonts();
  QFont font(WindowFontFamily);
  font.setPixelSize(main_layout::kFontPixelSize);
  setFont(font);
  resize(main_layout::kDescribedWidth, main_layout::kDescribedHeight);
  QIcon icon;
  for (const int size : {256, 48, 32, 24, 16}) {
    icon.addFile(QStringLiteral(":/icons/corvane-%1.png").arg(size), QSize(size, size));
  }
  setWindowIcon(icon);
}

void TFormMain::CreateRequestFields() {
  Label17 = MakeLabel(this, "Label17");
  Label2 = MakeLabel(this, "Label2");
  Label3 = MakeLabel(this, "Label3");
  LabelH = MakeLabel(this, "LabelH");
  EditFo = MakeEdit(this, "EditFo");
  EditQ = MakeEdit(this, "EditQ");
  EditH = MakeEdit(this, "EditH");
}

void TFormMain::CreateComponentFields() {
  LabelR = MakeLabel(this, "LabelR");
  LabelC = MakeLabel(this, "LabelC");
  LabelR1 = MakeLabel(this, "LabelR1");
  LabelR2 = MakeLabel(this, "LabelR2");
  LabelR3 = MakeLabel(this, "LabelR3");
  LabelC1 = MakeLabel(this, "LabelC1");
  LabelC2 = MakeLabel(this, "LabelC2");
  LabelR4 = MakeLabel(this, "LabelR4");
  EditR1 = MakeEdit(this, "EditR1");
  EditR2 = MakeEdit(this, "EditR2");
  EditR3 = MakeEdit(this, "EditR3");
  EditC1 = MakeEdit(this, "EditC1");
  EditC2 = MakeEdit(this, "EditC2");
  EditR4 = MakeEdit(this, "EditR4");
}

void TFormMain::CreateResultFields() {
  Label16 = MakeLabel(this, "Label16");
  Label21 = MakeLabel(this, "Label21");
  Label22 = MakeLabel(this, "Label22");
  Label4 = MakeLabel(this, "Label4");
  EditFor = MakeEdit(this, "EditFor");
  EditQr = MakeEdit(this, "EditQr");
  EditHr = MakeEdit(this, "EditHr");
  // Results can be clicked into and typed over, but the focus movement passes them by.
  for (QLineEdit* result : {EditFor, EditQr, EditHr}) result->setFocusPolicy(Qt::ClickFocus);
}

void TFormMain::CreateSettings() {
  Label18 = MakeLabel(this, "Label18");
  Label10 = MakeLabel(this, "Label10");
  Label13 = MakeLabel(this, "Label13");
  ComboBoxER = MakeESeriesList(this, "ComboBoxER");
  ComboBoxEC = MakeESeriesList(this, "ComboBoxEC");
  Label1 = MakeLabel(this, "Label1");
  EditStdR = MakeEdit(this, "EditStdR");
}

void TFormMain::CreateModeControls() {
  CheckBoxR1eqR2 = MakeControl<QCheckBox>(this, main_layout::kEqualCheckBox);
  CheckBoxR1eqR2->setText(Utf8(main_layout::kEqualCaptionDescribed));
  const QString modeHint = Utf8(main_layout::kModeHint);
  RadioButtonLpf = MakeControl<QRadioButton>(this, main_layout::kRadioLpf);
  RadioButtonLpf->setText(QStringLiteral("LPF"));
  RadioButtonLpf->setToolTip(modeHint);
  RadioButtonLpf->setChecked(true);
  RadioButtonHPF = MakeControl<QRadioButton>(this, main_layout::kRadioHpf);
  RadioButtonHPF->setText(QStringLiteral("HPF"));
  RadioButtonHPF->setToolTip(modeHint);
}

void TFormMain::CreateDiagrams() {
  ImageLPF2 = MakeDiagram(this, "ImageLPF2");
  ImageHPF2 = MakeDiagram(this, "ImageHPF2");
  ImageHPF = MakeDiagram(this, "ImageHPF");
  ImageLPF = MakeDiagram(this, "ImageLPF");
}

void TFormMain::CreateButtons() {
  ButtonClr = MakeButton(this, "ButtonClr");
  Label19 = MakeLabel(this, "Label19");
  Label19->setCursor(Qt::PointingHandCursor);
  ButtonCalc = MakeButton(this, "ButtonCalc");
  ButtonTF = MakeButton(this, "ButtonTF");
  ButtonPrint = MakeButton(this, "ButtonPrint");
  ButtonCopy = MakeButton(this, "ButtonCopy");
  ButtonExit = MakeButton(this, "ButtonExit");
}

void TFormMain::SetTabOrder() {
  const std::initializer_list<QWidget*> order = {
      EditFo,         EditQ,      EditH,    EditR1,         EditR2,     EditR3,
      EditFor,        EditQr,     EditHr,   EditC1,         EditC2,     EditR4,
      ComboBoxER,     ComboBoxEC, EditStdR, CheckBoxR1eqR2, ButtonClr,  RadioButtonLpf,
      RadioButtonHPF, ButtonCalc, ButtonTF, ButtonPrint,    ButtonCopy, ButtonExit};
  const QWidget* previous = nullptr;
  for (QWidget* control : order) {
    if (previous != nullptr) setTabOrder(const_cast<QWidget*>(previous), control);
    previous = control;
  }
}

void TFormMain::ConnectHandlers() {
  for (QLineEdit* edit : NavigationEdits()) edit->installEventFilter(this);
  for (QComboBox* list : {ComboBoxER, ComboBoxEC}) list->installEventFilter(this);
  Label19->installEventFilter(this);
  for (QLabel* diagram : {ImageLPF, ImageLPF2, ImageHPF, ImageHPF2})
    diagram->installEventFilter(this);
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
  connect(CheckBoxR1eqR2, &QCheckBox::toggled, this,
          Guarded([this] { CheckBoxR1eqR2Click(CheckBoxR1eqR2); }));
  // Selecting the button that is already selected changes nothing, so only a newly selected
  // button runs the handler.
  for (QRadioButton* radio : {RadioButtonLpf, RadioButtonHPF}) {
    connect(radio, &QRadioButton::toggled, this, Guarded([this, radio](bool checked) {
              if (checked) RadioButtonLpfClick(radio);
            }));
  }
}

std::array<QLineEdit*, 13> TFormMain::NavigationEdits() const {
  return {EditFo, EditQ,  EditH,  EditR1, EditR2, EditR3,  EditFor,
          EditQr, EditHr, EditC1, EditC2, EditR4, EditStdR};
}

void TFormMain::SelectNextControl(bool forward) {
  QWidget* start = focusWidget() != nullptr ? focusWidget() : this;
  while (start->focusProxy() != nullptr) start = start->focusProxy();
  QWidget* candidate = start;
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
        RunGuarded([button] { button->click(); });
        return true;
      }
      return QWidget::eventFilter(watched, event);
    }
    // The combo boxes keep Up and Down for their lists: only the edits navigate.
    const bool isEdit = qobject_cast<QLineEdit*>(watched) != nullptr;
    std::uint16_t key = VirtualKeyOf(keyEvent);
    if (isEdit && key != 0) {
      if (!RunGuarded([&] { EditFoKeyDown(watched, key, keyEvent.modifiers()); })) return true;
      if (key == 0) return true;
    }
    char16_t character = CharacterOf(keyEvent);
    if (character != 0) {
      if (!RunGuarded([&] { EditFoKeyPress(watched, character); })) return true;
      if (character == 0) return true;
    }
  } else if (watched == Label19 && event->type() == QEvent::MouseButtonRelease) {
    const auto& mouseEvent = *static_cast<QMouseEvent*>(event);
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
    if (const QScreen* current = screen()) {
      // The frame is known only once the window manager has put one around the window: until
      // then the window is centred by its client area and waits for its frame.
      centredSize_ = frameGeometry().size();
      move(CentreInWorkArea(current->availableGeometry(), centredSize_));
      placedAt_ = geometry().topLeft();
      awaitingFrame_ = true;
      announcedFrame_ = std::make_unique<TX11FrameExtents>(this);
      if (announcedFrame_->Watching()) {
        // Start-up is over well before this; later the user may have placed the window.
        constexpr int kStartUpMs = 30 * 1000;
        QTimer::singleShot(kStartUpMs, this, &TFormMain::StopAwaitingFrame);
      } else {
        announcedFrame_.reset();
      }
    }
  }
  QWidget::showEvent(event);
}

bool TFormMain::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) RunGuarded([this] { FormActivate(this); });
  if (awaitingFrame_) AwaitFrame(event->type());
  return QWidget::event(event);
}

void TFormMain::AwaitFrame(QEvent::Type type) {
  // The window manager frames the window after it is mapped, and the frame is known from the
  // first painting on: a frame of another size than the one centred with centres the window
  // anew, frame included. A window still unframed once it has been activated and painted stays,
  // until the frame an X11 window manager announces comes.
  if (type == QEvent::WindowActivate) activated_ = true;
  if (type != QEvent::Move && type != QEvent::Paint && type != QEvent::WindowActivate) return;
  // What the window manager announces goes before what Qt makes of the window tree, which can
  // be a frame of one pixel while the manager is still building it.
  if (CentreForAnnouncedFrame()) return;
  const QScreen* current = screen();
  const std::optional<QPoint> place =
      current != nullptr
          ? RecentreForFrame(current->availableGeometry(), centredSize_, frameGeometry().size())
          : std::nullopt;
  if (place) {
    StopAwaitingFrame();
    move(*place);
  } else if (type == QEvent::Paint && activated_) {
    awaitingFrame_ = false;
  }
}

bool TFormMain::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
  if (announcedFrame_ && announcedFrame_->Announces(eventType, message)) {
    CentreForAnnouncedFrame();
  }
  return QWidget::nativeEvent(eventType, message, result);
}

bool TFormMain::CentreForAnnouncedFrame() {
  if (!announcedFrame_) return false;
  const std::optional<QMargins> frame = announcedFrame_->Read();
  const QScreen* current = screen();
  if (!frame || current == nullptr) return false;
  StopAwaitingFrame();
  // Placed by its client area: where Qt would put the frame depends on the frame Qt knows.
  if (const std::optional<QPoint> place = ClientPlaceForFrame(
          current->availableGeometry(), size(), *frame, placedAt_, geometry().topLeft())) {
    setGeometry(QRect(*place, size()));
  }
  return true;
}

void TFormMain::StopAwaitingFrame() {
  awaitingFrame_ = false;
  announcedFrame_.reset();
}
