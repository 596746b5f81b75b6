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

namespace {

struct LabelSpec {
  int left, top, width;
  Qt::Alignment alignment;
  const char* caption;
  const char* hint;
  bool visible;
};

struct EditSpec {
  int left, top, width;
  const char* text;
  const char* hint;
  bool visible;
};

struct ButtonSpec {
  int left, top, width;
  const char* caption;
  const char* hint;
  bool enabled;
};

constexpr Qt::Alignment kRight = Qt::AlignRight;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter;

const LabelSpec kLabels[] = {
    {44, 16, 81, kCentre, "指定値", "要求する伝達関数", true},
    {22, 38, 20, kRight, "fo", nullptr, true},
    {22, 65, 20, kRight, "Q", nullptr, true},
    {22, 92, 20, kRight, "H", nullptr, true},
    {44, 127, 81, kCentre, "結果", nullptr, true},
    {163, 127, 81, kCentre, "結果", nullptr, true},
    {21, 147, 21, kRight, "R1", nullptr, true},
    {22, 174, 20, kRight, "R2", nullptr, true},
    {22, 201, 20, kRight, "R3", nullptr, false},
    {141, 147, 20, kRight, "C1", nullptr, true},
    {141, 174, 20, kRight, "C2", nullptr, true},
    {141, 201, 20, kRight, "R4", nullptr, false},
    {163, 16, 81, kCentre, "結果", "結果の伝達関数", true},
    {141, 38, 20, kRight, "fo", nullptr, true},
    {141, 65, 20, kRight, "Q", nullptr, true},
    {141, 92, 20, kRight, "H", nullptr, true},
    {262, 16, 99, kCentre, "Ｅ系列指定", nullptr, true},
    {265, 38, 20, kRight, "R", nullptr, true},
    {265, 65, 20, kRight, "C", nullptr, true},
    {268, 102, 93, kCentre, "参照Z", nullptr, true},
    {287, 334, 50, kCentre, "Help", "クリックでヘルプを表示します", true},
};

const EditSpec kEdits[] = {
    {44, 35, 81, "1k", nullptr, true},
    {44, 62, 81, "1.0", nullptr, true},
    {44, 89, 81, "1.0", nullptr, true},
    {44, 144, 81, "", nullptr, true},
    {44, 171, 81, "", nullptr, true},
    {44, 198, 81, "", nullptr, false},
    {163, 144, 81, "", nullptr, true},
    {163, 171, 81, "", nullptr, true},
    {163, 198, 81, "", nullptr, false},
    {163, 35, 81, "", nullptr, true},
    {163, 62, 81, "", nullptr, true},
    {163, 89, 81, "", nullptr, true},
    {291, 119, 50, "10K", "回路インピーダンスの目安", true},
};

const ButtonSpec kButtons[] = {
    {290, 198, 55, "クリア", nullptr, true},
    {21, 360, 67, "定数計算", "定数計算を実行します", true},
    {92, 360, 67, "伝達関数", "伝達関数計算を実行します", true},
    {163, 360, 55, "印刷", "結果をテキストで印刷します", false},
    {222, 360, 55, "コピー", "結果をテキストでクリップボードにコピーします", false},
    {290, 360, 55, "終了", nullptr, true},
};

const char* const kDiagrams[] = {"lpf2", "hpf2", "hpf", "lpf"};

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

void AddLabels(QWidget* window) {
  for (const LabelSpec& entry : kLabels) {
    auto* label = new QLabel(Text(entry.caption), window);
    label->setGeometry(entry.left, entry.top, entry.width, 13);
    label->setAlignment(entry.alignment | Qt::AlignTop);
    if (entry.hint != nullptr) label->setToolTip(Text(entry.hint));
    label->setVisible(entry.visible);
  }
}

void AddEdits(QWidget* window) {
  for (const EditSpec& entry : kEdits) {
    auto* edit = new QLineEdit(Text(entry.text), window);
    edit->setGeometry(entry.left, entry.top, entry.width, 21);
    if (entry.hint != nullptr) edit->setToolTip(Text(entry.hint));
    edit->setVisible(entry.visible);
  }
}

void AddLists(QWidget* window) {
  const QStringList items = {QStringLiteral("3"),   QStringLiteral("6"),  QStringLiteral("12"),
                             QStringLiteral("24"),  QStringLiteral("48"), QStringLiteral("96"),
                             QStringLiteral("192"), QStringLiteral("∞")};
  for (const auto& [top, choice] : {std::pair{35, "24"}, std::pair{62, "12"}}) {
    auto* list = new QComboBox(window);
    list->setGeometry(291, top, 50, 21);
    list->setEditable(true);
    list->addItems(items);
    list->setCurrentIndex(list->findText(Text(choice)));
  }
}

void AddModeControls(QWidget* window) {
  auto* equal = new QCheckBox(QStringLiteral("R1=R2\r\nC1=C2"), window);
  equal->setGeometry(291, 155, 70, 26);
  const QString hint = QStringLiteral("LPF/HPFのモードを切り換えます");
  auto* lpf = new QRadioButton(QStringLiteral("LPF"), window);
  lpf->setGeometry(295, 266, 45, 17);
  lpf->setToolTip(hint);
  lpf->setChecked(true);
  auto* hpf = new QRadioButton(QStringLiteral("HPF"), window);
  hpf->setGeometry(295, 289, 45, 17);
  hpf->setToolTip(hint);
}

void AddDiagrams(QWidget* window) {
  for (const char* name : kDiagrams) {
    auto* image = new QLabel(window);
    image->setGeometry(44, 234, 230, 113);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setPixmap(QPixmap(QStringLiteral(":/diagrams/%1.png").arg(QLatin1String(name))));
    // As at start: the follower low-pass picture is the one on show.
    image->setVisible(QLatin1String(name) == QLatin1String("lpf"));
  }
}

void AddButtons(QWidget* window) {
  for (const ButtonSpec& entry : kButtons) {
    auto* button = new QPushButton(Text(entry.caption), window);
    button->setGeometry(entry.left, entry.top, entry.width, 25);
    button->setAutoDefault(false);
    if (entry.hint != nullptr) button->setToolTip(Text(entry.hint));
    button->setEnabled(entry.enabled);
  }
}

QWidget* MakeHelpWindow(QWidget* owner) {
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
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // About as much text as the real help: eighteen lines of Japanese.
  QStringList lines;
  for (int i = 0; i < 18; ++i) {
    lines << QStringLiteral("２次のSallen-Key LPFおよびHPFの定数と伝達関数の計算を行います。");
  }
  memo->setPlainText(lines.join(QLatin1Char('\n')));
  auto* layout = new QVBoxLayout(help);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(memo);
  help->resize(558, 280);
  return help;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QString face = QStringLiteral("ＭＳ ゴシック");
  QFont::insertSubstitution(face, QStringLiteral("IPAGothic"));

  QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint);
  QFont font(face);
  font.setPixelSize(13);
  window.setFont(font);
  window.setWindowTitle(QStringLiteral("Corvane Ver1.02"));
  QIcon icon;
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
  window.setFixedSize(360, 393);
  MakeHelpWindow(&window);

  if (const QScreen* screen = window.screen()) {
    const QRect area = screen->availableGeometry();
    window.move(std::max(area.x(), area.x() + (area.width() - window.width()) / 2),
                std::max(area.y(), area.y() + (area.height() - window.height()) / 2));
  }
  window.show();
  return QApplication::exec();
}
