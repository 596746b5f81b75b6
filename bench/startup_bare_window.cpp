// The yardstick for the program's start-up cost: a bare Qt window with the same widgets as the
// main window (kinds, count, positions, sizes, texts, font, pictures, visibility), the same
// hidden help window beside it, and nothing else: no calculation, no version record, no handlers.
// startup.sh runs it and the real program the same way and compares them.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "ui/main/main_window_layout.h"

namespace {

namespace layout = main_layout;

// Every caption, hint and path in the layout tables is a UTF-8 char string. fromUtf8 keeps the
// Japanese texts intact.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Widgets get absolute geometry with no layout manager, so they sit at the fixed positions the
// layout tables give.
void Place(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(left, top, width, height);
}

void AddLabels(QWidget* window) {
  for (const layout::Label& entry : layout::kLabels) {
    auto* label = new QLabel(Text(entry.Caption), window);
    Place(label, entry.Left, entry.Top, entry.Width, layout::kLabelHeight);
    // Labels are either right-aligned or horizontally centred, and always top-aligned. Every label
    // shares kLabelHeight; only left, top and width vary per entry.
    const Qt::Alignment alignment =
        entry.Alignment == layout::Align::Right ? Qt::AlignRight : Qt::AlignHCenter;
    label->setAlignment(alignment | Qt::AlignTop);
    // A null hint means no tooltip. An empty one would still set an empty tooltip.
    if (entry.Hint != nullptr) label->setToolTip(Text(entry.Hint));
    label->setVisible(entry.Visible);
  }
}

void AddEdits(QWidget* window) {
  for (const layout::Edit& entry : layout::kEdits) {
    auto* edit = new QLineEdit(Text(entry.Text), window);
    Place(edit, entry.Left, entry.Top, entry.Width, layout::kEditHeight);
    if (entry.Hint != nullptr) edit->setToolTip(Text(entry.Hint));
    edit->setVisible(entry.Visible);
  }
}

void AddLists(QWidget* window) {
  QStringList items;
  // The item list is built once and copied into every combo box.
  for (const char* item : layout::kESeriesItems) items << Text(item);
  for (const layout::List& entry : layout::kESeriesLists) {
    auto* list = new QComboBox(window);
    Place(list, entry.Where.Left, entry.Where.Top, entry.Where.Width, entry.Where.Height);
    list->setEditable(true);
    list->addItems(items);
    // If the chosen text is not among the items, findText gives -1 and the combo box is left with
    // no current item.
    list->setCurrentIndex(list->findText(Text(entry.Choice)));
  }
}

void AddModeControls(QWidget* window) {
  auto* equal = new QCheckBox(Text(layout::kEqualCaption), window);
  const layout::Place& box = layout::kEqualCheckBox;
  Place(equal, box.Left, box.Top, box.Width, box.Height);
  const QString hint = Text(layout::kModeHint);
  auto* lpf = new QRadioButton(QStringLiteral("LPF"), window);
  Place(lpf, layout::kRadioLpf.Left, layout::kRadioLpf.Top, layout::kRadioLpf.Width,
        layout::kRadioLpf.Height);
  lpf->setToolTip(hint);
  // The two radio buttons share a parent, so Qt makes them exclusive. Checking LPF alone is enough
  // to leave HPF unchecked.
  lpf->setChecked(true);
  auto* hpf = new QRadioButton(QStringLiteral("HPF"), window);
  Place(hpf, layout::kRadioHpf.Left, layout::kRadioHpf.Top, layout::kRadioHpf.Width,
        layout::kRadioHpf.Height);
  hpf->setToolTip(hint);
}

// Every circuit picture is stacked in the same rectangle. Only the visibility set below decides
// which one shows.
void AddDiagrams(QWidget* window) {
  const layout::Place& place = layout::kDiagramPlace;
  for (const layout::Diagram& entry : layout::kDiagrams) {
    auto* image = new QLabel(window);
    Place(image, place.Left, place.Top, place.Width, place.Height);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setPixmap(QPixmap(Text(entry.Picture)));
    // As at start: the follower low-pass picture is the one on show.
    image->setVisible(entry.Name == "ImageLPF");
  }
}

void AddButtons(QWidget* window) {
  for (const layout::Button& entry : layout::kButtons) {
    auto* button = new QPushButton(Text(entry.Caption), window);
    Place(button, entry.Left, entry.Top, entry.Width, layout::kButtonHeight);
    // Each button's autoDefault is turned off.
    button->setAutoDefault(false);
    if (entry.Hint != nullptr) button->setToolTip(Text(entry.Hint));
    button->setEnabled(entry.Enabled);
  }
}

// The help window is a separate top-level window (Qt::Window) owned by the main window, so it is
// destroyed with it. It is never shown, just as the real help starts hidden.
QWidget* MakeHelpWindow(QWidget* owner) {
  // Tahoma is looked up through DejaVu Sans and then IPAGothic where it is missing. This is
  // registered before the font is built below.
  QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                             {QStringLiteral("DejaVu Sans"), QStringLiteral("IPAGothic")});
  auto* help = new QWidget(owner, Qt::Window);
  help->setWindowTitle(QStringLiteral("Help"));
  help->setBackgroundRole(QPalette::Button);
  help->setAutoFillBackground(true);
  QFont face(QStringLiteral("Tahoma"));
  face.setPixelSize(11);
  help->setFont(face);
  auto* memo = new QPlainTextEdit(help);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Both scroll bars are always on and lines do not wrap, so the text edit's layout work matches a
  // window whose scroll bars are forced.
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // About as much text as the real help: eighteen lines of Japanese.
  QStringList lines;
  for (int i = 0; i < 18; ++i) {
    lines << QStringLiteral("２次のSallen-Key LPFおよびHPFの定数と伝達関数の計算を行います。");
  }
  // The eighteen lines are joined by newlines into one plain-text block and set in a single call.
  memo->setPlainText(lines.join(QLatin1Char('\n')));
  auto* layout = new QVBoxLayout(help);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(memo);
  // The fixed starting size of the help window.
  help->resize(558, 280);
  return help;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QString face = Text(main_layout::kFontFace);
  // The substitution is registered before any widget uses the face, so the first layout already
  // measures with the substitute.
  QFont::insertSubstitution(face, QStringLiteral("IPAGothic"));

  // The window has a title bar, system menu, minimise and close buttons, but no maximise button.
  // This pairs with the fixed size set below.
  QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint);
  QFont font(face);
  font.setPixelSize(main_layout::kFontPixelSize);
  window.setFont(font);
  window.setWindowTitle(QStringLiteral("Corvane Ver1.02"));
  QIcon icon;
  // Each size is added as its own file, so Qt can pick the closest one for each place the icon is
  // drawn.
  for (const int size : {256, 48, 32, 24, 16}) {
    icon.addFile(QStringLiteral(":/icons/corvane-%1.png").arg(size), QSize(size, size));
  }
  window.setWindowIcon(icon);
  AddLabels(&window);
  AddEdits(&window);
  AddLists(&window);
  AddModeControls(&window);
  AddDiagrams(&window);
  AddButtons(&window);
  // The window is fixed to the client size only after every child is placed. The centring below
  // uses this size.
  window.setFixedSize(main_layout::kClientWidth, main_layout::kClientHeight);
  // The returned pointer is dropped. The main window, as parent, owns the help window and deletes
  // it.
  MakeHelpWindow(&window);

  // window.screen() can be null, and then the window keeps its default position.
  if (const QScreen* screen = window.screen()) {
    const QRect area = screen->availableGeometry();
    // The window is centred in the available area. max() keeps the title bar inside the area when
    // the window is larger: an 800-pixel-wide area at x = 0 with a 1000-pixel window gives (800 -
    // 1000) / 2 = -100, clamped to 0.
    window.move(std::max(area.x(), area.x() + (area.width() - window.width()) / 2),
                std::max(area.y(), area.y() + (area.height() - window.height()) / 2));
  }
  window.show();
  return QApplication::exec();
}
