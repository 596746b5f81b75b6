#pragma once

#include <optional>
#include <string>

#include "cli/command_support.h"

// corvane-cli cascade and cascade-tolerance: filters of a standard response and any order from
// 1 to 10, built of Sallen-Key stages.

// The request's options, shared by both subcommands.
struct CascadeDesignOptions {
  std::string Type;
  std::string Response;
  std::string Fc;
  std::optional<std::string> Order;  // none: from --stop and --atten
  std::optional<std::string> Stop, Atten;
  std::optional<std::string> Ripple;  // Chebyshev only; none: 0.5 dB
  std::optional<std::string> Cutoff;  // Chebyshev only; none: the ripple band's edge
  std::string H = "1";
  std::string Z = "10K";
  std::string Topology = "sk";
  std::string ESeriesR = "24";
  std::string ESeriesC = "12";
  bool Equal = false;
  bool Best = false;
  std::string Gbw;  // empty: ideal op-amps
};

struct CascadeOptions {
  CascadeDesignOptions Design;
  std::string Open;  // a design file instead of the request's options
  bool Json = false;
  bool Csv = false;
  bool Step = false;
  bool Netlist = false;
  bool Report = false;  // the window's printed report
  std::string From, To;
  int Points = 0;  // 0: the default count
};

struct CascadeToleranceOptions {
  CascadeDesignOptions Design;
  std::string RTolerance = "1%";
  std::string CTolerance = "5%";
  std::string Samples = "10000";
  std::string Seed = "5489";
  std::string YieldTolerance = "5%";  // accepted and checked, no longer used: see --margin
  std::string MarginDb = "0.5";
  bool Json = false;
};

int RunCascadeCommand(const CascadeOptions& options, const CommandStreams& io);
int RunCascadeToleranceCommand(const CascadeToleranceOptions& options, const CommandStreams& io);
