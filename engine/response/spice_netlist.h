#pragma once

#include <optional>
#include <string>

#include "engine/stage/filter_types.h"
#include "engine/stage/stage_transfer.h"

// A SPICE netlist of the stage for ngspice's batch mode (ngspice -b), with the parts named as in
// the window: IN –R1– a –R2– b (low-pass; C1 from a to OUT, C2 from b to ground) or IN –C1– a
// –C2– b (high-pass; R1 from a to OUT, R2 from b to ground); R4 from OUT to n and R3 from n to
// ground with the gain resistors. The op-amp is a voltage-controlled source of gain 10⁹ (ideal)
// or a single-pole subcircuit with the given GBW and open-loop gain (a transconductance into a
// resistor of 1 GΩ and a capacitor, buffered to the output). The input is 1 V AC for the
// sweep and a unit step at t = 0 for the transient; the deck prints v(out) in dB with its phase
// in radians, and v(out) over time.

// The analyses of the deck.
struct SpiceAnalyses {
  double AcFromHz = 0;
  double AcToHz = 0;
  int AcPointsPerDecade = 0;
  double TranStepS = 0;  // the print step
  double TranStopS = 0;
  double TranMaxStepS = 0;  // the simulator's largest time step
  double StepRiseS = 0;     // the input's rise from 0 to 1 V
};

// Sized for the stage: the default sweep (DefaultSweepSpan, 50 points a decade: 201 points), and
// the transient over the default step span (DefaultStepSpanS), with a time step fine enough for
// its ringing.
SpiceAnalyses SizeSpiceAnalyses(const StageTransfer& transfer);

// The deck with the given analyses. Nothing when the parts or the op-amp model give no stage, or
// an analysis's frequencies, times or point count are not positive numbers.
std::optional<std::string> SpiceNetlist(FilterKind kind, StageForm form, const StageParts& parts,
                                        const OpAmpModel& opAmp, const SpiceAnalyses& analyses);

// One stage's lines between the nodes in and out, its parts, inner nodes and op-amp named with
// the suffix ("" for a lone stage; "_2" gives R1_2, a_2, XOPAMP_2). A second-order stage is wired
// as above; a first-order stage has R1 from in to b and C1 from b to ground (low-pass) or C1 in
// series and R1 to ground (high-pass), with b at the op-amp's non-inverting input.
std::string SpiceStageLines(FilterKind kind, int order, StageForm form, const StageParts& parts,
                            const OpAmpModel& opAmp, const std::string& suffix,
                            const std::string& in, const std::string& out);

// A part's line: its name, its two nodes and its value in ohms or farads.
std::string SpicePartLine(const std::string& name, const std::string& from, const std::string& to,
                          double value);

// The op-amp's line, named with the suffix: the ideal op-amp's controlled source, or an instance
// of the single-pole subcircuit that SpiceDeckEnd writes.
std::string SpiceOpAmpLine(const OpAmpModel& opAmp, const std::string& suffix,
                           const std::string& nonInverting, const std::string& inverting,
                           const std::string& out);

// A whole deck: the comment lines, the step input at node in, the circuit's lines and the deck's
// end; largestCapacitanceF is the largest capacitor among the circuit's lines. Nothing when an
// analysis's frequencies, times or point count or the capacitance are not positive numbers.
std::optional<std::string> SpiceDeck(const std::string& comments, const std::string& circuit,
                                     const OpAmpModel& opAmp, const SpiceAnalyses& analyses,
                                     double largestCapacitanceF);

// The lines every deck ends with: the single-pole op-amp's subcircuit (none for the ideal
// op-amp), the simulator's options (the charge tolerance sized by the largest capacitor, the
// circuit's or the op-amp's), the analyses, what they print, and .end.
std::string SpiceDeckEnd(const OpAmpModel& opAmp, const SpiceAnalyses& analyses,
                         double largestCapacitanceF);

// The deck with analyses sized for the stage.
std::optional<std::string> SpiceNetlist(FilterKind kind, StageForm form, const StageParts& parts,
                                        const OpAmpModel& opAmp);
