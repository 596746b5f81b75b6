#pragma once

#include <array>
#include <stdexcept>
#include <string_view>

// Where every control of the main window sits and what it shows at start: positions and sizes in
// pixels of the client area, texts in UTF-8. The window is built from these tables, and so is the
// bare window the start-up benchmark measures it against.
namespace main_layout {

enum class Align { Right, Centre };

struct Label {
  std::string_view Name;
  int Left, Top, Width;
  Align Alignment;
  const char* Caption;
  const char* Hint;  // nullptr: none
  bool Visible;      // at start
};

struct Edit {
  std::string_view Name;
  int Left, Top, Width;
  const char* Text;
  const char* Hint;
  bool Visible;
};

struct Button {
  std::string_view Name;
  int Left, Top, Width;
  const char* Caption;
  const char* Hint;
  bool Enabled;  // at start
};

struct Place {
  std::string_view Name;
  int Left, Top, Width, Height;
};

inline constexpr int kLabelHeight = 13;
inline constexpr int kEditHeight = 21;
inline constexpr int kButtonHeight = 25;

// The client size of the window's description, replaced at creation by the size the layout
// needs (see kClientWidth, kClientHeight).
inline constexpr int kDescribedWidth = 369;
inline constexpr int kDescribedHeight = 396;

inline constexpr const char* kFontFace = "ＭＳ ゴシック";
inline constexpr int kFontPixelSize = 13;

inline constexpr std::array<Label, 21> kLabels = {{
    {"Label17", 44, 16, 81, Align::Centre, "指定値", "要求する伝達関数", true},
    {"Label2", 22, 38, 20, Align::Right, "fo", nullptr, true},
    {"Label3", 22, 65, 20, Align::Right, "Q", nullptr, true},
    {"LabelH", 22, 92, 20, Align::Right, "H", nullptr, true},
    {"LabelR", 44, 127, 81, Align::Centre, "結果", nullptr, true},
    {"LabelC", 163, 127, 81, Align::Centre, "結果", nullptr, true},
    {"LabelR1", 21, 147, 21, Align::Right, "R1", nullptr, true},
    {"LabelR2", 22, 174, 20, Align::Right, "R2", nullptr, true},
    {"LabelR3", 22, 201, 20, Align::Right, "R3", nullptr, false},
    {"LabelC1", 141, 147, 20, Align::Right, "C1", nullptr, true},
    {"LabelC2", 141, 174, 20, Align::Right, "C2", nullptr, true},
    {"LabelR4", 141, 201, 20, Align::Right, "R4", nullptr, false},
    {"Label16", 163, 16, 81, Align::Centre, "結果", "結果の伝達関数", true},
    {"Label21", 141, 38, 20, Align::Right, "fo", nullptr, true},
    {"Label22", 141, 65, 20, Align::Right, "Q", nullptr, true},
    {"Label4", 141, 92, 20, Align::Right, "H", nullptr, true},
    {"Label18", 262, 16, 99, Align::Centre, "Ｅ系列指定", nullptr, true},
    {"Label10", 265, 38, 20, Align::Right, "R", nullptr, true},
    {"Label13", 265, 65, 20, Align::Right, "C", nullptr, true},
    {"Label1", 268, 102, 93, Align::Centre, "参照Z", nullptr, true},
    {"Label19", 287, 334, 50, Align::Centre, "Help", "クリックでヘルプを表示します", true},
}};

inline constexpr std::array<Edit, 13> kEdits = {{
    {"EditFo", 44, 35, 81, "1k", nullptr, true},
    {"EditQ", 44, 62, 81, "1.0", nullptr, true},
    {"EditH", 44, 89, 81, "1.0", nullptr, true},
    {"EditR1", 44, 144, 81, "", nullptr, true},
    {"EditR2", 44, 171, 81, "", nullptr, true},
    {"EditR3", 44, 198, 81, "", nullptr, false},
    {"EditC1", 163, 144, 81, "", nullptr, true},
    {"EditC2", 163, 171, 81, "", nullptr, true},
    {"EditR4", 163, 198, 81, "", nullptr, false},
    {"EditFor", 163, 35, 81, "", nullptr, true},
    {"EditQr", 163, 62, 81, "", nullptr, true},
    {"EditHr", 163, 89, 81, "", nullptr, true},
    {"EditStdR", 291, 119, 50, "10K", "回路インピーダンスの目安", true},
}};

inline constexpr std::array<Button, 6> kButtons = {{
    {"ButtonClr", 290, 198, 55, "クリア", nullptr, true},
    {"ButtonCalc", 21, 360, 67, "定数計算", "定数計算を実行します", true},
    {"ButtonTF", 92, 360, 67, "伝達関数", "伝達関数計算を実行します", true},
    {"ButtonPrint", 163, 360, 55, "印刷", "結果をテキストで印刷します", false},
    {"ButtonCopy", 222, 360, 55, "コピー", "結果をテキストでクリップボードにコピーします", false},
    {"ButtonExit", 290, 360, 55, "終了", nullptr, true},
}};

// The two E-series lists, with the choice each starts with, and their items.
struct List {
  Place Where;
  const char* Choice;
};
inline constexpr std::array<List, 2> kESeriesLists = {{
    {{"ComboBoxER", 291, 35, 50, 21}, "24"},
    {{"ComboBoxEC", 291, 62, 50, 21}, "12"},
}};
inline constexpr std::array<const char*, 8> kESeriesItems = {"3",  "6",  "12",  "24",
                                                             "48", "96", "192", "∞"};

inline constexpr Place kEqualCheckBox = {"CheckBoxR1eqR2", 291, 155, 70, 26};
inline constexpr const char* kEqualCaptionDescribed = "R1=R2";
inline constexpr const char* kEqualCaption = "R1=R2\r\nC1=C2";  // set at creation

inline constexpr Place kRadioLpf = {"RadioButtonLpf", 295, 266, 45, 17};
inline constexpr Place kRadioHpf = {"RadioButtonHPF", 295, 289, 45, 17};
inline constexpr const char* kModeHint = "LPF/HPFのモードを切り換えます";

// The four diagrams lie on top of each other; the picture file of each, and whether the window's
// description shows it (creation then leaves only the follower low-pass one on show).
struct Diagram {
  std::string_view Name;
  const char* Picture;
  bool Described;
};
inline constexpr Place kDiagramPlace = {"", 44, 234, 230, 113};
inline constexpr std::array<Diagram, 4> kDiagrams = {{
    {"ImageLPF2", ":/diagrams/lpf2.png", true},
    {"ImageHPF2", ":/diagrams/hpf2.png", false},
    {"ImageHPF", ":/diagrams/hpf.png", true},
    {"ImageLPF", ":/diagrams/lpf.png", true},
}};
inline constexpr const char* kDiagramHint = "クリックで周波数特性を表示します";

// The entry of a table by its control's name.
template <typename Table>
constexpr const typename Table::value_type& Find(const Table& table, std::string_view name) {
  for (const auto& entry : table) {
    if (entry.Name == name) return entry;
  }
  throw std::logic_error("no control of that name in the main window's layout");
}

// The client area the layout needs: 15 pixels right of the Exit button, 8 below it.
inline constexpr int kClientWidth =
    Find(kButtons, "ButtonExit").Left + Find(kButtons, "ButtonExit").Width + 15;
inline constexpr int kClientHeight = Find(kButtons, "ButtonExit").Top + kButtonHeight + 8;

}  // namespace main_layout
