/*
 * Builds the cascade window's entry panel and moves settings between it and CascadeSettings. The
 * constructor makes each control with its object name, tooltip and default text, lays them out in
 * a three-column grid (caption, field, unit), and connects the order-source radios and the
 * response and topology lists to UpdateEnabled, which enables only the entries the current choices
 * use. Read turns the entries into settings plus a problem text. ShowSettings writes settings back
 * as text that parses to the same numbers, then calls UpdateEnabled again. UpdateEnabled compares
 * the response list's index with the enum value directly, while Read and ShowSettings map it
 * through kResponses, so the list order and the enum values must agree.
 */
#include "ui/response/cascade/cascade_request_panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <array>
#include <cmath>

#include "engine/circuits/stage_circuits.h"
#include "engine/filter/cascade_problem_text.h"
#include "engine/filter/minimum_order.h"
#include "engine/numeric/eng_value.h"
#include "engine/numeric/number_text.h"

namespace {

// The E-series lists hold what the main window's lists hold; "∞" is no rounding.
constexpr std::array<const char*, 8> kESeriesItems = {"3", "6", "12", "24", "48", "96", "192", "∞"};

// The order of the response list: item i stands for kResponses[i], which Read indexes by the
// list's current index and ShowSettings searches for the request's response.
constexpr std::array<CascadeResponse, 4> kResponses = {
    CascadeResponse::Butterworth, CascadeResponse::Bessel, CascadeResponse::Chebyshev,
    CascadeResponse::LinkwitzRiley};

// Blanks around the text are trimmed before parsing, so " 4.7k " reads the same as "4.7k".
double ReadNumber(const QLineEdit* edit) {
  return ParseEngValue(edit->text().trimmed().toStdU16String());
}

// "∞" reads as 0 and every other item as its number ("24" gives 24); ShowSettings maps 0 back to
// "∞", so the two stay inverse over kESeriesItems.
std::int32_t ReadSeries(const QComboBox* list) {
  const QString text = list->currentText();
  return text == QStringLiteral("∞") ? 0 : text.toInt();
}

// Hertz and ohms with the fewest decimals of engineering text that read back to the same value
// ("4.7k"); other numbers in plain decimals ("0.5", "40").
QString ExactText(double value, bool prefixed) {
  // Tries 0 to 17 decimals and keeps the first engineering text that parses back to exactly the
  // same double. If none does (NaN never compares equal, not even to itself), the value falls
  // through to plain decimals.
  if (prefixed) {
    for (std::int32_t decimals = 0; decimals <= 17; ++decimals) {
      const std::u16string text = EngValueText(value, decimals);
      if (ParseEngValue(text) == value) return QString::fromStdU16String(text);
    }
  }
  // Reached for unprefixed numbers and for a prefixed value no engineering text reproduced.
  return QString::fromStdString(ShortestNumberText(value));
}

// The choice selects the item with the same text; a choice not in the list leaves the first item,
// "3", selected.
QComboBox* MakeSeriesList(const char* name, const char* choice, const QString& hint) {
  auto* list = new QComboBox;
  list->setObjectName(QLatin1String(name));
  for (const char* item : kESeriesItems) list->addItem(QString::fromUtf8(item));
  list->setCurrentText(QLatin1String(choice));
  list->setToolTip(hint);
  return list;
}

// Object names set here let other code find each entry by name.
QLineEdit* MakeEdit(const char* name, const QString& text, const QString& hint) {
  auto* edit = new QLineEdit(text);
  edit->setObjectName(QLatin1String(name));
  edit->setToolTip(hint);
  return edit;
}

}  // namespace

// LPF and "order" start checked, so the panel always has one kind and one order source selected.
TCascadeRequestPanel::TCascadeRequestPanel(QWidget* parent) : QWidget(parent) {
  RadioLpf = new QRadioButton(QStringLiteral("LPF"));
  RadioLpf->setObjectName(QStringLiteral("RadioLpf"));
  RadioLpf->setChecked(true);
  RadioHpf = new QRadioButton(QStringLiteral("HPF"));
  RadioHpf->setObjectName(QStringLiteral("RadioHpf"));
  // All radios end up children of this panel, and Qt would make radios with the same parent
  // exclusive as one set; the two groups keep LPF/HPF and order/stop band as separate choices.
  auto* kinds = new QButtonGroup(this);
  kinds->addButton(RadioLpf);
  kinds->addButton(RadioHpf);

  // Items are added in kResponses order, which Read and ShowSettings rely on.
  ComboResponse = new QComboBox;
  ComboResponse->setObjectName(QStringLiteral("ComboResponse"));
  for (const CascadeResponse response : kResponses) ComboResponse->addItem(ResponseName(response));
  ComboResponse->setToolTip(QStringLiteral("フィルタの特性"));
  // As wide as its longest name (リンクウィッツ・ライリー), which the panel makes room for.
  ComboResponse->setSizeAdjustPolicy(QComboBox::AdjustToContents);

  RadioOrder = new QRadioButton(QStringLiteral("次数"));
  RadioOrder->setObjectName(QStringLiteral("RadioOrder"));
  RadioOrder->setChecked(true);
  SpinOrder = new QSpinBox;
  SpinOrder->setObjectName(QStringLiteral("SpinOrder"));
  // The spin clamps the order to the cascade's range, so Read never yields an order outside it; 4
  // is the first design's order.
  SpinOrder->setRange(kMinCascadeOrder, kMaxCascadeOrder);
  SpinOrder->setValue(4);
  RadioStopBand = new QRadioButton(QStringLiteral("阻止域から"));
  RadioStopBand->setObjectName(QStringLiteral("RadioStopBand"));
  RadioStopBand->setToolTip(QStringLiteral("fs で As 以上減衰する最小の次数にします"));
  auto* orderSources = new QButtonGroup(this);
  orderSources->addButton(RadioOrder);
  orderSources->addButton(RadioStopBand);
  // Defaults for the stop band: 4 kHz and 40 dB, used only once "from the stop band" is checked.
  EditFs = MakeEdit("EditFs", QStringLiteral("4k"), QStringLiteral("阻止域周波数"));
  EditAs =
      MakeEdit("EditAs", QStringLiteral("40"), QStringLiteral("fs での減衰量 (通過域の最大から)"));

  // Each item carries the topology's key as its data; SallenKey, Read and ShowSettings use the
  // key, never the display name.
  ComboTopology = new QComboBox;
  ComboTopology->setObjectName(QStringLiteral("ComboTopology"));
  for (const TopologyName& t : Topologies()) {
    ComboTopology->addItem(QString::fromUtf8(t.Name.data(), static_cast<qsizetype>(t.Name.size())),
                           QString::fromUtf8(t.Key.data(), static_cast<qsizetype>(t.Key.size())));
  }
  ComboTopology->setToolTip(QStringLiteral("2次の段の回路 (多重帰還は反転します)"));
  EditFc = MakeEdit("EditFc", QStringLiteral("1k"), QStringLiteral("遮断周波数"));
  EditRipple =
      MakeEdit("EditRipple", QStringLiteral("0.5"), QStringLiteral("通過域のリップル (0.01～3dB)"));
  // Item 0 is the ripple edge and item 1 the -3 dB point; Read and ShowSettings map between these
  // indices and ChebyshevCutoff in that order.
  ComboCutoff = new QComboBox;
  ComboCutoff->setObjectName(QStringLiteral("ComboCutoff"));
  ComboCutoff->addItem(QStringLiteral("リップル端"));
  ComboCutoff->addItem(QStringLiteral("-3dB"));
  ComboCutoff->setToolTip(QStringLiteral("fc をリップル帯域の端とするか -3dB 点とするか"));
  // Defaults for the first design: unity gain, 10 kΩ reference, E24 resistors and E12 capacitors.
  EditH = MakeEdit("EditH", QStringLiteral("1.0"), QStringLiteral("全体の通過域利得 (1 以上)"));
  EditZ = MakeEdit("EditZ", QStringLiteral("10K"), QStringLiteral("回路インピーダンスの目安"));
  ComboER = MakeSeriesList("ComboER", "24", QStringLiteral("抵抗のＥ系列"));
  ComboEC = MakeSeriesList("ComboEC", "12", QStringLiteral("コンデンサのＥ系列"));
  CheckEqual = new QCheckBox(QStringLiteral("R1=R2 C1=C2"));
  CheckEqual->setObjectName(QStringLiteral("CheckEqual"));
  CheckEqual->setToolTip(QStringLiteral("2次の段をすべて等定数形にします (利得は Q で決まります)"));
  CheckBest = new QCheckBox(QStringLiteral("最良の組で"));
  CheckBest->setObjectName(QStringLiteral("CheckBest"));
  CheckBest->setToolTip(QStringLiteral("各段の部品を部品探索の最良の組にします"));
  // Starts empty, which Read treats as no GBW.
  EditGbw =
      MakeEdit("EditGbw", QString(), QStringLiteral("利得帯域幅積 (例: 1M)。空欄は理想オペアンプ"));
  ButtonCalc = new QPushButton(QStringLiteral("定数計算"));
  ButtonCalc->setObjectName(QStringLiteral("ButtonCalc"));
  ButtonCalc->setToolTip(QStringLiteral("定数計算を実行します"));
  ButtonCalc->setAutoDefault(false);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(4);
  int row = 0;
  // An empty caption or unit leaves that cell empty; every call moves to the next grid row.
  auto add = [&](const QString& caption, QWidget* field, const QString& unit) {
    if (!caption.isEmpty()) grid->addWidget(new QLabel(caption), row, 0, Qt::AlignRight);
    grid->addWidget(field, row, 1);
    if (!unit.isEmpty()) grid->addWidget(new QLabel(unit), row, 2);
    ++row;
  };
  auto* kindRow = new QHBoxLayout;
  kindRow->addWidget(RadioLpf);
  kindRow->addWidget(RadioHpf);
  grid->addWidget(new QLabel(QStringLiteral("形式")), row, 0, Qt::AlignRight);
  // The kind radios span the field and unit columns, as do the next two lists.
  grid->addLayout(kindRow, row++, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("特性")), row, 0, Qt::AlignRight);
  grid->addWidget(ComboResponse, row++, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("回路形式")), row, 0, Qt::AlignRight);
  grid->addWidget(ComboTopology, row++, 1, 1, 2);
  add(QStringLiteral("fc"), EditFc, QStringLiteral("Hz"));
  // The order radio takes column 0 of the spin's row (add fills columns 1 and advances), and the
  // stop-band radio gets a full-width row of its own below it.
  grid->addWidget(RadioOrder, row, 0);
  add({}, SpinOrder, {});
  grid->addWidget(RadioStopBand, row++, 0, 1, 3);
  add(QStringLiteral("fs"), EditFs, QStringLiteral("Hz"));
  add(QStringLiteral("As"), EditAs, QStringLiteral("dB"));
  add(QStringLiteral("リップル"), EditRipple, QStringLiteral("dB"));
  add(QStringLiteral("fc の位置"), ComboCutoff, {});
  add(QStringLiteral("H"), EditH, {});
  add(QStringLiteral("参照Z"), EditZ, QStringLiteral("Ω"));
  add(QStringLiteral("Ｅ系列 R"), ComboER, {});
  add(QStringLiteral("Ｅ系列 C"), ComboEC, {});
  grid->addWidget(CheckEqual, row++, 0, 1, 3);
  grid->addWidget(CheckBest, row++, 0, 1, 3);
  add(QStringLiteral("GBW"), EditGbw, QStringLiteral("Hz"));
  grid->addWidget(ButtonCalc, row++, 0, 1, 3);
  // The stretch on the empty row after the button keeps the entries packed at the top, and column
  // 1's stretch gives extra width to the fields.
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);

  // Switching the order source toggles both radios, so UpdateEnabled runs once for each; it only
  // sets state, so running twice changes nothing.
  for (QRadioButton* radio : {RadioOrder, RadioStopBand}) {
    connect(radio, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
  }
  connect(ComboResponse, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
  connect(ComboTopology, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
  // Sets the enabled state for the defaults, since no signal has fired yet.
  UpdateEnabled();
}

bool TCascadeRequestPanel::SallenKey() const {
  return ComboTopology->currentData().toString() == QStringLiteral("sk");
}

// The cutoff list's choice is kept across non-Chebyshev responses: leaving Chebyshev stores its
// index in cutoffChoice_ and clears the list to -1 so the placeholder shows; returning restores
// that index.
void TCascadeRequestPanel::UpdateEnabled() {
  const bool chebyshev =
      ComboResponse->currentIndex() == static_cast<int>(CascadeResponse::Chebyshev);
  EditRipple->setEnabled(chebyshev);
  ComboCutoff->setEnabled(chebyshev);
  if (chebyshev) {
    // Only an empty list is restored, so a choice set while the response was already Chebyshev (as
    // ShowSettings does) is kept.
    if (ComboCutoff->currentIndex() < 0) ComboCutoff->setCurrentIndex(cutoffChoice_);
  } else {
    // The guard keeps the stored choice when the list is already empty, e.g. when switching from
    // Butterworth to Bessel.
    if (ComboCutoff->currentIndex() >= 0) cutoffChoice_ = ComboCutoff->currentIndex();
    const bool linkwitzRiley =
        ComboResponse->currentIndex() == static_cast<int>(CascadeResponse::LinkwitzRiley);
    // No item: the list shows its placeholder, the response's own position of fc.
    ComboCutoff->setPlaceholderText(linkwitzRiley ? QStringLiteral("-6dB")
                                                  : QStringLiteral("-3dB"));
    ComboCutoff->setCurrentIndex(-1);
  }
  // The equal-component form is the Sallen-Key stage's.
  CheckEqual->setEnabled(SallenKey());
  // Exactly one of the two ways to set the order is editable: the spin for a fixed order, fs and
  // As for the stop band.
  const bool stopBand = RadioStopBand->isChecked();
  SpinOrder->setEnabled(!stopBand);
  EditFs->setEnabled(stopBand);
  EditAs->setEnabled(stopBand);
}

// The problem text is cleared first, so an empty result means the entries passed these checks.
// Fields the entries do not set keep CascadeSettings' defaults.
CascadeSettings TCascadeRequestPanel::Read(QString& problem) const {
  problem.clear();
  CascadeSettings settings;
  CascadeRequest& r = settings.Design;
  r.Kind = RadioHpf->isChecked() ? FilterKind::HighPass : FilterKind::LowPass;
  r.Prototype.Response = kResponses[static_cast<std::size_t>(ComboResponse->currentIndex())];
  // The order is read even in stop-band mode; in that mode the design finds the order from fs and
  // As instead.
  r.Prototype.Order = SpinOrder->value();
  // Ripple and cutoff position are set only for Chebyshev, so other responses keep the prototype's
  // defaults whatever these entries hold.
  if (r.Prototype.Response == CascadeResponse::Chebyshev) {
    r.Prototype.RippleDb = ReadNumber(EditRipple);
    r.Prototype.Cutoff =
        ComboCutoff->currentIndex() == 0 ? ChebyshevCutoff::RippleEdge : ChebyshevCutoff::ThreeDb;
  }
  r.FcHz = ReadNumber(EditFc);
  r.H = ReadNumber(EditH);
  r.ReferenceZ = ReadNumber(EditZ);
  r.ESeriesR = ReadSeries(ComboER);
  r.ESeriesC = ReadSeries(ComboEC);
  r.Topology = ComboTopology->currentData().toString().toStdString();
  // A checked box counts only for Sallen-Key, because switching topology disables the box without
  // unchecking it.
  r.EqualComponents = SallenKey() && CheckEqual->isChecked();
  r.BestPartSet = CheckBest->isChecked();
  // fs and As go into the settings only in stop-band mode; otherwise their fields keep the
  // defaults, and the typed text is ignored.
  if (RadioStopBand->isChecked()) {
    settings.FsHz = ReadNumber(EditFs);
    settings.AttenuationDb = ReadNumber(EditAs);
    // With neither a number the settings would take the order instead: the minimum order's own
    // check names what is wrong.
    if (!HasStopBand(settings)) {
      // FindMinimumOrder runs here only for its problem, so the panel can report bad fs or As
      // before a run starts; the order it finds is not used.
      const MinimumOrder refused =
          FindMinimumOrder(r.Kind, r.Prototype, r.FcHz, settings.FsHz, settings.AttenuationDb);
      if (refused.Problem) problem = QString::fromStdString(CascadeProblemText(*refused.Problem));
    }
  }
  // An empty GBW leaves GbwHz at its default. A non-number is NaN and fails gbw > 0, so it is
  // reported like a negative or infinite value. This problem replaces a stop-band problem found
  // above.
  if (!EditGbw->text().trimmed().isEmpty()) {
    const double gbw = ReadNumber(EditGbw);
    if (gbw > 0 && std::isfinite(gbw)) {
      settings.GbwHz = gbw;
    } else {
      problem = QStringLiteral("GBW には正の値をセットしてください (空欄は理想オペアンプ)");
    }
  }
  return settings;
}

// Setting the response and the order-source radio first fires UpdateEnabled, which clears or
// restores the cutoff list; the cutoff index set later then overrides that.
void TCascadeRequestPanel::ShowSettings(const CascadeSettings& settings) {
  const CascadeRequest& r = settings.Design;
  (r.Kind == FilterKind::HighPass ? RadioHpf : RadioLpf)->setChecked(true);
  for (std::size_t i = 0; i < kResponses.size(); ++i) {
    if (kResponses[i] == r.Prototype.Response) ComboResponse->setCurrentIndex(static_cast<int>(i));
  }
  SpinOrder->setValue(r.Prototype.Order);
  // Whether the settings carry a stop band decides which radio is checked, so a file saved in
  // stop-band mode reopens in it.
  const bool stopBand = HasStopBand(settings);
  (stopBand ? RadioStopBand : RadioOrder)->setChecked(true);
  // fs and As are written only for a stop band; otherwise their fields keep the text they had.
  if (stopBand) {
    EditFs->setText(ExactText(settings.FsHz, true));
    EditAs->setText(ExactText(settings.AttenuationDb, false));
  }
  if (r.Prototype.Response == CascadeResponse::Chebyshev) {
    EditRipple->setText(ExactText(r.Prototype.RippleDb, false));
    // Maps the cutoff back to item 0 (ripple edge) or item 1 (-3 dB), the mapping Read uses.
    ComboCutoff->setCurrentIndex(r.Prototype.Cutoff == ChebyshevCutoff::RippleEdge ? 0 : 1);
  }
  EditFc->setText(ExactText(r.FcHz, true));
  EditH->setText(ExactText(r.H, false));
  EditZ->setText(ExactText(r.ReferenceZ, true));
  auto showSeries = [](QComboBox* list, std::int32_t series) {
    list->setCurrentText(series == 0 ? QStringLiteral("∞") : QString::number(series));
  };
  showSeries(ComboER, r.ESeriesR);
  showSeries(ComboEC, r.ESeriesC);
  // A key no item has leaves the topology list on its current item.
  const int topology = ComboTopology->findData(QString::fromStdString(r.Topology));
  if (topology >= 0) ComboTopology->setCurrentIndex(topology);
  CheckEqual->setChecked(r.EqualComponents);
  CheckBest->setChecked(r.BestPartSet);
  // A NaN GBW shows as an empty field, which Read reads back as no GBW.
  EditGbw->setText(std::isnan(settings.GbwHz) ? QString() : ExactText(settings.GbwHz, true));
  // Synchronises the enabled state with the final values, e.g. the equal-component box with the
  // topology just set.
  UpdateEnabled();
}
