#pragma once

#include "engine/circuits/stage_circuit.h"

// The first-order RC stage of an odd-order filter (engine/stage/first_order_stage.h), as a
// follower or with the gain resistors R3 and R4. It serves every topology. With a single-pole
// op-amp its transfer is the RC section followed by the amplifier's own closed-loop pole: the
// RC factor with unit gain, then G·A0/(G + A0) / (1 + s·G·A0 / (2π·GBW·(G + A0))).
class FirstOrderCircuit final : public StageCircuit {
 public:
  explicit FirstOrderCircuit(StageForm form) : form_(form) {}

  std::string_view Topology() const override { return "rc"; }
  std::string_view Form() const override;
  std::string Title(StageResponse response) const override;
  int Order() const override { return 1; }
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

 private:
  StageForm form_;
};

// The factors of a first-order stage of fo and gain with the op-amp, appended: the RC factor,
// and with a single-pole op-amp the amplifier's. Also the requested curve's (ideal op-amp).
// False when one of them is no usable factor.
bool AppendFirstOrderFactors(FilterKind kind, double foHz, double gain, const OpAmpModel& opAmp,
                             std::vector<StageTransfer>& factors);
