#include "ui/main/form_help.h"

#include <QFont>
#include <QPalette>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/common/owned_window.h"

TFormHelp* FormHelp = nullptr;

namespace {

constexpr int kClientWidth = 558;
constexpr int kClientHeight = 280;
constexpr int kFontPixelSize = 11;

// Tahoma is a Windows face: DejaVu Sans takes its place, and IPA Gothic the Japanese glyphs that
// Windows would take from its linked fonts.
void SubstituteHelpFont() {
  QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                             {QStringLiteral("DejaVu Sans"), QStringLiteral("IPAGothic")});
}

}  // namespace

QStringList HelpLines() {
  return {
      QStringLiteral("２次のSallen-Key LPFおよびHPFの定数と伝達関数の計算を行います。"),
      QString(),
      QStringLiteral("【回路定数の計算】"),
      QStringLiteral("「LPF」、「HPF」ラジオボタンで回路形式を選択します。"),
      QStringLiteral("数値の入力には補助単位  n, u, m, K, M, G, T "
                     "を付けて入力できます( 1.2e-6 の様な指数表現も可)。"),
      QStringLiteral("最初に目的の伝達関数のパラメータ fo, Q, H を入力します。"),
      QStringLiteral("「参照Z」に回路インピーダンスの参照値を設定します。"),
      QStringLiteral("「定数計算」ボタンをクリックすると回路定数を計算し、"
                     "結果の伝達関数を逆算して表示します。"),
      QStringLiteral("「印刷」ボタンで結果をテキストで印刷します。"),
      QStringLiteral("「コピー」ボタンで結果をテキストでクリップボードにコピーします。"),
      QString(),
      QStringLiteral("伝達関数の結果の誤差を小さくしたい場合。"),
      QStringLiteral("CRのE系列値を大きな値にするか「参照Z」を微調整して再計算します。"),
      QStringLiteral("E系列値に「∞」を指定した場合は計算値をそのまま出力します。"),
      QString(),
      QStringLiteral("【伝達関数の計算】"),
      QStringLiteral("R1, R2, C1, C2 (および R3, R4) に値を入力して「伝達関数」"
                     "ボタンをクリックすると結果の fo, Q, H を表示します。"),
      QStringLiteral("回路定数の微調整および素子感度の確認も可能です。"),
  };
}

// A window of its own owned by the main window: no taskbar button, kept in front of the main
// window, hidden while it is minimised and back when it is restored.
TFormHelp::TFormHelp(QWidget* owner) : QWidget(owner, Qt::Window), Memo1(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("FormHelp"));
  setWindowTitle(QStringLiteral("Help"));
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  SubstituteHelpFont();
  QFont face(QStringLiteral("Tahoma"));
  face.setPixelSize(kFontPixelSize);
  setFont(face);

  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setPlainText(HelpLines().join(QLatin1Char('\n')));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Memo1);

  resize(kClientWidth, kClientHeight);
  if (owner != nullptr) {
    FollowOwner(this);
  }
}

QPoint PlaceHelpWindow(const TScreenRect& ownerFrame, QSize helpFrame,
                       const TScreenRect& workArea) {
  // Integer division truncates toward zero, also for a help window wider than its owner.
  int left = ownerFrame.Left + (ownerFrame.Right - ownerFrame.Left - helpFrame.width()) / 2;
  int top = ownerFrame.Top + (ownerFrame.Bottom - ownerFrame.Top - helpFrame.height()) / 2;
  if (left < workArea.Left) left = workArea.Left;
  if (top < workArea.Top) top = workArea.Top;
  return {left, top};
}

void ShowHelpWindow() {
  if (FormHelp == nullptr) {
    return;
  }
  if (!FormHelp->placed_) {
    FormHelp->placed_ = true;
    if (const QWidget* owner = FormHelp->parentWidget()) {
      const QRect frame = owner->frameGeometry();
      const TScreenRect ownerFrame{frame.left(), frame.top(), frame.left() + frame.width(),
                                   frame.top() + frame.height()};
      // The help window has no frame before it is first shown; it gets the owner's decoration.
      const QSize decoration = frame.size() - owner->size();
      FormHelp->move(
          PlaceHelpWindow(ownerFrame, FormHelp->size() + decoration, GetMonitorWorkArea(owner)));
    }
  }
  ShowOwnedWindow(FormHelp);
  FormHelp->raise();
  FormHelp->activateWindow();
}
