#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/circuits/stage_circuit.h"

// The list of the circuits stages are built with, and the choice of one for a section. A new
// topology is its own circuit files and a line in this list.

// A topology the user chooses for a filter's second-order stages: its key ("sk", "mfb"), its
// name in the window (UTF-8) and its name in a deck's comments.
struct TopologyName {
  std::string_view Key;
  std::string_view Name;
  std::string_view DeckName;
};

// Every topology, the default ("sk") first.
std::span<const TopologyName> Topologies();

// Whether the key names a topology.
bool IsTopology(std::string_view key);
// The topology of the key; nothing for a key that names none.
const TopologyName* FindTopology(std::string_view key);
// "sk (サレン・キー)、mfb (多重帰還)": the keys with their names, the default first.
std::string TopologyList();
// The first topology whose second-order circuit realises the response; nothing when none does.
const TopologyName* TopologyRealising(StageResponse response);

// Every circuit.
std::span<const StageCircuit* const> AllCircuits();

// What a section asks of its circuit.
struct CircuitChoice {
  std::string_view Topology = "sk";
  StageResponse Response = StageResponse::LowPass;
  int Order = 2;
  bool Gain = false;             // a gain other than 1 is asked of the stage
  bool EqualComponents = false;  // the equal-component form is asked for
};

// The circuit for a section: a first-order section takes the RC stage ("rc") whatever the
// topology; a second-order one the topology's circuit that realises the response, of the
// equal-component form when that is asked for, else one whose gain is a target when a gain is
// asked (the follower otherwise), or the only one there is. Nothing when the topology has none.
const StageCircuit* ChooseCircuit(const CircuitChoice& choice);

// The circuit of a topology and form as files and JSON name them ("sk"/"gain", "mfb"/"mfb"), for
// the response; nothing when there is none.
const StageCircuit* FindCircuit(std::string_view topology, std::string_view form,
                                StageResponse response, int order);
