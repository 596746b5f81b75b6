#include "engine/aids/mfb_part_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <numbers>
#include <utility>

#include "engine/numeric/series_values.h"
#include "engine/numeric/sorted_value_index.h"

// How the search finds the true best sets without trying them all.
//
// A threshold T on the error turns into three bands: one for 1/ω² = 1/(2π·fo)², the product of
// the stage's two time constants (from fo), one for 1/Q and one for H. In every response the
// time-constant product is a product of two capacitors and two resistors (or a resistor and
// R1 ∥ R2), and 1/Q is a function of capacitor ratios times the square root of a resistor
// ratio, so once the capacitors are chosen, the bands fix each resistor in turn to a narrow band:
//
//   Low-pass (x = √(R2/R3), g = √(C1/C2), k = 1 + H = 1 + R2/R1): R2·R3 = 1/(ω²C1C2) and
//     1/Q = g·(x + k/x). The Q band with the H band gives at most two bands of x (the roots of
//     two quadratics), hence bands of R2 = x·√(R2R3), cut to the H band times the resistors'
//     range (R2 = H·R1); each R2 gives R3 from the product and from x; each (R2, R3) gives H
//     from 1/Q (k = x·(1/Q)/g − x²) and from the H band, and so R1.
//   High-pass (y = √(R1/R2)): H = C1/C3 picks C1 for each C3; 1/Q = y·(C1 + C2 + C3)/√(C2C3)
//     with y within the resistors' reach leaves at most two bands of C2; then R1·R2 =
//     1/(ω²C2C3) and the band of y that 1/Q gives fix R1 = y·√(R1R2), then R2.
//   Band-pass (Rp = R1 ∥ R2, z = √(Rp/R3)): 1/Q = z·(C1 + C2)/√(C1C2) with z within reach
//     leaves at most two bands of C2 for each C1, and Rp/R1 = z²·H·(C1 + C2)/C1, which lies
//     between rMin/(rMin + rMax) and rMax/(rMin + rMax), drops more pairs. Then R3·Rp =
//     1/(ω²C1C2) and the band of z give R3 = √(R3Rp)/z and then Rp; H = R3·C1/(R1·(C1 + C2))
//     and 1/R1 = 1/Rp − 1/R2 with R2 within its range give R1, and 1/R2 = 1/Rp − 1/R1 gives R2.
//
// Every band is widened a little (relatively, and by an absolute slack where a difference is
// taken), far beyond the rounding of the analysis and of the band's own arithmetic, so that the
// bands only ever let more sets through; a set outside them has an error above T. Each set that
// gets through is rated by AnalyseMfbStage itself, so the figures and the ranking are the
// analysis's, bit for bit.
//
// T starts as a starting threshold; once N sets are in hand it is the error of the N-th best, and
// it tightens as better sets turn up, so that only sets that can beat the N-th are looked at. A
// pass that finds fewer than N sets is run again with a larger starting threshold (twice as large
// below 0.5, where the bands are still narrow; 16 times beyond), up to an infinite one that lets
// every set through. The result is the best N under a total order, whatever the order of the
// visits: the same for every run.

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();
// Relative widening of every derived bound.
constexpr double kWiden = 1e-9;
// Absolute widening of a band of 1/Q or 1/R2 per unit of the magnitude of its terms: far above
// the rounding of the sums and differences that form it.
constexpr double kTermSlack = 1e-12;
constexpr double kFirstThreshold = 0.02;
// The starting threshold doubles up to where the bands of fo and Q stay finite, then grows
// faster.
constexpr double kThresholdDoubledBelow = 0.5;
constexpr double kThresholdGrowth = 16;
constexpr double kLastFiniteThreshold = 1e6;

double NextThreshold(double start) {
  if (start < kThresholdDoubledBelow) return start * 2;
  return start < kLastFiniteThreshold ? start * kThresholdGrowth : kInf;
}

double Widened(double x) { return x * (1 + kWiden); }
double Narrowed(double x) { return x * (1 - kWiden); }

double RelativeError(double value, double target) { return (value - target) / target; }

bool PositiveNumber(double x) { return x > 0 && std::isfinite(x); }

bool SameOrBothNaN(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool PartsBefore(const MfbParts& a, const MfbParts& b) {
  const double MfbParts::*order[] = {&MfbParts::R1, &MfbParts::R2, &MfbParts::R3,
                                     &MfbParts::C1, &MfbParts::C2, &MfbParts::C3};
  for (const auto part : order) {
    if (SameOrBothNaN(a.*part, b.*part)) continue;
    return a.*part < b.*part;
  }
  return false;
}

bool SameParts(const MfbParts& a, const MfbParts& b) {
  return !PartsBefore(a, b) && !PartsBefore(b, a);
}

// A closed band of values; empty unless lo <= hi.
struct Band {
  double lo;
  double hi;
};

// At most two bands.
struct Bands {
  std::array<Band, 2> items{};
  std::size_t count = 0;
  void Add(double lo, double hi) {
    if (lo <= hi) items[count++] = {lo, hi};
  }
};

// The x > 0 where a·(x + k/x) < v (a, k > 0): the open band between the roots of
// a·x² − v·x + a·k; empty when v is not above the least value 2a·√k.
Band BelowValue(double a, double k, double v) {
  if (v == kInf) return {0, kInf};
  if (!(v > 0) || std::isinf(k)) return {kInf, 0};
  const double discriminant = v * v - 4 * (a * a) * k;
  if (!(discriminant > 0)) return {kInf, 0};
  // The larger root without cancellation, the smaller from the product of the roots, k.
  const double q = 0.5 * (v + std::sqrt(discriminant));
  return {(a * k) / q, q / a};
}

// A range of places [first, last) in a list of values.
using Places = std::pair<std::size_t, std::size_t>;

// At most two ranges of places, ascending and not overlapping, each place once.
struct PlaceRanges {
  std::array<Places, 2> items{};
  std::size_t count = 0;
};

class Search {
 public:
  Search(const MfbPartSearchRequest& r, std::vector<double> resistors,
         std::vector<double> capacitors, const std::atomic<bool>* stop)
      : r_(r),
        stop_(stop),
        n_(static_cast<std::size_t>(r.Top)),
        resistors_(std::move(resistors)),
        capacitors_(std::move(capacitors)),
        margin_(4 * r.Q * r.Q * (1 + r.H)) {
    capacitorRoots_.reserve(capacitors_.size());
    for (const double c : capacitors_) capacitorRoots_.push_back(std::sqrt(c));
    rMin_ = resistors_.front();
    rMax_ = resistors_.back();
    // The reach of the resistors' part of the time-constant product: R2·R3, R1·R2 or R3·Rp with
    // Rp = R1 ∥ R2 between rMin/2 and rMax/2.
    productMin_ = rMin_ * rMin_;
    productMax_ = rMax_ * rMax_;
    if (r_.Response == MfbResponse::BandPass) {
      productMin_ = Narrowed(productMin_ / 2);
      productMax_ = Widened(productMax_ / 2);
    }
    // The reach of y = √(R1/R2) (high-pass) or z = √(Rp/R3) (band-pass).
    yMin_ = Narrowed(std::sqrt(rMin_ / rMax_));
    yMax_ = Widened(std::sqrt(rMax_ / rMin_));
    if (r_.Response == MfbResponse::BandPass) {
      yMin_ = Narrowed(std::sqrt(rMin_ / 2 / rMax_));
      yMax_ = Widened(std::sqrt(rMax_ / 2 / rMin_));
    }
    rpPerR1Min_ = Narrowed(rMin_ / (rMin_ + rMax_));
    rpPerR1Max_ = Widened(rMax_ / (rMin_ + rMax_));
    productRootMin_ = std::sqrt(productMin_);
    productRootMax_ = std::sqrt(productMax_);
  }

  std::vector<MfbPartSet> Run() {
    double start = kFirstThreshold;
    for (;;) {
      Pass(start);
      if (stopped_) return {};
      if (best_.size() == n_ || std::isinf(start)) break;
      start = NextThreshold(start);
    }
    return best_;
  }

  bool Stopped() const { return stopped_; }

 private:
  bool AskedToStop() {
    if (!stopped_ && stop_ != nullptr && stop_->load(std::memory_order_relaxed)) stopped_ = true;
    return stopped_;
  }

  // The places of the resistors within [lo, hi], the bounds widened; nothing for a NaN bound.
  Places ResistorPlaces(double lo, double hi) const {
    if (!(lo <= hi)) return {0, 0};
    return resistorIndex_.Within(Narrowed(lo), Widened(hi));
  }

  // The places of the resistors within any of the bands, each once, ascending.
  PlaceRanges ResistorPlaces(const Bands& bands) const {
    return PlacesWithin(resistorIndex_, bands, {0, resistors_.size()});
  }

  // The places of the values of `index` within any of the bands (widened) and within `only`,
  // each once, ascending.
  static PlaceRanges PlacesWithin(const SortedValueIndex& index, const Bands& bands, Places only) {
    std::array<Places, 2> found{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < bands.count; ++i) {
      if (!(bands.items[i].lo <= bands.items[i].hi)) continue;
      Places p = index.Within(Narrowed(bands.items[i].lo), Widened(bands.items[i].hi));
      p.first = std::max(p.first, only.first);
      p.second = std::min(p.second, only.second);
      if (p.first < p.second) found[count++] = p;
    }
    if (count == 2 && found[1].first < found[0].first) std::swap(found[0], found[1]);
    PlaceRanges out;
    for (std::size_t i = 0; i < count; ++i) {
      if (out.count > 0 && found[i].first <= out.items[out.count - 1].second) {
        out.items[out.count - 1].second =
            std::max(out.items[out.count - 1].second, found[i].second);
      } else {
        out.items[out.count++] = found[i];
      }
    }
    return out;
  }

  // One sweep over every choice of capacitors with the starting threshold `start`. Choices whose
  // resistors can reach fo come first, in the order of the lists; the others follow from the
  // nearest miss to the farthest, so that when fo lies beyond reach the bound tightens at once.
  void Pass(double start) {
    if (AskedToStop()) return;
    best_.clear();
    SetThreshold(start);
    struct Deferred {
      double floor;
      std::size_t a;
      std::size_t b;
      std::size_t c;
    };
    std::vector<Deferred> later;
    const auto visitOrDefer = [&](double root, std::size_t a, std::size_t b, std::size_t c) {
      const double floor = FoErrorFloor(root);
      if (floor == 0) {
        Visit(a, b, c);
      } else if (floor <= threshold_) {
        later.push_back({floor, a, b, c});
      }
    };
    // The low-pass's R2 = H·R1 lies within the H band times the resistors' range, and so does
    // the reach of R2·R3.
    double productMin = productMin_;
    double productMax = productMax_;
    if (r_.Response == MfbResponse::LowPass) {
      productMin = Narrowed(std::max(rMin_, hLo_ * rMin_) * rMin_);
      productMax = Widened(std::min(rMax_, hHi_ * rMax_) * rMax_);
    }
    for (std::size_t i = 0; i < capacitors_.size(); ++i) {
      const double ci = capacitors_[i];
      // The capacitors whose product with this one some resistors can bring into the fo band.
      const auto [first, last] = capacitorIndex_.Within(Narrowed(pLo_ / (ci * productMax)),
                                                        Widened(pHi_ / (ci * productMin)));
      if (r_.Response == MfbResponse::HighPass) {
        // i is C3; C1 follows from H = C1/C3, j is C2.
        const auto [c1First, c1Last] =
            capacitorIndex_.Within(Narrowed(hLo_ * ci), Widened(hHi_ * ci));
        for (std::size_t k = c1First; k < c1Last; ++k) {
          // 1/Q = y·(C1 + C2 + C3)/√(C2C3) = y·(u + (C1 + C3)/u)/√C3 with u = √C2.
          const PlaceRanges twos =
              CapacitorsForQ(1 / capacitorRoots_[i], capacitors_[k] + ci, {first, last});
          for (std::size_t b = 0; b < twos.count; ++b) {
            for (std::size_t j = twos.items[b].first; j < twos.items[b].second; ++j) {
              visitOrDefer(capacitorRoots_[i] * capacitorRoots_[j], k, j, i);
            }
          }
        }
        continue;
      }
      if (r_.Response == MfbResponse::BandPass) {
        // 1/Q = z·(C1 + C2)/√(C1C2) = z·(u + C1/u)/√C1 with u = √C2.
        const PlaceRanges twos = CapacitorsForQ(1 / capacitorRoots_[i], ci, {first, last});
        for (std::size_t b = 0; b < twos.count; ++b) {
          for (std::size_t j = twos.items[b].first; j < twos.items[b].second; ++j) {
            visitOrDefer(capacitorRoots_[i] * capacitorRoots_[j], i, j, 0);
          }
        }
        continue;
      }
      for (std::size_t j = first; j < last; ++j) {
        if (r_.Response == MfbResponse::LowPass && !(capacitors_[j] / ci >= margin_)) continue;
        visitOrDefer(capacitorRoots_[i] * capacitorRoots_[j], i, j, 0);
      }
    }
    std::sort(later.begin(), later.end(), [](const Deferred& a, const Deferred& b) {
      if (a.floor != b.floor) return a.floor < b.floor;
      if (a.a != b.a) return a.a < b.a;
      return a.b != b.b ? a.b < b.b : a.c < b.c;
    });
    for (const Deferred& d : later) {
      if (d.floor > threshold_) break;
      Visit(d.a, d.b, d.c);
    }
  }

  // The high-pass's and the band-pass's 1/Q is y·a·(u + k/u), u = √C2, y the square root of a
  // resistor ratio within [yMin_, yMax_]: the places of the C2, within `only`, for which some y
  // brings it into the band of 1/Q. Those where the capacitor term a·(u + k/u) is at most
  // dHi/yMin, less those where it stays below dLo/yMax.
  PlaceRanges CapacitorsForQ(double a, double k, Places only) const {
    const double vHi = dHi_ / yMin_;
    const double vLo = dLo_ / yMax_;
    const Band inside = BelowValue(a, k, Widened(vHi));
    const Band outside = BelowValue(a, k, Narrowed(vLo));
    const double lo = Narrowed(inside.lo);
    const double hi = Widened(inside.hi);
    Bands us;
    if (outside.lo <= outside.hi) {
      us.Add(lo, std::min(hi, Widened(outside.lo)));
      us.Add(std::max(lo, Narrowed(outside.hi)), hi);
    } else {
      us.Add(lo, hi);
    }
    Bands twos;
    for (std::size_t i = 0; i < us.count; ++i) {
      twos.Add(us.items[i].lo * us.items[i].lo, us.items[i].hi * us.items[i].hi);
    }
    return PlacesWithin(capacitorIndex_, twos, only);
  }

  // The capacitors by their places: C1 and C2, and C3 for the high-pass.
  void Visit(std::size_t one, std::size_t two, std::size_t three) {
    if (AskedToStop()) return;
    switch (r_.Response) {
      case MfbResponse::LowPass:
        VisitLowPass(one, two);
        break;
      case MfbResponse::HighPass:
        VisitHighPass(one, two, three);
        break;
      case MfbResponse::BandPass:
        VisitBandPass(one, two);
        break;
    }
  }

  // The least fo error of any resistors with capacitors whose product has the square root
  // `root`, a little low; 0 when the resistors can reach fo.
  double FoErrorFloor(double root) const {
    const double foHigh = 1 / (kTwoPi * root * productRootMin_);
    const double foLow = 1 / (kTwoPi * root * productRootMax_);
    if (Widened(foHigh) < r_.Fo) return Narrowed((r_.Fo - foHigh) / r_.Fo);
    if (Narrowed(foLow) > r_.Fo) return Narrowed((foLow - r_.Fo) / r_.Fo);
    return 0;
  }

  // The bands that a threshold T sets, widened.
  void SetThreshold(double t) {
    threshold_ = t;
    const double w = kTwoPi * r_.Fo;
    pLo_ = Narrowed(1 / ((w * (1 + t)) * (w * (1 + t))));
    pHi_ = t < 1 ? Widened(1 / ((w * (1 - t)) * (w * (1 - t)))) : kInf;
    dLo_ = Narrowed(1 / (r_.Q * (1 + t)));
    dHi_ = t < 1 ? Widened(1 / (r_.Q * (1 - t))) : kInf;
    hLo_ = t < 1 ? Narrowed(r_.H * (1 - t)) : 0;
    hHi_ = Widened(r_.H * (1 + t));
  }

  void VisitLowPass(std::size_t one, std::size_t two) {
    const double c1 = capacitors_[one];
    const double c2 = capacitors_[two];
    const double g = capacitorRoots_[one] / capacitorRoots_[two];
    const double kLo = 1 + hLo_;
    const double kHi = 1 + hHi_;
    // g·(x + k/x) at most dHi for the least k, at least dLo for the largest.
    const double xMin = Narrowed(std::sqrt(rMin_ / rMax_));
    const double xMax = Widened(std::sqrt(rMax_ / rMin_));
    const double slack = kTermSlack * g * (xMax + kHi / xMin);
    const Band inside = BelowValue(g, kLo, dHi_ + slack);
    const Band outside = BelowValue(g, kHi, dLo_ - slack);
    const double lo = std::max(Narrowed(inside.lo), xMin);
    const double hi = std::min(Widened(inside.hi), xMax);
    Bands xs;
    if (outside.lo <= outside.hi) {
      xs.Add(lo, std::min(hi, Widened(outside.lo)));
      xs.Add(std::max(lo, Narrowed(outside.hi)), hi);
    } else {
      xs.Add(lo, hi);
    }
    if (xs.count == 0) return;
    const double cc = c1 * c2;
    const double productLo = pLo_ / cc;
    const double productHi = pHi_ / cc;
    const double rootLo = std::sqrt(productLo);
    const double rootHi = std::sqrt(productHi);
    // R2 = H·R1 within the H band times the resistors' range.
    const double r2Lo = hLo_ * rMin_;
    const double r2Hi = hHi_ * rMax_;
    Bands r2s;
    for (std::size_t i = 0; i < xs.count; ++i) {
      r2s.Add(std::max(xs.items[i].lo * rootLo, r2Lo), std::min(xs.items[i].hi * rootHi, r2Hi));
    }
    const PlaceRanges r2Places = ResistorPlaces(r2s);
    for (std::size_t i = 0; i < r2Places.count; ++i) {
      for (std::size_t m = r2Places.items[i].first; m < r2Places.items[i].second; ++m) {
        const double r2 = resistors_[m];
        // The bands may have tightened since the last resistor.
        const double productLoNow = pLo_ / cc;
        const double productHiNow = pHi_ / cc;
        Bands r3s;
        for (std::size_t b = 0; b < xs.count; ++b) {
          const double xl = xs.items[b].lo;
          const double xh = xs.items[b].hi;
          r3s.Add(std::max(productLoNow / r2, r2 / (xh * xh)),
                  std::min(productHiNow / r2, r2 / (xl * xl)));
        }
        const PlaceRanges r3Places = ResistorPlaces(r3s);
        for (std::size_t k = 0; k < r3Places.count; ++k) {
          for (std::size_t p = r3Places.items[k].first; p < r3Places.items[k].second; ++p) {
            VisitLowPassResistors(r2, resistors_[p], c1, c2, g);
          }
        }
      }
    }
  }

  // R2 and R3 chosen: H = R2/R1 from the H band and, through k = 1 + H = x·(1/Q)/g − x², from
  // the Q band.
  void VisitLowPassResistors(double r2, double r3, double c1, double c2, double g) {
    const double x = std::sqrt(r2 / r3);
    const double xx = x * x;
    const double termLo = x * dLo_ / g;
    const double termHi = x * dHi_ / g;
    const double hFromQLo = termLo - xx - 1 - kWiden * (termLo + xx + 1);
    const double hFromQHi = termHi - xx - 1 + kWiden * (termHi + xx + 1);
    const double hl = std::max(hLo_, hFromQLo);
    const double hh = std::min(hHi_, hFromQHi);
    if (!(hl <= hh) || !(hh > 0)) return;
    const auto [first, last] = ResistorPlaces(r2 / hh, hl > 0 ? r2 / hl : kInf);
    for (std::size_t i = first; i < last; ++i) {
      Offer({resistors_[i], r2, r3, c1, c2, kNoValue});
    }
  }

  // C1, C2 and C3 by their places.
  void VisitHighPass(std::size_t one, std::size_t two, std::size_t three) {
    const double c1 = capacitors_[one];
    const double c2 = capacitors_[two];
    const double c3 = capacitors_[three];
    const double h = c1 / c3;
    if (!(h >= hLo_ && h <= hHi_)) return;
    const double ratio = (capacitorRoots_[two] * capacitorRoots_[three]) / ((c1 + c2) + c3);
    const double yLo = Narrowed(dLo_ * ratio);
    const double yHi = Widened(dHi_ * ratio);
    const double cc = c2 * c3;
    const auto [first, last] =
        ResistorPlaces(yLo * std::sqrt(pLo_ / cc), yHi * std::sqrt(pHi_ / cc));
    for (std::size_t i = first; i < last; ++i) {
      const double r1 = resistors_[i];
      const auto [f, l] = ResistorPlaces(std::max(pLo_ / cc / r1, r1 / (yHi * yHi)),
                                         std::min(pHi_ / cc / r1, r1 / (yLo * yLo)));
      for (std::size_t k = f; k < l; ++k) Offer({r1, resistors_[k], kNoValue, c1, c2, c3});
    }
  }

  void VisitBandPass(std::size_t one, std::size_t two) {
    const double c1 = capacitors_[one];
    const double c2 = capacitors_[two];
    const double cSum = c1 + c2;
    const double ratio = (capacitorRoots_[one] * capacitorRoots_[two]) / cSum;
    const double zLo = Narrowed(dLo_ * ratio);
    const double zHi = Widened(dHi_ * ratio);
    // Rp/R1 = R2/(R1 + R2) lies between rMin/(rMin + rMax) and rMax/(rMin + rMax); it is also
    // z²·(R3/R1) = z²·H·(C1 + C2)/C1.
    const double perGain = cSum / c1;
    if (Widened(zHi * zHi * hHi_ * perGain) < rpPerR1Min_ ||
        Narrowed(zLo * zLo * hLo_ * perGain) > rpPerR1Max_) {
      return;
    }
    const double cc = c1 * c2;
    const auto [first, last] =
        ResistorPlaces(std::sqrt(pLo_ / cc) / zHi, std::sqrt(pHi_ / cc) / zLo);
    for (std::size_t i = first; i < last; ++i) {
      const double r3 = resistors_[i];
      const double rpLo = Narrowed(std::max(pLo_ / cc / r3, (zLo * zLo) * r3));
      const double rpHi = Widened(std::min(pHi_ / cc / r3, (zHi * zHi) * r3));
      if (!(rpLo <= rpHi)) continue;
      // H = R3·C1/(R1·(C1 + C2)); 1/R1 = 1/Rp − 1/R2 with R2 within the resistors' range.
      const double gain = r3 * c1 / cSum;
      const double rangeSlack = kTermSlack * (1 / rpLo + 1 / rMin_);
      const double inverseHi = (1 / rpLo - 1 / rMax_) + rangeSlack;
      const double inverseLo = (1 / rpHi - 1 / rMin_) - rangeSlack;
      if (!(inverseHi > 0)) continue;
      const double r1Lo = std::max(gain / hHi_, 1 / inverseHi);
      const double r1Hi =
          std::min(hLo_ > 0 ? gain / hLo_ : kInf, inverseLo > 0 ? 1 / inverseLo : kInf);
      const auto [f, l] = ResistorPlaces(r1Lo, r1Hi);
      for (std::size_t k = f; k < l; ++k) {
        const double r1 = resistors_[k];
        // 1/R2 = 1/Rp − 1/R1.
        const double slack = kTermSlack * (1 / rpLo + 1 / r1);
        const double gLo = (1 / rpHi - 1 / r1) - slack;
        const double gHi = (1 / rpLo - 1 / r1) + slack;
        if (!(gHi > 0)) continue;
        const auto [f2, l2] = ResistorPlaces(1 / gHi, gLo > 0 ? 1 / gLo : kInf);
        for (std::size_t m = f2; m < l2; ++m) Offer({r1, resistors_[m], r3, c1, c2, kNoValue});
      }
    }
  }

  // Rates the set with the analysis and keeps it when it ranks among the best N so far.
  void Offer(const MfbParts& parts) {
    const MfbPartSet set = RateMfbPartSet(r_, parts);
    if (!(set.Error <= threshold_)) return;
    if (best_.size() == n_ && !MfbRanksBefore(set, best_.back())) return;
    const auto place = std::upper_bound(best_.begin(), best_.end(), set, MfbRanksBefore);
    // A set met twice (two bands of one resistor may touch) counts once.
    if (place != best_.begin() && SameParts(std::prev(place)->Parts, set.Parts)) return;
    best_.insert(place, set);
    if (best_.size() > n_) best_.pop_back();
    if (best_.size() == n_ && best_.back().Error < threshold_) SetThreshold(best_.back().Error);
  }

  const MfbPartSearchRequest& r_;
  const std::atomic<bool>* const stop_;
  const std::size_t n_;
  const std::vector<double> resistors_;
  const std::vector<double> capacitors_;
  const SortedValueIndex resistorIndex_{resistors_};
  const SortedValueIndex capacitorIndex_{capacitors_};
  const double margin_;                 // the low-pass's least C2/C1
  std::vector<double> capacitorRoots_;  // the square root of each capacitor
  double rMin_ = 0;
  double rMax_ = 0;
  double productMin_ = 0;
  double productMax_ = 0;
  double productRootMin_ = 0;
  double yMin_ = 0;
  double yMax_ = 0;
  double rpPerR1Min_ = 0;  // the band-pass's reach of Rp/R1, widened
  double rpPerR1Max_ = 0;
  double productRootMax_ = 0;

  double threshold_ = 0;  // the error a set must not exceed to enter the best N
  double pLo_ = 0;        // the band of 1/ω²
  double pHi_ = 0;
  double dLo_ = 0;  // the band of 1/Q
  double dHi_ = 0;
  double hLo_ = 0;  // the band of H
  double hHi_ = 0;

  std::vector<MfbPartSet> best_;  // best first, at most N
  bool stopped_ = false;          // asked to stop: visits no more capacitors
};

struct SearchRanges {
  double rMin;
  double rMax;
};

SearchRanges ResistorRange(const MfbPartSearchRequest& r) {
  return {std::isnan(r.RMin) ? r.ReferenceZ / 10 : r.RMin,
          std::isnan(r.RMax) ? r.ReferenceZ * 10 : r.RMax};
}

bool Within(double x, double lo, double hi) { return lo <= x && x <= hi; }

// Whether target lies within [lo, hi] widened by the reach factor.
bool Reachable(double target, double lo, double hi) {
  return target >= lo / kReachFactor && target <= hi * kReachFactor;
}

// Whether any set of the given series values can come near the request: bounds of fo, Q and H
// over the ranges, each taken alone (so a little loose) but for the high-pass's Q, which its H
// limits; and for the low-pass a capacitor pair that meets the margin. p = √(rHi/rLo) bounds the
// square root of a resistor ratio, c = cHi/cLo the capacitor ratio.
bool TargetWithinReach(const MfbPartSearchRequest& r, double rLo, double rHi, double cLo,
                       double cHi) {
  const double p = std::sqrt(rHi / rLo);
  const double c = cHi / cLo;
  double productLo = rLo * rLo;
  double productHi = rHi * rHi;
  double qLo = 0;
  double qHi = 0;
  double hLo = 0;
  double hHi = 0;
  switch (r.Response) {
    case MfbResponse::LowPass:
      if (!(c >= 4 * r.Q * r.Q * (1 + r.H))) return false;
      // 1/Q = g·(x + (1 + H)/x) with g from 1/√c to √c, x from 1/p to p, 1 + H up to 1 + p².
      qLo = 1 / (std::sqrt(c) * (p + (1 + p * p) * p));
      qHi = std::sqrt(c) / 2;
      hLo = 1 / (p * p);
      hHi = p * p;
      break;
    case MfbResponse::HighPass:
      // 1/Q = y·(C1 + C2 + C3)/√(C2C3), the capacitor term from 2 to 3c, y from 1/p to p. With
      // C1 = H·C3 the term is at least 2√(1 + H): a set whose H comes within the reach factor
      // of the target's has Q at most p/(2√(1 + H/kReachFactor)).
      qLo = 1 / (3 * c * p);
      qHi = p / (2 * std::sqrt(1 + r.H / kReachFactor));
      hLo = 1 / c;
      hHi = c;
      break;
    case MfbResponse::BandPass:
      // R3·Rp with Rp from rLo/2 to rHi/2; 1/Q = z·(C1 + C2)/√(C1C2), the capacitor term from 2
      // to √c + 1/√c, z = √(Rp/R3) from p/√2 down to 1/(p√2); H = R3/R1·C1/(C1 + C2).
      productLo /= 2;
      productHi /= 2;
      qLo = 1 / ((std::sqrt(c) + 1 / std::sqrt(c)) * (p / std::sqrt(2.0)));
      qHi = p * std::sqrt(2.0) / 2;
      hLo = 1 / (p * p) / (1 + c);
      hHi = p * p * c / (1 + c);
      break;
  }
  if (!Reachable(r.Fo, 1 / (kTwoPi * cHi * std::sqrt(productHi)),
                 1 / (kTwoPi * cLo * std::sqrt(productLo)))) {
    return false;
  }
  return Reachable(r.Q, qLo, qHi) && Reachable(r.H, hLo, hHi);
}

}  // namespace

MfbPartSearchRequest MfbPartSearchFor(MfbResponse response, const TransferParameters& target,
                                      std::int32_t eSeriesR, std::int32_t eSeriesC,
                                      double referenceZ) {
  MfbPartSearchRequest r;
  r.Response = response;
  r.Fo = target.Fo;
  r.Q = target.Q;
  r.H = target.H;
  r.ESeriesR = eSeriesR;
  r.ESeriesC = eSeriesC;
  r.ReferenceZ = referenceZ;
  return r;
}

MfbPartSet RateMfbPartSet(const MfbPartSearchRequest& request, const MfbParts& parts) {
  MfbPartSet set;
  set.Parts = parts;
  if (request.Response == MfbResponse::HighPass) {
    set.Parts.R3 = kNoValue;
  } else {
    set.Parts.C3 = kNoValue;
  }
  const MfbAnalysis analysis = AnalyseMfbStage(request.Response, set.Parts);
  if (!analysis.Valid()) return set;
  set.Result = analysis.Result;
  set.FoError = RelativeError(set.Result.Fo, request.Fo);
  set.QError = RelativeError(set.Result.Q, request.Q);
  set.HError = RelativeError(set.Result.H, request.H);
  const double f = std::fabs(set.FoError);
  const double q = std::fabs(set.QError);
  const double h = std::fabs(set.HError);
  set.Error = std::max(std::max(f, q), h);
  set.ErrorSum = (f + q) + h;
  return set;
}

bool MfbRanksBefore(const MfbPartSet& a, const MfbPartSet& b) {
  if (std::isnan(a.Error) || std::isnan(b.Error))
    return !std::isnan(a.Error) && std::isnan(b.Error);
  if (a.Error != b.Error) return a.Error < b.Error;
  if (a.ErrorSum != b.ErrorSum) return a.ErrorSum < b.ErrorSum;
  return PartsBefore(a.Parts, b.Parts);
}

std::optional<PartSearchProblem> CheckMfbPartSearchRequest(const MfbPartSearchRequest& request) {
  if (!PositiveNumber(request.Fo) || !PositiveNumber(request.Q) || !PositiveNumber(request.H) ||
      request.Top < 1) {
    return PartSearchProblem::InvalidTarget;
  }
  if (request.Response == MfbResponse::BandPass && !(request.H < 2 * request.Q * request.Q)) {
    return PartSearchProblem::InvalidTarget;
  }
  if (!IsStandardESeries(request.ESeriesR) || !IsStandardESeries(request.ESeriesC)) {
    return PartSearchProblem::InvalidSeries;
  }
  if (!PositiveNumber(request.ReferenceZ)) return PartSearchProblem::InvalidRange;
  const SearchRanges ranges = ResistorRange(request);
  if (!(ranges.rMin <= ranges.rMax) || !(request.CMin <= request.CMax)) {
    return PartSearchProblem::InvalidRange;
  }
  if (!Within(ranges.rMin, kLeastResistorOhm, kMostResistorOhm) ||
      !Within(ranges.rMax, kLeastResistorOhm, kMostResistorOhm) ||
      !Within(request.CMin, kLeastCapacitorF, kMostCapacitorF) ||
      !Within(request.CMax, kLeastCapacitorF, kMostCapacitorF)) {
    return PartSearchProblem::RangeBeyondParts;
  }
  const std::vector<double> resistors =
      SeriesValuesInRange(request.ESeriesR, ranges.rMin, ranges.rMax);
  const std::vector<double> capacitors =
      SeriesValuesInRange(request.ESeriesC, request.CMin, request.CMax);
  if (resistors.empty() || capacitors.empty()) return PartSearchProblem::InvalidRange;
  if (!TargetWithinReach(request, resistors.front(), resistors.back(), capacitors.front(),
                         capacitors.back())) {
    return PartSearchProblem::OutOfReach;
  }
  return std::nullopt;
}

MfbPartSearchResult SearchMfbPartSets(const MfbPartSearchRequest& request,
                                      const std::atomic<bool>* stop) {
  MfbPartSearchResult result;
  result.Problem = CheckMfbPartSearchRequest(request);
  if (result.Problem) return result;
  const SearchRanges ranges = ResistorRange(request);
  Search search(request, SeriesValuesInRange(request.ESeriesR, ranges.rMin, ranges.rMax),
                SeriesValuesInRange(request.ESeriesC, request.CMin, request.CMax), stop);
  result.Sets = search.Run();
  result.Stopped = search.Stopped();
  return result;
}

std::u16string_view MfbPartSearchProblemMessage(PartSearchProblem problem) {
  switch (problem) {
    case PartSearchProblem::InvalidTarget:
      return u"fo, Q, H は正の値、帯域通過の H は 2Q² より小さい値で指定してください";
    case PartSearchProblem::InvalidSeries:
    case PartSearchProblem::InvalidRange:
    case PartSearchProblem::RangeBeyondParts:
    case PartSearchProblem::OutOfReach:
      break;
  }
  return PartSearchProblemMessage(problem);
}
