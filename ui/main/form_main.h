#pragma once

#include <QEvent>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrintDialog;
class QPushButton;
class QRadioButton;
class TX11FrameExtents;

// The program's working window: the request, the component and result fields, the E-series
// choices, the modes, the circuit diagram and the command buttons. Its handlers only pass on to
// the module-level routines of the commands and the view; the window keeps no calculation state.
class TFormMain : public QWidget {
  Q_OBJECT
 public:
  explicit TFormMain(QWidget* parent = nullptr);
  ~TFormMain() override;

  // Controls, named as the rest of the program knows them (each also carries its name as object
  // name, so tests find it).
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* EditFo = nullptr;
  QLineEdit* EditQ = nullptr;
  QLabel* LabelR1 = nullptr;
  QLabel* LabelR2 = nullptr;
  QLabel* LabelC1 = nullptr;
  QLabel* LabelC2 = nullptr;
  QLineEdit* EditR1 = nullptr;
  QLineEdit* EditR2 = nullptr;
  QLineEdit* EditC1 = nullptr;
  QLineEdit* EditC2 = nullptr;
  QRadioButton* RadioButtonLpf = nullptr;
  QRadioButton* RadioButtonHPF = nullptr;
  QPushButton* ButtonCalc = nullptr;
  QComboBox* ComboBoxER = nullptr;
  QLabel* Label10 = nullptr;
  QComboBox* ComboBoxEC = nullptr;
  QLabel* Label13 = nullptr;
  QLineEdit* EditFor = nullptr;
  QLineEdit* EditQr = nullptr;
  QLabel* Label16 = nullptr;
  QLabel* Label17 = nullptr;
  QLabel* Label18 = nullptr;
  QPushButton* ButtonExit = nullptr;
  QLabel* LabelR = nullptr;
  QLabel* LabelC = nullptr;
  QLabel* ImageLPF2 = nullptr;
  QLabel* ImageHPF2 = nullptr;
  QPushButton* ButtonPrint = nullptr;
  QPushButton* ButtonCopy = nullptr;
  QLabel* Label19 = nullptr;
  // The standard print dialog; the print command creates it on first use and keeps it.
  QPrintDialog* PrintDialog1 = nullptr;
  QLabel* Label21 = nullptr;
  QLabel* Label22 = nullptr;
  QPushButton* ButtonTF = nullptr;
  QLineEdit* EditStdR = nullptr;
  QLabel* LabelR3 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* EditHr = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* EditH = nullptr;
  QLabel* LabelH = nullptr;
  QPushButton* ButtonClr = nullptr;
  QLabel* LabelR4 = nullptr;
  QLineEdit* EditR4 = nullptr;
  QLineEdit* EditR3 = nullptr;
  QLabel* ImageHPF = nullptr;
  QLabel* ImageLPF = nullptr;
  QCheckBox* CheckBoxR1eqR2 = nullptr;

  // Moves the focus to the next (or previous) control of the tab order that can take it now,
  // wrapping at either end, as Tab and Shift+Tab do.
  void SelectNextControl(bool forward);

  // Event handlers.
  void ButtonCalcClick(QObject* Sender);
  void RadioButtonLpfClick(QObject* Sender);
  void ButtonExitClick(QObject* Sender);
  void ButtonPrintClick(QObject* Sender);
  void ButtonCopyClick(QObject* Sender);
  void FormCreate(QObject* Sender);
  void Label19Click(QObject* Sender);
  void ImageClick(QObject* Sender);
  void ButtonTFClick(QObject* Sender);
  void FormActivate(QObject* Sender);
  void EditFoKeyDown(QObject* Sender, std::uint16_t& Key, Qt::KeyboardModifiers Shift);
  void EditFoKeyPress(QObject* Sender, char16_t& Key);
  void ButtonClrClick(QObject* Sender);
  void CheckBoxR1eqR2Click(QObject* Sender);

 protected:
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void SetupWindow();
  void CreateRequestFields();
  void CreateComponentFields();
  void CreateResultFields();
  void CreateSettings();
  void CreateModeControls();
  void CreateDiagrams();
  void CreateButtons();
  void SetTabOrder();
  void ConnectHandlers();
  // The thirteen edits whose Enter, Up and Down move the focus.
  std::array<QLineEdit*, 13> NavigationEdits() const;

  bool placed_ = false;
  // Centres the window anew once the window manager has framed it.
  void AwaitFrame(QEvent::Type type);
  // Until the window manager has framed the window: the outer size it was centred with.
  bool awaitingFrame_ = false;
  bool activated_ = false;
  QSize centredSize_;
  // Where the window's client area was put on the screen.
  QPoint placedAt_;
  // On X11, the frame the window manager announces for the window (_NET_FRAME_EXTENTS), awaited
  // during start-up. It may come long after the window was shown, activated and painted: a
  // manager started after the program frames the window where it stands, and Qt learns nothing
  // of that frame. True when the frame was announced and the window centred with it, once.
  bool CentreForAnnouncedFrame();
  void StopAwaitingFrame();
  std::unique_ptr<TX11FrameExtents> announcedFrame_;
};

// The run's main window; assigned before its creation handler runs.
extern TFormMain* FormMain;

// Makes the window's font face, which Linux lacks, fall to its usual stand-in. Call before the
// first window is created.
void SubstituteWindowFonts();

// Top-left corner of a window of frameSize centred in the work area, never above or left of it.
QPoint CentreInWorkArea(const QRect& workArea, const QSize& frameSize);

// Where a window centred in the work area with an outer size of centredSize goes once its frame
// is known to measure frameSize: centred anew when the two differ, otherwise left where it is
// (nullopt), as it is for a frame smaller than centredSize (one still being built).
std::optional<QPoint> RecentreForFrame(const QRect& workArea, const QSize& centredSize,
                                       const QSize& frameSize);

// Where the client area of a window of clientSize goes once the window manager announces the
// frame around it, the window having been placed with its client area at placedAt and standing
// with it at standsAt: the frame centred in the work area. nullopt when it stands there already,
// or when it stands neither where it was placed (framed in place) nor with its frame where the
// client area was asked to be: then the user has moved it.
std::optional<QPoint> ClientPlaceForFrame(const QRect& workArea, const QSize& clientSize,
                                          const QMargins& frame, const QPoint& placedAt,
                                          const QPoint& standsAt);
