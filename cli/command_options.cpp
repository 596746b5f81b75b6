/*
 * Registers every subcommand's options with the CLI11 parser, binding each one to a field of the
 * caller's options struct and giving it help text and checks. Small shared helpers (--gbw, --json,
 * --type, the part values and the Monte Carlo spread) are combined by the per-subcommand Add…
 * functions, so an option reads the same wherever it appears. The bound strings and flags are
 * written during parsing, so the structs passed in must outlive the parse. Only the cascade
 * command adds a post-parse check, which lets --open stand in for the request's required options.
 */
#include "cli/command_options.h"

#include "cli/option_checks.h"
#include "engine/circuits/stage_circuits.h"
#include "engine/filter/cascade_settings.h"

// Every option of every subcommand, as the parser learns it, in one place: what each reads into
// and how its help describes it.

void AddGbwOption(CLI::App& command, std::string& gbw) {
  command.add_option("--gbw", gbw, "オペアンプの利得帯域幅積 [Hz] (省略時は理想オペアンプ)");
}

void AddJsonFlag(CLI::App& command, bool& json) {
  command.add_flag("--json", json, "表の代わりに結果を JSON で出力します");
}

void AddTypeOption(CLI::App& command, std::string& type) {
  // Required and limited to the names FilterKindName accepts, so later code can treat anything
  // other than "hpf" as low-pass.
  command.add_option("--type", type, "フィルタの種類: lpf または hpf")
      ->required()
      ->check(FilterKindName());
}

// Used by every single-stage command; the --type checker here also admits a band-pass, which only
// a multiple-feedback topology can build.
void AddStageTypeOptions(CLI::App& command, std::string& type, std::string& topology) {
  command.add_option("--type", type, "フィルタの種類: lpf, hpf または bpf (多重帰還のみ)")
      ->required()
      ->check(StageResponseName());
  command.add_option("--topology", topology, "回路形式: " + TopologyList() + " (既定 sk)")
      ->check(TopologyKey());
}

// R1, R2, C1 and C2 are required; R3, R4 and (when withC3 is set) C3 are optional. Whether an
// optional part's presence suits the chosen circuit is checked after parsing, in
// ReadAnalysedStage.
void AddPartOptions(CLI::App& command, PartTexts& texts, bool withC3) {
  command.add_option("--r1", texts.R1, "R1 [Ω]")->required();
  command.add_option("--r2", texts.R2, "R2 [Ω]")->required();
  command.add_option("--c1", texts.C1, "C1 [F]")->required();
  command.add_option("--c2", texts.C2, "C2 [F]")->required();
  command.add_option("--r3", texts.R3, "R3 [Ω] (反転入力-GND、--r4 と共に)");
  command.add_option("--r4", texts.R4, "R4 [Ω] (出力-反転入力、--r3 と共に)");
  if (withC3) command.add_option("--c3", texts.C3, "C3 [F] (多重帰還 HPF の X-出力)");
}

namespace {

// --rtol, --ctol, --samples and --seed of a Monte Carlo spread.
void AddSpreadOptions(CLI::App& command, std::string& rtol, std::string& ctol, std::string& samples,
                      std::string& seed) {
  // The tolerances and counts stay text here and are read and range-checked by the command itself,
  // so their defaults are whatever the struct fields already hold.
  command.add_option("--rtol", rtol, "抵抗の許容差 (1% または 0.01、既定 1%)");
  command.add_option("--ctol", ctol, "コンデンサの許容差 (既定 5%)");
  command.add_option("--samples", samples, "モンテカルロの試行数 (1〜1000000、既定 10000)");
  command.add_option("--seed", seed, "乱数の種 (0〜18446744073709551615 の整数、既定 5489)");
}

void AddStageOptions(CLI::App& command, CurveOptions& o) {
  AddStageTypeOptions(command, o.Type, o.Topology);
  AddPartOptions(command, o.Parts, true);
  AddGbwOption(command, o.Gbw);
}

// A CLI11 validator passes when its lambda returns an empty string and otherwise shows the
// returned text as the error. The brace list is the description that help prints.
CLI::Validator ResponseName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        return CascadeResponseFromName(text)
                   ? std::string()
                   : "butterworth, bessel, chebyshev, linkwitz-riley のいずれかを指定してください";
      },
      "{butterworth,bessel,chebyshev,linkwitz-riley}");
}

CLI::Validator CutoffName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // Only the two exact spellings pass; no case folding or trimming is done.
        return text == "edge" || text == "3db" ? std::string() : "edge か 3db を指定してください";
      },
      "{edge,3db}");
}

// Shared by cascade and cascade-tolerance. The --type, --response and --fc options are made
// required here, and AddCascadeOptions later relaxes that; it expects to find every one of these
// names already added.
void AddCascadeDesignOptions(CLI::App& command, CascadeDesignOptions& o) {
  AddTypeOption(command, o.Type);
  command
      .add_option("--response", o.Response,
                  "特性: butterworth, bessel, chebyshev (チェビシェフ), linkwitz-riley")
      ->required()
      ->check(ResponseName());
  command.add_option("--fc", o.Fc, "カットオフ周波数 fc [Hz]")->required();
  // Order is optional because the cascade command can instead choose the smallest order that meets
  // --stop and --atten.
  command.add_option("--order", o.Order, "次数 1〜10 (--stop/--atten の代わりに)");
  command.add_option("--stop", o.Stop,
                     "阻止域周波数 fs [Hz] (--atten と共に; 次数を最小に選びます)");
  command.add_option("--atten", o.Atten, "fs での減衰量 As [dB] (通過域の最大値から)");
  command.add_option("--ripple", o.Ripple, "チェビシェフのリップル [dB] 0.01〜3 (既定 0.5)");
  command
      .add_option("--cutoff", o.Cutoff,
                  "チェビシェフの fc: edge (リップル帯の端、既定) または 3db (-3.01dB)")
      ->check(CutoffName());
  command.add_option("--h", o.H, "全体の通過域利得 H (1 以上、既定 1)");
  command.add_option("--z", o.Z, "参照インピーダンス [Ω] (既定 10K)");
  command.add_option("--er", o.ESeriesR, "抵抗の E系列: 3, 6, 12, 24, 48, 96, 192, inf (既定 24)");
  command.add_option("--ec", o.ESeriesC,
                     "コンデンサの E系列: 3, 6, 12, 24, 48, 96, 192, inf (既定 12)");
  command
      .add_option("--topology", o.Topology, "2次の段の回路形式: " + TopologyList() + " (既定 sk)")
      ->check(TopologyKey());
  command.add_flag("--equal", o.Equal, "2次の段を R1=R2, C1=C2 の形にします");
  command.add_flag("--best", o.Best, "各段で部品探索の最良の組を使います");
  AddGbwOption(command, o.Gbw);
}

}  // namespace

// The SeriesChoice decides only which E-series names the help lists: design passes RoundedOrNone
// and search passes RoundedOnly.
void AddRequestOptions(CLI::App& command, DesignOptions& o, SeriesChoice series) {
  AddStageTypeOptions(command, o.Type, o.Topology);
  command.add_option("--fo", o.Fo, "fo [Hz] (既定 1k)");
  command.add_option("--q", o.Q, "Q (既定 1.0)");
  command.add_option("--h", o.H, "通過域の利得 H (既定 1.0、1 未満は 1)");
  command.add_option("--z", o.Z, "参照インピーダンス [Ω] (既定 10K)");
  command.add_option("--er", o.ESeriesR, "抵抗の E系列: " + SeriesList(series) + " (既定 24)");
  command.add_option("--ec", o.ESeriesC,
                     "コンデンサの E系列: " + SeriesList(series) + " (既定 12)");
  command.add_flag("--equal", o.Equal, "R1=R2, C1=C2 の形にします");
  AddJsonFlag(command, o.Json);
}

void AddDesignOptions(CLI::App& command, DesignOptions& o) {
  AddRequestOptions(command, o, SeriesChoice::RoundedOrNone);
}

void AddAnalyseOptions(CLI::App& command, AnalyseOptions& o) {
  AddStageTypeOptions(command, o.Type, o.Topology);
  AddPartOptions(command, o.Parts, true);
  AddJsonFlag(command, o.Json);
}

void AddResponseOptions(CLI::App& command, CurveOptions& o) {
  AddStageOptions(command, o);
  command.add_option("--from", o.From, "開始周波数 [Hz] (既定 fo/100)");
  command.add_option("--to", o.To, "終了周波数 [Hz] (既定 100·fo)");
  // Values outside 1 to 1000000 fail at parse time, before the command runs; 0 stays in the field
  // when the option is absent.
  command.add_option("--points", o.Points, "点数 (既定 201、対数間隔)")
      ->check(WholeNumberBetween(1, 1000000));
  AddJsonFlag(command, o.Json);
}

void AddStepOptions(CLI::App& command, CurveOptions& o) {
  AddStageOptions(command, o);
  command.add_option("--until", o.Until, "終了時刻 [s] (既定 0.1 % に収まるまで)");
  command.add_option("--points", o.Points, "点数 (既定 1001、等間隔)")
      ->check(WholeNumberBetween(1, 1000000));
  AddJsonFlag(command, o.Json);
}

void AddNetlistOptions(CLI::App& command, CurveOptions& o) { AddStageOptions(command, o); }

void AddSearchOptions(CLI::App& command, SearchOptions& o) {
  AddRequestOptions(command, o.Design, SeriesChoice::RoundedOnly);
  command.add_option("--top", o.Top, "出力する組の数 (既定 10)")
      ->check(WholeNumberBetween(1, 1000));
  command.add_option("--rmin", o.RMin, "抵抗の下限 [Ω] (既定 参照Z/10)");
  command.add_option("--rmax", o.RMax, "抵抗の上限 [Ω] (既定 参照Z×10)");
  command.add_option("--cmin", o.CMin, "コンデンサの下限 [F] (既定 1p)");
  command.add_option("--cmax", o.CMax, "コンデンサの上限 [F] (既定 10u)");
}

void AddToleranceOptions(CLI::App& command, ToleranceOptions& o) {
  AddStageTypeOptions(command, o.Type, o.Topology);
  AddPartOptions(command, o.Parts, true);
  AddSpreadOptions(command, o.RTolerance, o.CTolerance, o.Samples, o.Seed);
  AddGbwOption(command, o.Gbw);
  AddJsonFlag(command, o.Json);
}

void AddSensitivityOptions(CLI::App& command, SensitivityOptions& o) {
  AddStageTypeOptions(command, o.Type, o.Topology);
  AddPartOptions(command, o.Parts, true);
  AddJsonFlag(command, o.Json);
}

// This must run AddCascadeDesignOptions first, because the loop below looks up the request options
// it added by name.
void AddCascadeOptions(CLI::App& command, CascadeOptions& o) {
  AddCascadeDesignOptions(command, o.Design);
  // A design file holds the whole request: the request's options are then neither needed nor
  // taken.
  CLI::Option* open = command.add_option(
      "--open", o.Open, "設計ファイル (ウィンドウの設計を保存… や --json の出力) を読み込みます");
  for (const char* name :
       {"--type", "--response", "--fc", "--order", "--stop", "--atten", "--ripple", "--cutoff",
        "--h", "--z", "--topology", "--er", "--ec", "--equal", "--best", "--gbw"}) {
    // Each request option becomes optional and conflicts with --open, so a design file and
    // hand-typed options cannot be mixed.
    CLI::Option* option = command.get_option(name);
    option->required(false);
    open->excludes(option);
  }
  // The callback runs after parsing finishes. It puts back the requirement that was removed above,
  // but only when no --open was given; for example, a call with just --fc fails here with
  // RequiredError for --type. It captures the command by reference, so the App must still exist
  // when the parse ends.
  command.parse_complete_callback([&command, open] {
    if (open->count() > 0) return;
    for (const char* name : {"--type", "--response", "--fc"}) {
      if (command.get_option(name)->count() == 0) throw CLI::RequiredError(name);
    }
  });
  AddJsonFlag(command, o.Json);
  command.add_flag("--csv", o.Csv, "全体の周波数特性を CSV で出力します (response と同じ列)");
  command.add_flag("--step", o.Step, "全体のステップ応答を CSV で出力します (time_s,output)");
  command.add_flag("--netlist", o.Netlist, "全体の SPICE ネットリストを出力します");
  command.add_flag("--report", o.Report,
                   "ウィンドウの印刷・コピーと同じ報告 (要求、各段、全体の特性) を出力します");
  command.add_option("--from", o.From, "--csv の開始周波数 [Hz] (既定 fc/100)");
  command.add_option("--to", o.To, "--csv の終了周波数 [Hz] (既定 100·fc)");
  command
      .add_option("--points", o.Points, "--csv (既定 201、対数間隔) と --step (既定 1001) の点数")
      ->check(WholeNumberBetween(1, 1000000));
}

// Unlike cascade, this adds no --open, so --type, --response and --fc stay required as
// AddCascadeDesignOptions set them.
void AddCascadeToleranceOptions(CLI::App& command, CascadeToleranceOptions& o) {
  AddCascadeDesignOptions(command, o.Design);
  AddSpreadOptions(command, o.RTolerance, o.CTolerance, o.Samples, o.Seed);
  command.add_option("--margin", o.MarginDb,
                     "歩留まりの判定: 通過域の利得がリップルの外に出てよい幅 [dB] (既定 0.5)");
  command.add_option("--yield-tol", o.YieldTolerance,
                     "使われません (以前の判定の名残り。判定は --margin と阻止域の減衰量)");
  AddJsonFlag(command, o.Json);
}
