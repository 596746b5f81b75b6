/*
 * Turns settings into a design, letting the stop band choose the order first when fs or As is
 * given. It also picks the op-amp model, and maps responses and cutoff conventions to and from
 * their command-line words.
 */
#include "engine/filter/cascade_settings.h"

#include <array>
#include <cmath>
#include <utility>

#include "engine/filter/minimum_order.h"

namespace {

// One table serves both directions, so a response needs only one entry to be both named and
// parsed.
constexpr std::array<std::pair<CascadeResponse, std::string_view>, 4> kResponseNames = {{
    {CascadeResponse::Butterworth, "butterworth"},
    {CascadeResponse::Bessel, "bessel"},
    {CascadeResponse::Chebyshev, "chebyshev"},
    {CascadeResponse::LinkwitzRiley, "linkwitz-riley"},
}};

}  // namespace

bool HasStopBand(const CascadeSettings& s) {
  return !std::isnan(s.FsHz) || !std::isnan(s.AttenuationDb);
}

std::optional<CascadeProblem> ApplyStopBandOrder(CascadeSettings& s) {
  if (!HasStopBand(s)) return std::nullopt;
  const MinimumOrder found =
      FindMinimumOrder(s.Design.Kind, s.Design.Prototype, s.Design.FcHz, s.FsHz, s.AttenuationDb);
  // On a problem the request's order is left as it was and nothing is designed.
  if (found.Problem) return found.Problem;
  s.Design.Prototype.Order = found.Order;
  return std::nullopt;
}

CascadeDesign DesignFromSettings(CascadeSettings& s, const std::atomic<bool>* stop) {
  if (const auto problem = ApplyStopBandOrder(s)) {
    CascadeDesign out;
    out.Problem = problem;
    return out;
  }
  return DesignCascade(s.Design, stop);
}

OpAmpModel CascadeOpAmp(const CascadeSettings& s) {
  return std::isnan(s.GbwHz) ? OpAmpModel::Ideal() : OpAmpModel::SinglePole(s.GbwHz);
}

std::string_view CascadeResponseName(CascadeResponse response) {
  for (const auto& [r, name] : kResponseNames) {
    if (r == response) return name;
  }
  // A value not in the table gives an empty name.
  return "";
}

std::optional<CascadeResponse> CascadeResponseFromName(std::string_view name) {
  for (const auto& [r, n] : kResponseNames) {
    // The match is exact and case-sensitive, so "Bessel" finds nothing.
    if (n == name) return r;
  }
  return std::nullopt;
}

std::string_view CutoffConventionName(CutoffConvention convention) {
  switch (convention) {
    case CutoffConvention::ThreeDb:
      return "3db";
    case CutoffConvention::RippleEdge:
      return "edge";
    case CutoffConvention::SixDb:
      return "6db";
  }
  return "";
}
