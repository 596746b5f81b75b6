/*
 * Lists the ten subcommands in one constant table. Each entry pairs a name and a Japanese help
 * text with an Add function, which registers the subcommand's options on a CLI::App, and a Run
 * function, which executes it. Both functions of an entry use the same field of CommandOptions, so
 * the values the parser fills are the ones the run reads. The lambdas capture nothing, so they
 * convert to Subcommand's plain function pointers and the table stays constexpr.
 */
#include "cli/subcommands.h"

#include <array>

#include "cli/command_options.h"

namespace {

// response, step and netlist share the CurveOptions type, but each has its own field, so parsing
// one leaves the others untouched.
constexpr std::array<Subcommand, 10> kSubcommands = {{
    {"design", "fo, Q, H から部品を設計し E系列に丸めます",
     [](CLI::App& c, CommandOptions& o) { AddDesignOptions(c, o.Design); },
     [](const CommandOptions& o, const CommandStreams& io) {
       // Reads only the Design field, the one the Add lambda above bound to the parser.
       return RunDesignCommand(o.Design, io);
     }},
    {"analyse", "部品から fo, Q, H を求めます",
     [](CLI::App& c, CommandOptions& o) { AddAnalyseOptions(c, o.Analyse); },
     [](const CommandOptions& o, const CommandStreams& io) {
       return RunAnalyseCommand(o.Analyse, io);
     }},
    {"response", "周波数特性を CSV で出力します (振幅、位相、群遅延)",
     [](CLI::App& c, CommandOptions& o) { AddResponseOptions(c, o.Response); },
     [](const CommandOptions& o, const CommandStreams& io) {
       return RunResponseCommand(o.Response, io);
     }},
    {"step", "ステップ応答を CSV で出力します",
     [](CLI::App& c, CommandOptions& o) { AddStepOptions(c, o.Step); },
     [](const CommandOptions& o, const CommandStreams& io) { return RunStepCommand(o.Step, io); }},
    {"netlist", "SPICE ネットリストを出力します",
     [](CLI::App& c, CommandOptions& o) { AddNetlistOptions(c, o.Netlist); },
     [](const CommandOptions& o, const CommandStreams& io) {
       return RunNetlistCommand(o.Netlist, io);
     }},
    {"search", "要求に最も近い E系列部品の組を探します (fo, Q, H の誤差の最大値が小さい順)",
     [](CLI::App& c, CommandOptions& o) { AddSearchOptions(c, o.Search); },
     [](const CommandOptions& o, const CommandStreams& io) {
       return RunSearchCommand(o.Search, io);
     }},
    {"tolerance", "部品の許容差による fo, Q, H のばらつきを求めます",
     [](CLI::App& c, CommandOptions& o) { AddToleranceOptions(c, o.Tolerance); },
     [](const CommandOptions& o, const CommandStreams& io) {
       return RunToleranceCommand(o.Tolerance, io);
     }},
    {"sensitivity", "各部品に対する fo, Q の感度と、必要なオペアンプの利得帯域幅積を求めます",
     [](CLI::App& c, CommandOptions& o) { AddSensitivityOptions(c, o.Sensitivity); },
     [](const CommandOptions& o, const CommandStreams& io) {
       return RunSensitivityCommand(o.Sensitivity, io);
     }},
    {"cascade", "標準特性の 1〜10 次フィルタを 2次の段の縦続で設計します",
     [](CLI::App& c, CommandOptions& o) { AddCascadeOptions(c, o.Cascade); },
     [](const CommandOptions& o, const CommandStreams& io) {
       return RunCascadeCommand(o.Cascade, io);
     }},
    {"cascade-tolerance", "縦続フィルタのカットオフと fc での利得のばらつき、歩留まりを求めます",
     [](CLI::App& c, CommandOptions& o) { AddCascadeToleranceOptions(c, o.CascadeTolerance); },
     [](const CommandOptions& o, const CommandStreams& io) {
       return RunCascadeToleranceCommand(o.CascadeTolerance, io);
     }},
}};

}  // namespace

// The span views a namespace-scope constant, so it stays valid for the whole program.
std::span<const Subcommand> Subcommands() { return kSubcommands; }
