/*
 * Holds one fixed instance of each stage circuit and a table of topologies, and picks a circuit
 * for a section. Topology lookups scan the two-entry table in order. ChooseCircuit narrows the
 * eight circuits by topology, order and response, then by form and gain target. TopologyRealising
 * reuses ChooseCircuit, so the two always agree. The circuits are namespace-scope constants, and
 * the pointers handed out refer to them.
 */
#include "engine/circuits/stage_circuits.h"

#include <array>

#include "engine/circuits/first_order_circuit.h"
#include "engine/circuits/mfb_circuit.h"
#include "engine/circuits/sallen_key_circuit.h"

namespace {

// The first entry is the default, and TopologyList and TopologyRealising both go through the table
// in this order.
constexpr std::array<TopologyName, 2> kTopologies{{
    {"sk", "サレン・キー", "Sallen-Key"},
    {"mfb", "多重帰還", "multiple-feedback"},
}};

const SallenKeyCircuit kSallenKeyFollower(StageForm::Follower);
const SallenKeyCircuit kSallenKeyGain(StageForm::Gain);
const SallenKeyCircuit kSallenKeyEqual(StageForm::EqualComponents);
const FirstOrderCircuit kRcFollower(StageForm::Follower);
const FirstOrderCircuit kRcGain(StageForm::Gain);
const MfbCircuit kMfbLowPass(MfbResponse::LowPass);
const MfbCircuit kMfbHighPass(MfbResponse::HighPass);
const MfbCircuit kMfbBandPass(MfbResponse::BandPass);

// The order here breaks ties: FindCircuit returns the first match, and ChooseCircuit returns the
// first equal-form or gain-matching circuit it meets.
const std::array<const StageCircuit*, 8> kCircuits{
    &kSallenKeyFollower, &kSallenKeyGain, &kSallenKeyEqual, &kRcFollower, &kRcGain,
    &kMfbLowPass,        &kMfbHighPass,   &kMfbBandPass,
};

// Every first-order section is looked up under this key, whatever topology the choice names.
constexpr std::string_view kFirstOrderTopology = "rc";
constexpr std::string_view kEqualForm = "equal";

}  // namespace

std::span<const TopologyName> Topologies() { return kTopologies; }

bool IsTopology(std::string_view key) {
  for (const TopologyName& t : kTopologies) {
    if (t.Key == key) return true;
  }
  return false;
}

std::span<const StageCircuit* const> AllCircuits() { return kCircuits; }

const TopologyName* FindTopology(std::string_view key) {
  for (const TopologyName& t : kTopologies) {
    if (t.Key == key) return &t;
  }
  return nullptr;
}

std::string TopologyList() {
  std::string list;
  for (const TopologyName& t : kTopologies) {
    if (!list.empty()) list += "、";
    list += std::string(t.Key) + " (" + std::string(t.Name) + ")";
  }
  return list;
}

const TopologyName* TopologyRealising(StageResponse response) {
  for (const TopologyName& t : kTopologies) {
    // Asking for gain means a gain-target circuit wins over a follower; any non-null answer shows
    // the topology can realise the response at second order.
    if (ChooseCircuit({t.Key, response, 2, true, false}) != nullptr) return &t;
  }
  return nullptr;
}

const StageCircuit* ChooseCircuit(const CircuitChoice& choice) {
  // Example: {"mfb", LowPass, 1} is searched under "rc", so an RC circuit is chosen even though
  // the section named MFB.
  const std::string_view topology = choice.Order == 1 ? kFirstOrderTopology : choice.Topology;
  const StageCircuit* only = nullptr;
  int count = 0;
  for (const StageCircuit* c : kCircuits) {
    if (c->Topology() != topology || c->Order() != choice.Order || !c->Realises(choice.Response)) {
      continue;
    }
    // Equal-component circuits are taken only when asked for and are otherwise skipped, so they
    // never count toward the single-candidate fallback.
    const bool equal = c->Form() == kEqualForm;
    if (choice.EqualComponents) {
      if (equal) return c;
      continue;
    }
    if (equal) continue;
    // A gain match wins at once. Otherwise the candidate is remembered, so a topology with one
    // circuit for the response gives it whatever gain was asked.
    if (c->HasGainTarget() == choice.Gain) return c;
    only = c;
    ++count;
  }
  // With two or more candidates and no gain match there is no single answer; zero candidates also
  // give nothing.
  return count == 1 ? only : nullptr;
}

const StageCircuit* FindCircuit(std::string_view topology, std::string_view form,
                                StageResponse response, int order) {
  for (const StageCircuit* c : kCircuits) {
    if (c->Topology() == topology && c->Form() == form && c->Order() == order &&
        c->Realises(response)) {
      return c;
    }
  }
  return nullptr;
}
