/*
 * Holds a fixed table of named stages, each pairing a filter kind and stage form with part values,
 * for parameterised tests; PrintTo lets gtest show a case by its name alone.
 */
#pragma once

#include <ostream>

#include "engine/stage/filter_types.h"

// Stages of every kind and form whose needed op-amp bandwidth the tests check.
struct GbwCase {
  const char* name;
  FilterKind kind;
  StageForm form;
  // Follower cases leave the third and fourth part values as kNoValue; gain and equal-component
  // cases fill all six.
  StageParts parts;
};

inline void PrintTo(const GbwCase& c, std::ostream* os) { *os << c.name; }

// Being inline constexpr, this one table is shared by every file that includes the header.
inline constexpr GbwCase kGbwCases[] = {
    {"lpf_follower",
     FilterKind::LowPass,
     StageForm::Follower,
     {10e3, 10e3, kNoValue, kNoValue, 22e-9, 10e-9}},
    {"hpf_follower",
     FilterKind::HighPass,
     StageForm::Follower,
     {4.7e3, 22e3, kNoValue, kNoValue, 10e-9, 10e-9}},
    {"lpf_gain", FilterKind::LowPass, StageForm::Gain, {10e3, 10e3, 10e3, 4.7e3, 22e-9, 10e-9}},
    {"hpf_gain", FilterKind::HighPass, StageForm::Gain, {6.8e3, 15e3, 10e3, 6.8e3, 10e-9, 4.7e-9}},
    {"lpf_equal_high_q",
     FilterKind::LowPass,
     StageForm::EqualComponents,
     {10e3, 10e3, 10e3, 18e3, 10e-9, 10e-9}},
    {"hpf_equal",
     FilterKind::HighPass,
     StageForm::EqualComponents,
     {3.3e3, 3.3e3, 10e3, 5.6e3, 47e-9, 47e-9}},
};
