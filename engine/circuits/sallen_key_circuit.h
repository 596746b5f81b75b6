#pragma once

#include "engine/circuits/stage_circuit.h"

// The Sallen-Key stage of the main window, low-pass or high-pass, in its three forms: the
// unity-gain follower, the non-inverting gain stage (H = 1 + R4/R3) and the equal-component form
// (R1 = R2, C1 = C2, its gain following from Q). The design, the analysis and their problems are
// the main window's commands' (engine/calculator), the transfer stage_transfer.h's and the lines
// spice_netlist.h's.
class SallenKeyCircuit final : public StageCircuit {
 public:
  explicit SallenKeyCircuit(StageForm form) : form_(form) {}

  std::string_view Topology() const override { return "sk"; }
  std::string_view Form() const override;
  std::string Title(StageResponse response) const override;
  int Order() const override { return 2; }
  bool Realises(StageResponse response) const override {
    return response != StageResponse::BandPass;
  }
  bool HasGainTarget() const override { return form_ == StageForm::Gain; }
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

  StageForm FormOfStage() const { return form_; }

 private:
  StageForm form_;
};
