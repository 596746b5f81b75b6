#pragma once

#include <optional>
#include <span>
#include <vector>

#include "engine/filter/cascade_design.h"
#include "engine/response/stage_response.h"
#include "engine/stage/stage_transfer.h"

// The transfer function of a whole cascade: the product of its stages' transfer functions, each
// a StageTransfer. A second-order stage is StageTransferFromParts (or, for the requested curve,
// StageTransferFromRequest). The first-order stage is a factor of order 1: Gain/(1 + x) for a
// low-pass, Gain·x/(1 + x) for a high-pass, x = s·R1·C1; with a single-pole op-amp of open-loop
// gain A0 and gain-bandwidth product GBW around a stage gain G it is the RC factor with unit gain
// followed by the amplifier's own factor G·A0/(G + A0) / (1 + x'), x' = s·G·A0 / (2π·GBW·(G + A0)).

struct CascadeTransfer {
  FilterKind Kind = FilterKind::LowPass;
  std::vector<StageTransfer> Factors;  // in signal order
  bool Stable = false;                 // every factor stable
  // The product of the factors' pass-band gains: at DC for a low-pass, at high frequency for a
  // high-pass (for a finite GBW, what the op-amps would give without their bandwidth limit).
  double PassBandGain = 0;
};

// The cascade built from the stages' parts; nothing when a stage's parts give no stage.
std::optional<CascadeTransfer> CascadeTransferFromParts(FilterKind kind,
                                                        const std::vector<CascadeStage>& stages,
                                                        const OpAmpModel& opAmp);

// The requested curve: every stage ideal at its target fo, Q and H. Nothing for a target that
// gives no stage.
std::optional<CascadeTransfer> CascadeTransferFromTargets(FilterKind kind,
                                                          const std::vector<CascadeStage>& stages);

// The response of the product of the factors (engine/response/stage_response.h): at one
// frequency, continuous from DC; its gain alone; and over a sweep, with the phase of the pass
// band in (−180°, 180°]. A cascade of one factor gives that stage's own numbers.
ResponsePoint EvaluateCascade(const CascadeTransfer& transfer, double frequencyHz);
double CascadeGainDb(const CascadeTransfer& transfer, double frequencyHz);
std::vector<ResponsePoint> SweepCascade(const CascadeTransfer& transfer,
                                        std::span<const double> frequenciesHz);
