/*
 * Runs the cascade command and the cascade tolerance command. Both start from a DesignedCascade,
 * which pairs the settings with the designed stages because the output needs both. The cascade
 * command gets it by opening a design file; otherwise, and always for the tolerance command, it
 * reads the options into CascadeSettings and designs from them. Stage warnings and part-range
 * warnings go to the error stream on either path. RunCascadeCommand then prints a single output
 * chosen by its flags, while RunCascadeToleranceCommand adds the spread options, runs
 * CalcCascadeSpread and prints the figures and the yield.
 */
#include "cli/cascade_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <vector>

#include "cli/aids_command.h"
#include "cli/design_command.h"
#include "cli/exit_codes.h"
#include "cli/json_values.h"
#include "cli/stage_text.h"
#include "cli/sweep_options.h"
#include "cli/value_options.h"
#include "engine/circuits/stage_circuits.h"
#include "engine/files/cascade_json.h"
#include "engine/filter/cascade_figures.h"
#include "engine/filter/cascade_figures_text.h"
#include "engine/filter/cascade_gbw.h"
#include "engine/filter/cascade_netlist.h"
#include "engine/filter/cascade_problem_text.h"
#include "engine/filter/cascade_report_text.h"
#include "engine/filter/cascade_settings.h"
#include "engine/filter/cascade_spread.h"
#include "engine/filter/cascade_step.h"
#include "engine/filter/cascade_transfer.h"
#include "engine/filter/cascade_words.h"
#include "engine/numeric/figure_text.h"
#include "engine/response/response_csv.h"
#include "engine/tolerance/spread_inputs.h"

namespace {

// --order as a whole number; out of the engine's range it stays out of it. nullopt (reported)
// for text that is no whole number.
std::optional<int> ReadOrder(const std::string& text, const CommandStreams& io) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // When the digits fill the text but overflow long long, the result is one step past the engine's
  // range on the side of the sign. The engine then refuses it as out of range rather than as bad
  // text; for example, "99999999999999999999" becomes kMaxCascadeOrder + 1.
  if (ec == std::errc::result_out_of_range && end == text.data() + text.size()) {
    return text[0] == '-' ? kMinCascadeOrder - 1 : kMaxCascadeOrder + 1;
  }
  // This rejects empty text, text with anything after the digits such as "4x", and a leading '+',
  // which from_chars does not accept.
  if (ec != std::errc() || end != text.data() + text.size()) {
    InputError(io, "--order: 整数を入力してください");
    return std::nullopt;
  }
  // The clamp keeps large values from wrapping in the cast; for example, 5000000000 becomes
  // kMaxCascadeOrder + 1.
  return static_cast<int>(std::clamp<long long>(value, kMinCascadeOrder - 1, kMaxCascadeOrder + 1));
}

// The settings of the options; nullopt (reported) for what the engine is not asked about.
std::optional<CascadeSettings> ReadSettings(const CascadeDesignOptions& o,
                                            const CommandStreams& io) {
  // Either stop-band option counts as a stop band, so the checks below demand an order or a stop
  // band but never both. A stop band also needs both --stop and --atten.
  const bool stopBand = o.Stop.has_value() || o.Atten.has_value();
  if (o.Order && stopBand) {
    InputError(io, "--order と --stop/--atten は一緒に指定できません");
    return std::nullopt;
  }
  if (!o.Order && !stopBand) {
    InputError(io, "--order か、--stop と --atten を指定してください");
    return std::nullopt;
  }
  if (stopBand && !(o.Stop && o.Atten)) {
    InputError(io, "--stop と --atten は両方指定してください");
    return std::nullopt;
  }
  CascadeSettings s;
  CascadeRequest& r = s.Design;
  r.Kind = KindFromName(o.Type);
  // An unknown --response name is not reported here; it falls back to Butterworth.
  r.Prototype.Response = CascadeResponseFromName(o.Response).value_or(CascadeResponse::Butterworth);
  const bool chebyshev = r.Prototype.Response == CascadeResponse::Chebyshev;
  // --ripple and --cutoff are accepted only for a Chebyshev response.
  if (!chebyshev && (o.Ripple || o.Cutoff)) {
    InputError(io, std::string(o.Ripple ? "--ripple" : "--cutoff") +
                       " はチェビシェフ (--response chebyshev) のときだけ指定できます");
    return std::nullopt;
  }
  if (o.Ripple) r.Prototype.RippleDb = ReadEngValue(*o.Ripple);
  // Only the exact text "3db" changes the cutoff; any other --cutoff text leaves the prototype's
  // default.
  if (o.Cutoff == "3db") r.Prototype.Cutoff = ChebyshevCutoff::ThreeDb;
  // With --order the prototype order is set directly. Otherwise the order is left as it is here,
  // and the stop frequency and attenuation go into the settings.
  if (o.Order) {
    const auto order = ReadOrder(*o.Order, io);
    if (!order) return std::nullopt;
    r.Prototype.Order = *order;
  } else {
    s.FsHz = ReadEngValue(*o.Stop);
    s.AttenuationDb = ReadEngValue(*o.Atten);
  }
  // Text that holds no number reaches the engine as NaN, which it refuses in its own words.
  r.FcHz = ReadEngValue(o.Fc);
  // These readers are given io for their own reports; a nullopt from any of them ends the read
  // without a further message.
  const auto h = ReadGainOption(o.H, io);
  if (!h) return std::nullopt;
  r.H = *h;
  r.ReferenceZ = ReadEngValue(o.Z);
  const auto seriesR = ReadSeriesOption(o.ESeriesR, "--er", SeriesChoice::RoundedOrNone, io);
  if (!seriesR) return std::nullopt;
  const auto seriesC = ReadSeriesOption(o.ESeriesC, "--ec", SeriesChoice::RoundedOrNone, io);
  if (!seriesC) return std::nullopt;
  r.ESeriesR = *seriesR;
  r.ESeriesC = *seriesC;
  r.EqualComponents = o.Equal;
  r.Topology = o.Topology;
  r.BestPartSet = o.Best;
  const auto opAmp = ReadOpAmpOption(o.Gbw, io);
  if (!opAmp) return std::nullopt;
  // An ideal op-amp leaves GbwHz at its settings default. Title prints a GBW only when GbwHz is
  // not NaN.
  if (!opAmp->IsIdeal()) s.GbwHz = opAmp->GbwHz;
  return s;
}

// Requires design.Problem to hold a value, since it is dereferenced. An unrealisable stage with a
// known index gets its 1-based number appended; ProblemStage 2, for example, adds " (段 3)". That
// problem exits with kExitNoResult, and every other problem exits as a usage error.
int ReportCascadeProblem(const CommandStreams& io, const CascadeDesign& design) {
  const CascadeProblem problem = *design.Problem;
  std::string text = CascadeProblemText(problem);
  if (problem == CascadeProblem::StageNotRealisable && design.ProblemStage >= 0) {
    text += " (段 " + std::to_string(design.ProblemStage + 1) + ")";
  }
  io.Err << "corvane-cli: " << text << '\n';
  return problem == CascadeProblem::StageNotRealisable ? kExitNoResult : kExitUsage;
}

struct DesignedCascade {
  CascadeSettings Settings;
  CascadeDesign Design;
};

// Each stage's engine warnings come first, then its part-range warnings. Both are prefixed with
// the 1-based stage number.
void WriteStageWarnings(const CascadeDesign& design, const CommandStreams& io) {
  for (std::size_t i = 0; i < design.Stages.size(); ++i) {
    for (const ProblemId warning : design.Stages[i].Warnings) {
      io.Err << "corvane-cli: 段 " << i + 1 << ": " << ProblemText(warning) << '\n';
    }
    WritePartRangeWarnings(io, design.Stages[i].Parts, "段 " + std::to_string(i + 1) + ": ");
  }
}

// The request and stages of a design file, read as the window reads it; reports why the file is
// refused instead.
std::optional<DesignedCascade> Opened(const std::string& name, const CommandStreams& io) {
  std::ifstream file(name, std::ios::binary);
  // The buffer is one byte longer than the file limit, so an oversized file reaches
  // ReadCascadeDesignFile longer than the limit instead of being cut to an acceptable size.
  std::string text(kMostCascadeFileBytes + 1, '\0');
  if (file) file.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets both the fail and eof flags, and that is not an error. A
  // file that cannot be opened skips the read and fails here.
  if (!file && !file.eof()) {
    InputError(io, "ファイルを読めません: " + name);
    return std::nullopt;
  }
  // gcount trims the buffer to the bytes actually read.
  text.resize(static_cast<std::size_t>(file.gcount()));
  const CascadeFileRead read = ReadCascadeDesignFile(text);
  if (read.Problem) {
    InputError(io, CascadeFileProblemText(read) + ": " + name);
    return std::nullopt;
  }
  // An opened file's stages are warned about just as freshly designed ones are.
  WriteStageWarnings(read.Design, io);
  return DesignedCascade{read.Settings, read.Design};
}

// Reads and designs; reports what is wrong and gives the exit status instead.
std::optional<DesignedCascade> Designed(const CascadeDesignOptions& o, const CommandStreams& io,
                                        int& status) {
  // A settings error keeps the usage code. An engine problem takes the code that
  // ReportCascadeProblem chooses, and success sets kExitResult.
  status = kExitUsage;
  auto settings = ReadSettings(o, io);
  if (!settings) return std::nullopt;
  CascadeDesign design = DesignFromSettings(*settings);
  if (design.Problem) {
    status = ReportCascadeProblem(io, design);
    return std::nullopt;
  }
  WriteStageWarnings(design, io);
  status = kExitResult;
  return DesignedCascade{*settings, design};
}

std::string Title(const CascadeSettings& s, const CascadeDesign& design) {
  const CascadeRequest& r = s.Design;
  std::string title = std::string(r.Kind == FilterKind::LowPass ? "LPF  " : "HPF  ") +
                      std::string(CascadeResponseTitle(r.Prototype.Response)) + "  次数 " +
                      std::to_string(r.Prototype.Order) + "  fc " + ValueText(r.FcHz, "Hz");
  if (r.Prototype.Response == CascadeResponse::Chebyshev) {
    title += "  リップル " + FixedText(r.Prototype.RippleDb, "%g dB");
  }
  title += "  H " + PlainText(design.Gain, "");
  // Series 0 is shown as ∞; for example, ESeriesR 24 with ESeriesC 0 gives "E24/E∞".
  const auto series = [](std::int32_t n) {
    return n == 0 ? std::string("\u221E") : std::to_string(n);
  };
  title += "  E" + series(r.ESeriesR) + "/E" + series(r.ESeriesC);
  if (!std::isnan(s.GbwHz)) title += "  GBW " + ValueText(s.GbwHz, "Hz");
  return title;
}

// Prints the header notes, a table of target against result fo, Q and H for each stage, and a
// parts table. It ends with figures that compare the transfer built from the parts and the op-amp
// with the transfer built from the targets.
void WriteTable(const CascadeSettings& s, const CascadeDesign& design, const CommandStreams& io) {
  io.Out << Title(s, design) << '\n'
         << "段の順: 奇数次の 1次の段が先頭、続いて 2次の段を Q の小さい順に "
            "(信号もこの順に通ります)\n";
  // An even-order Chebyshev gets a note that its DC gain is H and that the ripple rises above it.
  if (s.Design.Prototype.Response == CascadeResponse::Chebyshev &&
      s.Design.Prototype.Order % 2 == 0) {
    io.Out << "偶数次のチェビシェフ: 直流での利得が H、リップルはその上に出ます\n";
  }
  if (s.Design.EqualComponents) {
    io.Out << "R1=R2, C1=C2 の形: 各段の利得は Q で決まり、H はその積です\n";
  }
  // An unknown topology name is printed as given, because FindTopology can return null.
  if (AnyInverting(design.Stages)) {
    const TopologyName* t = FindTopology(s.Design.Topology);
    io.Out << "2次の段は" << (t != nullptr ? t->Name : s.Design.Topology)
           << " (反転): 全体の符号は " << (CascadeSign(design.Stages) < 0 ? "−" : "＋") << "\n";
  }
  io.Out << '\n';
  io.Out << TrimmedLine(PadRight("段", 5) + PadRight("形", 16) + PadRight("指定 fo", 13) +
                        PadRight("指定 Q", 10) + PadRight("指定 H", 10) + PadRight("結果 fo", 13) +
                        PadRight("結果 Q", 10) + "結果 H");
  for (std::size_t i = 0; i < design.Stages.size(); ++i) {
    const CascadeStage& st = design.Stages[i];
    io.Out << TrimmedLine(
        PadRight(std::to_string(i + 1), 5) + PadRight(CascadeStageFormText(st), 16) +
        PadRight(ValueText(st.Target.Fo, "Hz"), 13) + PadRight(PlainText(st.Target.Q, ""), 10) +
        PadRight(PlainText(st.Target.H, ""), 10) + PadRight(ValueText(st.Result.Fo, "Hz"), 13) +
        PadRight(PlainText(st.Result.Q, ""), 10) + PlainText(st.Result.H, ""));
  }
  // C3 only where a topology's stages have one.
  bool withC3 = false;
  // If any stage has a C3, every row gets a C3 column, including stages whose C3 is NaN.
  for (const CascadeStage& stage : design.Stages) withC3 = withC3 || !std::isnan(stage.Parts.C3);
  io.Out << '\n'
         << TrimmedLine(PadRight("段", 5) + PadRight("R1", 12) + PadRight("R2", 12) +
                        PadRight("R3", 12) + PadRight("R4", 12) + PadRight("C1", 12) +
                        (withC3 ? PadRight("C2", 12) + "C3" : std::string("C2")));
  for (std::size_t i = 0; i < design.Stages.size(); ++i) {
    const StageParts& p = design.Stages[i].Parts;
    std::string line =
        PadRight(std::to_string(i + 1), 5) + PadRight(ValueText(p.R1, "\u03A9"), 12) +
        PadRight(ValueText(p.R2, "\u03A9"), 12) + PadRight(ValueText(p.R3, "\u03A9"), 12) +
        PadRight(ValueText(p.R4, "\u03A9"), 12) + PadRight(ValueText(p.C1, "F"), 12);
    line +=
        withC3 ? PadRight(ValueText(p.C2, "F"), 12) + ValueText(p.C3, "F") : ValueText(p.C2, "F");
    io.Out << TrimmedLine(line);
  }

  const FilterKind kind = s.Design.Kind;
  const auto real = CascadeTransferFromParts(kind, design.Stages, CascadeOpAmp(s));
  const auto requested = CascadeTransferFromTargets(kind, design.Stages);
  // If either transfer cannot be built, the figures are left out without a message. The tables are
  // already printed, and the command still exits with a result.
  if (!real || !requested) return;
  const CascadeFigures f =
      CalcCascadeFigures(*real, *requested, s.Design.FcHz, design.LowPass, s.FsHz);
  const CascadeNeededGbw gbw = CalcCascadeNeededGbw(kind, design.Stages, s.Design.FcHz);
  const auto row = [&](const std::string& name, const std::string& value) {
    io.Out << TrimmedLine(PadRight(name, 32) + value);
  };
  io.Out << '\n';
  const auto caption = [](CascadeFigureRow r) { return CascadeFigureCaption(r); };
  row(caption(CascadeFigureRow::Cutoff), ValueText(f.CutoffHz, "Hz"));
  row(caption(CascadeFigureRow::Ripple),
      std::isnan(f.RippleDb) ? std::string("\u2014") : FixedText(f.RippleDb, "%.4f dB"));
  // The attenuation row appears only when a stop frequency was given.
  if (!std::isnan(s.FsHz)) {
    row("fs (" + EngFigureText(s.FsHz, "Hz") + ") での減衰量",
        FixedText(f.AttenuationAtFsDb, "%.2f dB"));
  }
  row(caption(CascadeFigureRow::Deviation), FixedText(f.LargestDeviationDb, "%.4f dB"));
  row(caption(CascadeFigureRow::Overshoot), FixedText(f.OvershootPercent, "%.3f %%"));
  row(caption(CascadeFigureRow::Settling), ValueText(f.SettlingTimeS, "s"));
  // The group delay at DC is shown only for a low-pass.
  if (kind == FilterKind::LowPass) {
    row(caption(CascadeFigureRow::DelayAtDc), ValueText(f.GroupDelayAtDcS, "s"));
  }
  // A group-delay peak at 0 Hz is written as "DC" rather than as a frequency.
  row(caption(CascadeFigureRow::DelayPeak),
      ValueText(f.GroupDelayPeakS, "s") + " @" +
          (f.GroupDelayPeakHz == 0 ? std::string("DC") : ValueText(f.GroupDelayPeakHz, "Hz")));
  row("必要 GBW (fo, Q のずれ 1% 以内)", ValueText(gbw.Gbw1Percent, "Hz"));
  row("必要 GBW (fo, Q のずれ 5% 以内)", ValueText(gbw.Gbw5Percent, "Hz"));
}

// The report the window prints, with the figures of the parts and the request's op-amp.
int WriteReport(const CascadeSettings& s, const CascadeDesign& design, const CommandStreams& io) {
  const FilterKind kind = s.Design.Kind;
  const auto real = CascadeTransferFromParts(kind, design.Stages, CascadeOpAmp(s));
  const auto requested = CascadeTransferFromTargets(kind, design.Stages);
  // Unlike the table, the report treats a transfer that cannot be built as an out-of-range
  // problem.
  if (!real || !requested) return ReportProblem(io, ProblemId::OutOfRange);
  const CascadeFigures figures =
      CalcCascadeFigures(*real, *requested, s.Design.FcHz, design.LowPass, s.FsHz);
  io.Out << CascadeReportText(s, design, figures);
  return kExitResult;
}

int WriteCsv(const CascadeOptions& o, const CascadeTransfer& real, double fcHz,
             const CommandStreams& io) {
  // The default span is two decades on each side of fc; for fc = 1 kHz that is 10 Hz to 100 kHz.
  // WriteSweepCsv is also told whether --from or --to was given.
  const auto frequencies =
      ReadSweepFrequencies(o.From, o.To, o.Points, FrequencySpan{fcHz / 100, fcHz * 100}, io);
  if (!frequencies) return kExitUsage;
  return WriteSweepCsv(SweepCascade(real, *frequencies), !o.From.empty() || !o.To.empty(), io);
}

int WriteStep(const CascadeOptions& o, const CascadeTransfer& real, const CommandStreams& io) {
  // The step length comes from the transfer itself. A non-finite length yields no points, which is
  // reported as out of range, and so are any non-finite points. If --points is 0 or less,
  // kDefaultStepPoints is used.
  const double until = CascadeStepDurationS(real);
  const int points = o.Points > 0 ? o.Points : kDefaultStepPoints;
  const std::vector<StepPoint> step =
      std::isfinite(until) ? CascadeStepResponse(real, until, points) : std::vector<StepPoint>{};
  if (step.empty() || !AllFinite(step)) return ReportProblem(io, ProblemId::OutOfRange);
  io.Out << StepCsv(step);
  return kExitResult;
}

}  // namespace

int RunCascadeCommand(const CascadeOptions& o, const CommandStreams& io) {
  // The flags are counted as integers, so any two of them together are refused.
  if (int{o.Json} + int{o.Csv} + int{o.Step} + int{o.Netlist} + int{o.Report} > 1) {
    return InputError(
        io, "--json, --csv, --step, --netlist, --report はどれか一つだけ指定してください");
  }
  int status = kExitUsage;
  std::optional<DesignedCascade> cascade;
  // --open takes the place of the design options. If the file is refused, status stays kExitUsage.
  if (!o.Open.empty()) {
    cascade = Opened(o.Open, io);
  } else {
    cascade = Designed(o.Design, io, status);
  }
  if (!cascade) return status;
  const CascadeSettings& s = cascade->Settings;
  const CascadeDesign& design = cascade->Design;
  if (o.Json) {
    io.Out << CascadeJsonText(s, design) << '\n';
    return kExitResult;
  }
  if (o.Report) return WriteReport(s, design, io);
  // With no output flag, the plain tables are printed.
  if (!o.Csv && !o.Step && !o.Netlist) {
    WriteTable(s, design, io);
    return kExitResult;
  }
  // The same op-amp model is used by both the netlist and the transfer.
  const OpAmpModel opAmp = CascadeOpAmp(s);
  if (o.Netlist) {
    const auto netlist = CascadeSpiceNetlist(s.Design.Kind, design.Stages, opAmp, s.Design.FcHz);
    if (!netlist) return ReportProblem(io, ProblemId::OutOfRange);
    io.Out << *netlist;
    return kExitResult;
  }
  const auto real = CascadeTransferFromParts(s.Design.Kind, design.Stages, opAmp);
  if (!real) return ReportProblem(io, ProblemId::OutOfRange);
  return o.Csv ? WriteCsv(o, *real, s.Design.FcHz, io) : WriteStep(o, *real, io);
}

int RunCascadeToleranceCommand(const CascadeToleranceOptions& o, const CommandStreams& io) {
  int status = kExitUsage;
  // This command designs only from options and has no --open path.
  const auto cascade = Designed(o.Design, io, status);
  if (!cascade) return status;
  const CascadeSettings& s = cascade->Settings;
  CascadeSpreadRequest request;
  request.Design = cascade->Design;
  request.Kind = s.Design.Kind;
  request.FcHz = s.Design.FcHz;
  const auto spreadOptions = ReadSpreadOptions(o.RTolerance, o.CTolerance, o.Samples, o.Seed, io);
  if (!spreadOptions) return kExitUsage;
  SetSpreadOptions(request, *spreadOptions);
  // --yield-tol is still read and checked, so that a command that gave it runs as before.
  if (!(ReadTolerance(o.YieldTolerance) > 0)) {
    return InputError(io, "--yield-tol: 0 より大きく 1 未満の値か 5% の形で入力してください");
  }
  request.MarginDb = ReadEngValue(o.MarginDb);
  // The test refuses NaN, negative and infinite margins alike.
  if (!(request.MarginDb >= 0 && std::isfinite(request.MarginDb))) {
    return InputError(io, "--margin: 0 以上の値 [dB] を入力してください");
  }
  request.OpAmp = CascadeOpAmp(s);
  request.FsHz = s.FsHz;
  request.AttenuationDb = s.AttenuationDb;
  const CascadeSpread spread = CalcCascadeSpread(request);
  if (spread.Problem) return ReportProblem(io, ProblemId::OutOfRange);

  if (o.Json) {
    Json json = Json::object();
    json["type"] = KindName(s.Design.Kind);
    json["response"] = CascadeResponseName(s.Design.Prototype.Response);
    json["order"] = s.Design.Prototype.Order;
    json["fc"] = JsonNumber(s.Design.FcHz);
    json["gbw"] = JsonNumber(s.GbwHz);
    json["fs"] = JsonNumber(s.FsHz);
    json["as_db"] = JsonNumber(s.AttenuationDb);
    json["rtol"] = JsonNumber(request.RTolerance);
    json["ctol"] = JsonNumber(request.CTolerance);
    json["margin_db"] = JsonNumber(request.MarginDb);
    json["samples"] = spread.Samples;
    json["seed"] = request.Seed;
    json["invalid_samples"] = spread.InvalidSamples;
    json["nominal_cutoff_hz"] = JsonNumber(spread.NominalCutoffHz);
    // This key carries the same nominal cutoff as nominal_cutoff_hz.
    json["nominal_f3db_hz"] = JsonNumber(spread.NominalCutoffHz);
    Json figures = Json::object();
    figures["f3db_hz"] = SpreadJson(spread.ThreeDbHz);
    figures["gain_at_fc_db"] = SpreadJson(spread.GainAtFcDb);
    json["spread"] = figures;
    json["passing"] = spread.Passing;
    json["yield"] = JsonNumber(spread.Yield);
    io.Out << JsonLine(json);
    return kExitResult;
  }
  io.Out << Title(s, cascade->Design) << '\n'
         << ToleranceLine(request.RTolerance, request.CTolerance, spread.Samples, request.Seed)
         << "\n\n";
  io.Out << TrimmedLine(PadRight("", 14) + PadRight("平均", 12) + PadRight("標準偏差", 12) +
                        PadRight("0.5% 点", 12) + PadRight("99.5% 点", 12) + PadRight("最小", 12) +
                        "最大");
  using Text = std::string (*)(double, std::string_view);
  const auto row = [&](const char* name, const SpreadFigures& f, Text text, const char* unit) {
    io.Out << TrimmedLine(PadRight(name, 14) + PadRight(text(f.Mean, unit), 12) +
                          PadRight(text(f.StdDev, unit), 12) + PadRight(text(f.Low, unit), 12) +
                          PadRight(text(f.High, unit), 12) + PadRight(text(f.Min, unit), 12) +
                          text(f.Max, unit));
  };
  row("-3dB 周波数", spread.ThreeDbHz, ValueText, "Hz");
  row("fc でのゲイン", spread.GainAtFcDb, PlainText, " dB");
  const Prototype& lowPass = cascade->Design.LowPass;
  const bool ripple = std::isfinite(lowPass.RippleEdge);
  // With a ripple edge, the pass band ends at fc scaled by that edge: multiplied for a low-pass
  // and divided for a high-pass. With fc = 1 kHz and an edge of 0.8, that is 800 Hz or 1.25 kHz.
  // Without a ripple edge it ends at fc.
  const double edgeHz =
      ripple ? (s.Design.Kind == FilterKind::LowPass ? s.Design.FcHz * lowPass.RippleEdge
                                                     : s.Design.FcHz / lowPass.RippleEdge)
             : s.Design.FcHz;
  // The pass-band limit is the ripple in dB, or the negated level when there is no ripple edge,
  // plus the margin.
  io.Out << "\n公称値の遮断周波数  " << ValueText(spread.NominalCutoffHz, "Hz") << "\n"
         << "歩留まり            " << FixedText(spread.Yield * 100, "%.2f %%") << "  ("
         << spread.Passing << " / " << spread.Samples << "、通過域 " << ValueText(edgeHz, "Hz")
         << " まで " << FixedText(ripple ? lowPass.RippleDb : -lowPass.LevelDb, "%g dB") << " + "
         << FixedText(request.MarginDb, "%g dB") << " 以内";
  if (!std::isnan(s.FsHz)) io.Out << "、fs で As 以上減衰";
  io.Out << ")\n";
  // Invalid samples are listed only when there are any.
  if (spread.InvalidSamples > 0) {
    io.Out << "不安定か -3dB 点が求まらない試行: " << spread.InvalidSamples << '\n';
  }
  return kExitResult;
}
