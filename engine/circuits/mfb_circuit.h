#pragma once

#include "engine/circuits/stage_circuit.h"
#include "engine/stage/mfb_stage.h"

// The multiple-feedback stages (engine/stage/mfb_stage.h): low-pass, high-pass and band-pass,
// one circuit each. Every one inverts and takes a gain of its own: |H| at DC, at high frequency
// or at fo, 1 when none is asked for; the low-pass and high-pass may attenuate, the band-pass
// needs |H| < 2Q² (with its equal capacitors).
class MfbCircuit final : public StageCircuit {
 public:
  explicit MfbCircuit(MfbResponse response) : response_(response) {}

  std::string_view Topology() const override { return "mfb"; }
  std::string_view Form() const override;
  std::string Title(StageResponse response) const override;
  int Order() const override { return 2; }
  bool Realises(StageResponse response) const override;
  bool HasGainTarget() const override { return true; }
  std::span<const CircuitPart> Parts(StageResponse response) const override;
  CircuitDesign Design(StageResponse response, const TransferParameters& target,
                       const DesignBasis& basis) const override;
  CircuitAnalysis Analyse(StageResponse response, const StageParts& parts) const override;
  bool AppendTransfer(StageResponse response, const StageParts& parts, const OpAmpModel& opAmp,
                      std::vector<StageTransfer>& factors) const override;
  std::string SpiceLines(StageResponse response, const StageParts& parts, const OpAmpModel& opAmp,
                         const std::string& suffix, const std::string& in,
                         const std::string& out) const override;
  std::optional<std::string> SpiceDeck(StageResponse response, const StageParts& parts,
                                       const OpAmpModel& opAmp) const override;
  CircuitSearch SearchParts(StageResponse response, const CircuitSearchRequest& request,
                            const std::atomic<bool>* stop) const override;
  CircuitPartSet RateParts(StageResponse response, const CircuitSearchRequest& request,
                           const StageParts& parts) const override;

  MfbResponse Response() const { return response_; }

 private:
  MfbResponse response_;
};

// The parts of the stage under their names, and back.
MfbParts ToMfbParts(const StageParts& parts);
StageParts FromMfbParts(const MfbParts& parts);

// A problem of the stage's design or analysis as the user reads it. `response` names the parts
// a missing one is told with.
StageProblem MfbStageProblem(MfbProblem problem, MfbResponse response);
