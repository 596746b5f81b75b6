#include "engine/stage/mfb_stage.h"

#include <cmath>
#include <cstddef>
#include <numbers>

#include "engine/numeric/e_series.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

bool PositiveFinite(double x) { return x > 0 && std::isfinite(x); }

// The parts a response is made of, as pointers into MfbParts.
struct NeededParts {
  double MfbParts::*list[5];
};

NeededParts Needed(MfbResponse response) {
  switch (response) {
    case MfbResponse::HighPass:
      return {{&MfbParts::R1, &MfbParts::R2, &MfbParts::C1, &MfbParts::C2, &MfbParts::C3}};
    case MfbResponse::LowPass:
    case MfbResponse::BandPass:
      break;
  }
  return {{&MfbParts::R1, &MfbParts::R2, &MfbParts::R3, &MfbParts::C1, &MfbParts::C2}};
}

MfbProblem CheckParts(MfbResponse response, const MfbParts& parts) {
  for (double MfbParts::*part : Needed(response).list) {
    if (std::isnan(parts.*part)) return MfbProblem::MissingPart;
  }
  for (double MfbParts::*part : Needed(response).list) {
    if (!PositiveFinite(parts.*part)) return MfbProblem::PartNotPositive;
  }
  return MfbProblem::None;
}

// The smallest value of series n that is at least x (x itself for series 0). Nearest rounding
// first; when that lies below x, the next value up is the one nearest to it times one step of the
// series.
double SeriesValueAtLeast(double x, std::int32_t n) {
  double r = RoundToESeries(x, n);
  if (n <= 0) return r;
  const double step = std::pow(10.0, 1.0 / n);
  for (int i = 0; i < 4 && r < x; ++i) {
    const double next = RoundToESeries(r * step, n);
    if (!(next > r)) break;
    r = next;
  }
  return r;
}

// An admittance a0 + a1·s and products of two of them.
struct Linear {
  double a0 = 0;
  double a1 = 0;
};

Linear operator+(Linear x, Linear y) { return {x.a0 + y.a0, x.a1 + y.a1}; }

std::array<double, 3> Times(Linear x, Linear y) {
  return {x.a0 * y.a0, x.a0 * y.a1 + x.a1 * y.a0, x.a1 * y.a1};
}

Linear Conductance(double r) { return {1 / r, 0}; }
Linear Susceptance(double c) { return {0, c}; }

// The five branches of every MFB stage: input→X, X→output, X→ground, X→inverting input and
// output→inverting input.
struct Branches {
  Linear in, out, ground, inner, feedback;
};

Branches BranchesOf(MfbResponse response, const MfbParts& p) {
  switch (response) {
    case MfbResponse::HighPass:
      return {Susceptance(p.C1), Susceptance(p.C3), Conductance(p.R1), Susceptance(p.C2),
              Conductance(p.R2)};
    case MfbResponse::BandPass:
      return {Conductance(p.R1), Susceptance(p.C2), Conductance(p.R2), Susceptance(p.C1),
              Conductance(p.R3)};
    case MfbResponse::LowPass:
      break;
  }
  return {Conductance(p.R1), Conductance(p.R2), Susceptance(p.C2), Conductance(p.R3),
          Susceptance(p.C1)};
}

// The power of s in the numerator: the low-pass has none, the band-pass one, the high-pass two.
std::size_t PassBandPower(MfbResponse response) {
  switch (response) {
    case MfbResponse::HighPass:
      return 2;
    case MfbResponse::BandPass:
      return 1;
    case MfbResponse::LowPass:
      break;
  }
  return 0;
}

}  // namespace

MfbAnalysis AnalyseMfbStage(MfbResponse response, const MfbParts& p) {
  MfbAnalysis a;
  a.Problem = CheckParts(response, p);
  if (!a.Valid()) return a;
  TransferParameters& t = a.Result;
  switch (response) {
    case MfbResponse::LowPass: {
      // Products of a resistor and a capacitor (time constants) stay in range where the parts do.
      const double root = std::sqrt(p.C1 * p.R2) * std::sqrt(p.C2 * p.R3);
      t.Fo = 1 / (kTwoPi * root);
      t.Q = root / (p.C1 * p.R2 + p.C1 * p.R3 + p.C1 * p.R3 * (p.R2 / p.R1));
      t.H = p.R2 / p.R1;
      break;
    }
    case MfbResponse::HighPass: {
      const double root = std::sqrt(p.C2 * p.R1) * std::sqrt(p.C3 * p.R2);
      t.Fo = 1 / (kTwoPi * root);
      t.Q = root / (p.R1 * p.C1 + p.R1 * p.C2 + p.R1 * p.C3);
      t.H = p.C1 / p.C3;
      break;
    }
    case MfbResponse::BandPass: {
      const double rp = p.R1 / (p.R1 / p.R2 + 1);
      const double root = std::sqrt(p.C1 * p.R3) * std::sqrt(p.C2 * rp);
      t.Fo = 1 / (kTwoPi * root);
      t.Q = root / (rp * p.C1 + rp * p.C2);
      t.H = p.R3 / p.R1 * (p.C1 / (p.C1 + p.C2));
      break;
    }
  }
  if (!PositiveFinite(t.Fo) || !PositiveFinite(t.Q) || !PositiveFinite(t.H)) {
    a.Problem = MfbProblem::NotComputable;
    a.Result = TransferParameters{};
  }
  return a;
}

MfbDesign DesignMfbStage(MfbResponse response, const TransferParameters& target, double referenceZ,
                         std::int32_t eSeriesR, std::int32_t eSeriesC) {
  MfbDesign d;
  const double q = target.Q;
  const double h = target.H;
  if (!PositiveFinite(target.Fo) || !PositiveFinite(q) || !PositiveFinite(h) ||
      !PositiveFinite(referenceZ)) {
    d.Problem = MfbProblem::TargetNotPositive;
    return d;
  }
  if (response == MfbResponse::BandPass && !(h < 2 * q * q)) {
    d.Problem = MfbProblem::GainTooHigh;
    return d;
  }
  const double w = kTwoPi * target.Fo;
  MfbParts& u = d.Unrounded;
  MfbParts& p = d.Parts;
  const auto roundR = [&](double MfbParts::*part, double value) {
    u.*part = value;
    p.*part = RoundToESeries(value, eSeriesR);
  };
  const auto roundC = [&](double MfbParts::*part, double value) {
    u.*part = value;
    p.*part = RoundToESeries(value, eSeriesC);
  };
  roundC(&MfbParts::C1, 1 / (w * referenceZ));
  switch (response) {
    case MfbResponse::LowPass: {
      // C2/C1 ≥ 4Q²(1 + H) keeps the quadratic for R2 real; its bound gives the double root.
      u.C2 = 4 * q * q * (1 + h) * p.C1;
      p.C2 = SeriesValueAtLeast(u.C2, eSeriesC);
      // R2·R3 = product for fo, R2 + (1 + H)·R3 = sum for Q.
      const double product = 1 / (w * w * p.C1 * p.C2);
      const double sum = 1 / (w * q * p.C1);
      double discriminant = sum * sum - 4 * (1 + h) * product;
      // At the bound the discriminant is zero but for the last bits of its terms.
      if (discriminant < 0 && discriminant > -1e-12 * sum * sum) discriminant = 0;
      if (!(discriminant >= 0)) {
        d.Problem =
            std::isfinite(discriminant) ? MfbProblem::NoRealSolution : MfbProblem::NotComputable;
        return d;
      }
      // The smaller root, from the product of the roots without cancellation.
      roundR(&MfbParts::R2, 2 * (1 + h) * product / (sum + std::sqrt(discriminant)));
      roundR(&MfbParts::R1, p.R2 / h);
      roundR(&MfbParts::R3, product / p.R2);
      break;
    }
    case MfbResponse::HighPass:
      u.C2 = u.C1;
      p.C2 = p.C1;
      roundC(&MfbParts::C3, p.C1 / h);
      roundR(&MfbParts::R1, 1 / (w * q * (p.C1 + p.C2 + p.C3)));
      roundR(&MfbParts::R2, 1 / (w * w * p.C2 * p.C3 * p.R1));
      break;
    case MfbResponse::BandPass: {
      u.C2 = u.C1;
      p.C2 = p.C1;
      const double cSum = p.C1 + p.C2;
      roundR(&MfbParts::R3, q * cSum / (w * p.C1 * p.C2));
      roundR(&MfbParts::R1, p.R3 * p.C1 / (h * cSum));
      // R1 ∥ R2 for fo with the rounded R3.
      const double parallel = w * w * p.C1 * p.C2 * p.R3;
      const double g2 = parallel - 1 / p.R1;
      if (!(g2 > 0)) {
        d.Problem = std::isfinite(g2) ? MfbProblem::NoRealSolution : MfbProblem::NotComputable;
        return d;
      }
      roundR(&MfbParts::R2, 1 / g2);
      break;
    }
  }
  const MfbAnalysis a = AnalyseMfbStage(response, p);
  if (!a.Valid()) {
    d.Problem = MfbProblem::NotComputable;
    return d;
  }
  d.Result = a.Result;
  return d;
}

std::optional<MfbTransfer> MfbTransferFromParts(MfbResponse response, const MfbParts& parts,
                                                const OpAmpModel& opAmp) {
  if (CheckParts(response, parts) != MfbProblem::None) return std::nullopt;
  const bool ideal = opAmp.IsIdeal();
  if (!ideal && !(opAmp.OpenLoopGain > 0)) return std::nullopt;
  const Branches b = BranchesOf(response, parts);
  // With v(inverting input) = −v(output)/A, the two node equations give
  //   H = −yIn·yInner / (yX·yFeedback + yOut·yInner + (1/A)·loop),
  // yX the sum of X's four branches and loop = yInner·yFeedback + (yIn + yOut + yGround)·
  // (yInner + yFeedback): the admittance the op-amp's input sees, formed of sums only.
  const Linear outer = b.in + b.out + b.ground;
  const std::array<double, 3> num = Times(b.in, b.inner);
  const std::array<double, 3> feedback = Times(outer + b.inner, b.feedback);
  const std::array<double, 3> through = Times(b.out, b.inner);
  std::array<double, 4> den{};
  for (std::size_t i = 0; i < 3; ++i) den[i] = feedback[i] + through[i];
  // The denominator without the op-amp's bandwidth limit, for the pass band's gain.
  std::array<double, 3> unlimited{den[0], den[1], den[2]};
  MfbTransfer t;
  if (!ideal) {
    const std::array<double, 3> cross = Times(b.inner, b.feedback);
    const std::array<double, 3> around = Times(outer, b.inner + b.feedback);
    const double invA0 = 1 / opAmp.OpenLoopGain;
    const double invWt = 1 / (kTwoPi * opAmp.GbwHz);
    for (std::size_t i = 0; i < 3; ++i) {
      const double loop = cross[i] + around[i];
      den[i] += loop * invA0;
      unlimited[i] += loop * invA0;
      den[i + 1] += loop * invWt;
    }
    t.Order = 3;
  }
  const std::size_t passPower = PassBandPower(response);
  t.PassBandGain = -num[passPower] / unlimited[passPower];
  if (!std::isfinite(t.PassBandGain) || t.PassBandGain == 0) return std::nullopt;
  const double d0 = den[0];
  if (!PositiveFinite(d0)) return std::nullopt;
  for (std::size_t i = 0; i < 3; ++i) t.Num[i] = -num[i] / d0;
  for (std::size_t i = 0; i < 4; ++i) t.Den[i] = den[i] / d0;
  for (const double x : t.Num) {
    if (!std::isfinite(x)) return std::nullopt;
  }
  for (const double x : t.Den) {
    if (!std::isfinite(x)) return std::nullopt;
  }
  // Neither the highest power of the denominator nor the whole numerator may vanish.
  if (!(t.Den[static_cast<std::size_t>(t.Order)] > 0)) return std::nullopt;
  if (t.Num[0] == 0 && t.Num[1] == 0 && t.Num[2] == 0) return std::nullopt;
  return t;
}

std::complex<double> EvaluateMfbTransfer(const MfbTransfer& t, double frequencyHz) {
  const std::complex<double> s(0, kTwoPi * frequencyHz);
  std::complex<double> n = 0;
  for (std::size_t i = 3; i-- > 0;) n = n * s + t.Num[i];
  std::complex<double> d = 0;
  for (std::size_t i = 4; i-- > 0;) d = d * s + t.Den[i];
  return n / d;
}

std::optional<StageTransfer> MfbStageTransfer(MfbResponse response, const MfbParts& parts,
                                              const OpAmpModel& opAmp) {
  const MfbAnalysis analysis = AnalyseMfbStage(response, parts);
  if (!analysis.Valid()) return std::nullopt;
  const std::optional<MfbTransfer> t = MfbTransferFromParts(response, parts, opAmp);
  if (!t) return std::nullopt;
  const double wo = kTwoPi * analysis.Result.Fo;
  const std::size_t zeros = PassBandPower(response);
  std::array<double, 4> den{};
  double power = 1;
  for (std::size_t i = 0; i < den.size(); ++i) {
    den[i] = t->Den[i] * power;
    power *= wo;
  }
  double gain = t->Num[zeros];
  for (std::size_t i = 0; i < zeros; ++i) gain *= wo;
  const FilterKind kind =
      response == MfbResponse::HighPass ? FilterKind::HighPass : FilterKind::LowPass;
  return StageTransferFromCoefficients(kind, static_cast<int>(zeros), wo, gain, den, t->Order,
                                       t->PassBandGain);
}
