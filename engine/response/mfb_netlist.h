#pragma once

#include <optional>
#include <string>

#include "engine/response/spice_netlist.h"
#include "engine/stage/mfb_stage.h"
#include "engine/stage/stage_transfer.h"

// A SPICE netlist of the multiple-feedback stage for ngspice's batch mode, with the parts under
// their names and between the nodes of mfb_stage.h: the input in, the inner node x, the op-amp's
// inverting input n and the output out, its non-inverting input grounded. The op-amp, the input,
// the analyses and what they print are those of the Sallen-Key deck (spice_netlist.h).

// Sized for the stage: the default sweep around the fo of its parts (two decades either side, 50
// points a decade: 201 points), and a transient long enough for the slowest pole to decay to
// 10⁻⁵ of its start, with a time step fine enough for the fastest ringing. Nothing when the parts
// or the op-amp model give no stage.
std::optional<SpiceAnalyses> SizeMfbSpiceAnalyses(MfbResponse response, const MfbParts& parts,
                                                  const OpAmpModel& opAmp);

// The deck with the given analyses. Nothing when the parts or the op-amp model give no stage, or
// an analysis's frequencies, times or point count are not positive numbers.
std::optional<std::string> MfbSpiceNetlist(MfbResponse response, const MfbParts& parts,
                                           const OpAmpModel& opAmp, const SpiceAnalyses& analyses);

// The stage's lines between the nodes in and out, its parts, inner nodes (x, n) and op-amp named
// with the suffix ("" for a lone stage, "_2" gives R1_2, x_2, XOPAMP_2).
std::string MfbSpiceStageLines(MfbResponse response, const MfbParts& parts, const OpAmpModel& opAmp,
                               const std::string& suffix, const std::string& in,
                               const std::string& out);

// The deck with analyses sized for the stage.
std::optional<std::string> MfbSpiceNetlist(MfbResponse response, const MfbParts& parts,
                                           const OpAmpModel& opAmp);
