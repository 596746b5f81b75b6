#include "engine/response/stage_response.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <optional>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegPerRad = 180 / kPi;

constexpr double kDbPerNeper = 20 / std::numbers::ln10;

// The factors of the denominator at s = jν, with ν = e^logNu given as well (ν may underflow to 0
// or overflow to infinity where logNu is still a number). Each factor is scaled by its leading
// power of ν above ν = 1, so that nothing overflows at any finite frequency.
struct FactorValue {
  double logAbs;  // ln |factor(jν)|
  double delay;   // d(arg factor(jν))/dν
  double phase;   // arg factor(jν), continuous in ν
  // The delay is ((delayTop / m) / m) / delayPer: kept apart so that it can be divided by ωo
  // first where the delay in units of 1/ωo leaves the doubles but the one in seconds does not.
  double delayTop;
  double m;
  double delayPer;

  // d(arg factor(jν))/dω for ω = ν·scale.
  double DelayOver(double scale) const { return ((delayTop / scale) / m) / m / delayPer; }
};

// jν − r.
FactorValue LinearFactor(double r, double nu, double logNu) {
  FactorValue v{};
  if (nu <= std::abs(r)) {
    const double x = nu / r;
    v.logAbs = std::log(std::abs(r)) + 0.5 * std::log1p(x * x);
  } else {
    const double x = r / nu;
    v.logAbs = logNu + 0.5 * std::log1p(x * x);
  }
  const double m = std::hypot(r, nu);
  v.delay = (-r / m) / m;
  v.phase = std::atan2(nu, -r);
  v.delayTop = -r;
  v.m = m;
  v.delayPer = 1;
  return v;
}

// −ν² + j·c1·ν + c0.
FactorValue QuadraticFactor(double c1, double c0, double nu, double logNu) {
  FactorValue v{};
  if (nu <= 1) {
    const double re = c0 - nu * nu;
    const double im = c1 * nu;
    const double m = std::hypot(re, im);
    v.logAbs = std::log(m);
    v.delay = (c1 * (c0 + nu * nu) / m) / m;
    v.phase = std::atan2(im, re);
    v.delayTop = c1 * (c0 + nu * nu);
    v.m = m;
    v.delayPer = 1;
  } else {
    // Divided by ν².
    const double re = c0 / nu / nu - 1;
    const double im = c1 / nu;
    const double m = std::hypot(re, im);
    v.logAbs = 2 * logNu + std::log(m);
    v.delay = ((im * (c0 / nu / nu + 1) / m) / m) / nu;
    v.phase = std::atan2(im, re);
    v.delayTop = im * (c0 / nu / nu + 1);
    v.m = m;
    v.delayPer = nu;
  }
  return v;
}

// One factor's terms at s = jν·ωo: ν, D(jν), and the power |N(jν)|²/|D(jν)|² and group delay
// Re(D'(jν)/D(jν))/ωo they give. Usable where each of ν, ν², |D(jν)|² and the power is a normal
// number and the delay is finite.
struct FactorTerms {
  double nu = 0;
  double re = 0;
  double im = 0;
  double power = 0;
  double delay = 0;
  bool usable = false;
};

FactorTerms TermsAt(const StageTransfer& t, double frequencyHz) {
  FactorTerms v;
  const double nu = 2 * kPi * frequencyHz / t.ScaleRadPerS;
  const auto& d = t.Den;
  const double nu2 = nu * nu;
  // D(jν) and D'(jν).
  const double re = d[0] - d[2] * nu2;
  const double im = (d[1] - d[3] * nu2) * nu;
  const double dre = d[1] - 3 * d[3] * nu2;
  const double dim = 2 * d[2] * nu;
  const double norm2 = re * re + im * im;

  // |N(jν)|² = Gain²·ν^(2·Zeros).
  double num2 = t.Gain * t.Gain;
  for (int i = 0; i < t.Zeros; ++i) num2 *= nu2;

  v.nu = nu;
  v.re = re;
  v.im = im;
  v.power = num2 / norm2;
  // τ = d(arg D)/dω = Re(D'(jν)/D(jν)) / ωo; the numerator, a single power of s, adds none.
  v.delay = (dre * re + dim * im) / norm2 / t.ScaleRadPerS;
  constexpr double kSmallest = std::numeric_limits<double>::min();
  v.usable = nu >= kSmallest && std::isfinite(nu2) && norm2 >= kSmallest && std::isfinite(norm2) &&
             v.power >= kSmallest && std::isfinite(v.power) && std::isfinite(v.delay);
  return v;
}

// The response at s = jν·ωo with the phase before any sweep shift, from the polynomials D(jν)
// and D'(jν); nothing where the terms are not usable.
std::optional<ResponsePoint> EvaluatePolynomials(const StageTransfer& t, double frequencyHz) {
  const FactorTerms terms = TermsAt(t, frequencyHz);
  if (!terms.usable) return std::nullopt;
  const double nu = terms.nu;
  const double re = terms.re;
  const double im = terms.im;
  const double power = terms.power;
  const double delay = terms.delay;

  // A Hurwitz denominator's phase rises monotonically from 0 by 90° per order (at most 270°
  // here), so one atan2 lifted by a turn where it comes out negative is already continuous.
  double denPhase;
  if (t.Stable) {
    denPhase = std::atan2(im, re);
    if (denPhase < 0) denPhase += 2 * kPi;
  } else {
    denPhase = DenominatorPhaseRad(t, nu);
  }
  const double numPhase = t.Zeros * (kPi / 2) + (t.Gain < 0 ? kPi : 0.0);

  ResponsePoint p;
  p.FrequencyHz = frequencyHz;
  p.MagnitudeDb = 10 * std::log10(power);
  p.PhaseDeg = (numPhase - denPhase + t.PhaseOffsetRad) * kDegPerRad;
  p.GroupDelayS = delay;
  return p;
}

// The same from the factors of the denominator in logarithms, finite at any positive frequency:
// where ν or |D(jν)|² leave the double range.
ResponsePoint EvaluateFactors(const StageTransfer& t, double frequencyHz) {
  // ν itself where it is a normal number, its logarithm alone where it is not.
  double nu = 2 * kPi * frequencyHz / t.ScaleRadPerS;
  double logNu = std::log(nu);
  if (!std::isfinite(nu) || nu < std::numeric_limits<double>::min()) {
    logNu = std::log(frequencyHz) + std::log(2 * kPi) - std::log(t.ScaleRadPerS);
    nu = std::exp(logNu);
  }

  double logDen = 0;
  double delay = 0;
  double denPhase = 0;
  FactorValue first{};
  if (t.Order == 1) {
    // d0 + d1·x = d1·(x + d0/d1).
    first = LinearFactor(-t.Den[0] / t.Den[1], nu, logNu);
    logDen = std::log(std::abs(t.Den[1])) + first.logAbs;
    denPhase = (t.Den[1] < 0 ? kPi : 0.0) + first.phase;
  } else {
    first = QuadraticFactor(t.QuadC1, t.QuadC0, nu, logNu);
    logDen = std::log(std::abs(t.Lead)) + first.logAbs;
    denPhase = (t.Lead < 0 ? kPi : 0.0) + first.phase;
  }
  delay = first.delay;
  std::optional<FactorValue> second;
  if (t.Order == 3) {
    second = LinearFactor(t.RealPole, nu, logNu);
    logDen += second->logAbs;
    delay += second->delay;
    denPhase += second->phase;
  }
  double delayS = delay / t.ScaleRadPerS;
  if (!std::isfinite(delayS)) {
    // A delay beyond the doubles in units of 1/ωo that may still be one in seconds.
    delayS = first.DelayOver(t.ScaleRadPerS);
    if (second) delayS += second->DelayOver(t.ScaleRadPerS);
  }
  // A Hurwitz denominator's factors' phases sum to its phase within [0°, 270°).
  if (t.Stable && denPhase < 0) denPhase += 2 * kPi;
  const double numPhase = t.Zeros * (kPi / 2) + (t.Gain < 0 ? kPi : 0.0);
  const double logNum = std::log(std::abs(t.Gain)) + t.Zeros * logNu;

  ResponsePoint p;
  p.FrequencyHz = frequencyHz;
  p.MagnitudeDb = kDbPerNeper * (logNum - logDen);
  p.PhaseDeg = (numPhase - denPhase + t.PhaseOffsetRad) * kDegPerRad;
  p.GroupDelayS = delayS;
  return p;
}

// The response at s = jν·ωo with the phase before any sweep shift; NaN at a frequency that is
// not a positive number.
ResponsePoint Evaluate(const StageTransfer& t, double frequencyHz) {
  if (!(frequencyHz > 0) || !std::isfinite(frequencyHz)) {
    ResponsePoint p;
    p.FrequencyHz = frequencyHz;
    p.MagnitudeDb = p.PhaseDeg = p.GroupDelayS = std::nan("");
    return p;
  }
  if (const std::optional<ResponsePoint> p = EvaluatePolynomials(t, frequencyHz)) return *p;
  return EvaluateFactors(t, frequencyHz);
}

// The product of the denominators, and its phase to the turn, counted without an arctangent per
// factor. Each factor's value is turned by a multiple of 90° into [0°, 90°) (exactly: a swap and
// a sign); the quarter turns are summed, the turned values multiplied, and a full turn counted
// whenever that product passes 0° from below. The product itself is the turned one turned back.
class PhaseTurns {
 public:
  void Add(double re, double im) {
    // Already within [0°, 90°) (or zero, or NaN, which the caller does not count): as it is.
    double a = re;
    double b = im;
    if (re <= 0 && im > 0) {
      a = im;
      b = -re;
      quarters_ += 1;
    } else if (re < 0 && im <= 0) {
      a = -re;
      b = -im;
      quarters_ += 2;
    } else if (re >= 0 && im < 0) {
      a = -im;
      b = re;
      quarters_ += 3;
    }
    const bool below = im_ < 0 || (im_ == 0 && re_ < 0);
    const double re2 = re_ * a - im_ * b;
    im_ = re_ * b + im_ * a;
    re_ = re2;
    if (below && im_ >= 0 && re_ > 0) quarters_ += 4;
  }

  // The phase in radians to within 45°: the counted quarter turns and the middle of the product's
  // own quadrant.
  double Estimate() const {
    int quadrant = 0;
    if (re_ <= 0 && im_ > 0) {
      quadrant = 1;
    } else if (re_ < 0 && im_ <= 0) {
      quadrant = 2;
    } else if (re_ >= 0 && im_ < 0) {
      quadrant = 3;
    }
    return (quarters_ + quadrant + 0.5) * (std::numbers::pi / 2);
  }

  double ProductRe() const {
    switch (quarters_ % 4) {
      case 1:
        return -im_;
      case 2:
        return -re_;
      case 3:
        return im_;
      default:
        return re_;
    }
  }

  double ProductIm() const {
    switch (quarters_ % 4) {
      case 1:
        return re_;
      case 2:
        return -im_;
      case 3:
        return -re_;
      default:
        return im_;
    }
  }

 private:
  double re_ = 1;
  double im_ = 0;
  int quarters_ = 0;
};

// Each factor's response summed: gains in dB, phases (each continuous from DC) and delays.
ResponsePoint SumOfFactors(std::span<const StageTransfer> factors, double frequencyHz) {
  ResponsePoint sum;
  sum.FrequencyHz = frequencyHz;
  for (const StageTransfer& f : factors) {
    const ResponsePoint p = Evaluate(f, frequencyHz);
    sum.MagnitudeDb += p.MagnitudeDb;
    sum.PhaseDeg += p.PhaseDeg;
    sum.GroupDelayS += p.GroupDelayS;
  }
  return sum;
}

// One factor of a product at ν = f·perHz (perHz = 2π/ωo, worked out once for a sweep): D(jν), the
// power with one division, and its delay times 2π (the sum divided by 2π once).
struct ProductTerm {
  double re = 0;
  double im = 0;
  double power = 0;
  double delayTimesTwoPi = 0;
};

ProductTerm ProductTermAt(const StageTransfer& t, double perHz, double frequencyHz,
                          bool withDelay) {
  ProductTerm v;
  const double nu = frequencyHz * perHz;
  const auto& d = t.Den;
  const double nu2 = nu * nu;
  v.re = d[0] - d[2] * nu2;
  v.im = (d[1] - d[3] * nu2) * nu;
  const double inverseNorm2 = 1 / (v.re * v.re + v.im * v.im);
  double num2 = t.Gain * t.Gain;
  for (int i = 0; i < t.Zeros; ++i) num2 *= nu2;
  v.power = num2 * inverseNorm2;
  if (withDelay) {
    const double dre = d[1] - 3 * d[3] * nu2;
    const double dim = 2 * d[2] * nu;
    v.delayTimesTwoPi = (dre * v.re + dim * v.im) * inverseNorm2 * perHz;
  }
  return v;
}

// 2π/ωo of a factor.
double PerHz(const StageTransfer& t) { return 2 * kPi / t.ScaleRadPerS; }

// The gain in dB from the product of the factors' powers where that is a normal number.
std::optional<double> ProductDb(double power) {
  if (power >= std::numeric_limits<double>::min() && std::isfinite(power)) {
    return 10 * std::log10(power);
  }
  return std::nullopt;
}

// The product of the factors at one frequency, with their constants. One factor is evaluated as
// itself. Otherwise the gain comes from the product of the factors' powers (one logarithm), the
// delay from the sum of theirs, and, where every factor is stable, the phase from the argument of
// the product of the denominators counted to the turn; each of them from the factors' own responses
// summed where that is no number (a product that leaves the normal numbers, a square that
// overflows). What a product's points share: each factor's 2π/ωo, whether every factor is stable,
// and the phase of the numerators with the factors' offsets.
struct ProductConstants {
  std::vector<double> perHz;
  bool stable = true;
  double constantPhase = 0;
};

ProductConstants ConstantsOf(std::span<const StageTransfer> factors) {
  ProductConstants c;
  for (const StageTransfer& f : factors) {
    c.perHz.push_back(PerHz(f));
    c.stable = c.stable && f.Stable;
    c.constantPhase += f.Zeros * (kPi / 2) + (f.Gain < 0 ? kPi : 0.0) + f.PhaseOffsetRad;
  }
  return c;
}

ResponsePoint EvaluateProductAt(std::span<const StageTransfer> factors, const ProductConstants& c,
                                double frequencyHz) {
  if (factors.size() == 1) return Evaluate(factors.front(), frequencyHz);
  if (!(frequencyHz > 0) || !std::isfinite(frequencyHz)) return SumOfFactors(factors, frequencyHz);
  double power = 1;
  double delay = 0;
  const double constantPhase = c.constantPhase;
  const bool stable = c.stable;
  PhaseTurns turns;
  for (std::size_t k = 0; k < factors.size(); ++k) {
    const ProductTerm term = ProductTermAt(factors[k], c.perHz[k], frequencyHz, true);
    power *= term.power;
    delay += term.delayTimesTwoPi;
    turns.Add(term.re, term.im);
  }
  std::optional<ResponsePoint> sum;
  const auto summed = [&]() -> const ResponsePoint& {
    if (!sum) sum = SumOfFactors(factors, frequencyHz);
    return *sum;
  };
  ResponsePoint p;
  p.FrequencyHz = frequencyHz;
  const std::optional<double> db = ProductDb(power);
  p.MagnitudeDb = db ? *db : summed().MagnitudeDb;
  const double productRe = turns.ProductRe();
  const double productIm = turns.ProductIm();
  if (stable && std::isfinite(productRe) && std::isfinite(productIm) &&
      (productRe != 0 || productIm != 0)) {
    const double estimate = constantPhase - turns.Estimate();
    const double exact = constantPhase - std::atan2(productIm, productRe);
    p.PhaseDeg = (exact + 2 * kPi * std::round((estimate - exact) / (2 * kPi))) * kDegPerRad;
  } else {
    p.PhaseDeg = summed().PhaseDeg;
  }
  p.GroupDelayS = delay / (2 * kPi);
  if (!std::isfinite(p.GroupDelayS)) p.GroupDelayS = summed().GroupDelayS;
  return p;
}

}  // namespace

ResponsePoint EvaluateResponse(const StageTransfer& transfer, double frequencyHz) {
  return Evaluate(transfer, frequencyHz);
}

ResponsePoint EvaluateProduct(std::span<const StageTransfer> factors, double frequencyHz) {
  if (factors.size() == 1) return Evaluate(factors.front(), frequencyHz);
  return EvaluateProductAt(factors, ConstantsOf(factors), frequencyHz);
}

double ProductGainDb(std::span<const StageTransfer> factors, double frequencyHz) {
  if (factors.size() > 1 && frequencyHz > 0 && std::isfinite(frequencyHz)) {
    // The power alone, as the sweep takes it from the product of the terms.
    double power = 1;
    for (const StageTransfer& f : factors)
      power *= ProductTermAt(f, PerHz(f), frequencyHz, false).power;
    if (const std::optional<double> db = ProductDb(power)) return *db;
  }
  return EvaluateProduct(factors, frequencyHz).MagnitudeDb;
}

double PassBandPhaseDeg(std::span<const StageTransfer> factors) {
  double sum = 0;
  for (const StageTransfer& f : factors) {
    // At DC the numerator turns by Zeros quarter turns (a half turn more for a negative gain),
    // which in the pass band as many poles have taken back; the denominator by a half turn where
    // its constant term is negative, on the branch the response takes (a stable denominator's
    // phase is read within [0°, 360°), an unstable one's continuously from DC).
    const double denominator = f.Stable ? (f.Den[0] < 0 ? kPi : 0.0) : DenominatorPhaseRad(f, 0.0);
    sum += ((f.Gain < 0 ? kPi : 0.0) - denominator + f.PhaseOffsetRad) * kDegPerRad;
  }
  // Whole quarter turns, without the rounding of the radians.
  return std::round(sum / 90) * 90;
}

std::vector<ResponsePoint> SweepResponse(const StageTransfer& transfer,
                                         std::span<const double> frequenciesHz) {
  return SweepProduct(std::span<const StageTransfer>(&transfer, 1), frequenciesHz);
}

std::vector<ResponsePoint> SweepProduct(std::span<const StageTransfer> factors,
                                        std::span<const double> frequenciesHz) {
  std::vector<ResponsePoint> points;
  points.reserve(frequenciesHz.size());
  const ProductConstants constants = factors.size() > 1 ? ConstantsOf(factors) : ProductConstants{};
  for (const double f : frequenciesHz) {
    points.push_back(EvaluateProductAt(factors, constants, f));
  }
  if (points.empty()) return points;
  // Whole turns that bring the phase of the pass band into (−180°, 180°]; the first point's
  // phase where the pass band's is no number.
  const double passBand = PassBandPhaseDeg(factors);
  const double reference = std::isfinite(passBand) ? passBand : points.front().PhaseDeg;
  const double shift = -360 * std::ceil((reference - 180) / 360);
  if (shift != 0) {
    for (ResponsePoint& p : points) p.PhaseDeg += shift;
  }
  return points;
}

std::vector<double> LogSpacedFrequencies(double fromHz, double toHz, int count) {
  std::vector<double> f;
  if (count <= 0) return f;
  f.reserve(static_cast<std::size_t>(count));
  const double logFrom = std::log10(fromHz);
  const double step = count > 1 ? (std::log10(toHz) - logFrom) / (count - 1) : 0.0;
  for (int i = 0; i < count; ++i) f.push_back(std::pow(10.0, logFrom + step * i));
  // The ends exactly as given.
  f.front() = fromHz;
  if (count > 1) f.back() = toHz;
  return f;
}

std::vector<double> DefaultSweepFrequencies(const StageTransfer& transfer) {
  const FrequencySpan span = DefaultSweepSpan(transfer);
  return LogSpacedFrequencies(span.FromHz, span.ToHz, kDefaultSweepPoints);
}
