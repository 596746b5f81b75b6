#include "engine/aids/part_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <queue>
#include <utility>

#include "engine/calculator/stage_analysis.h"
#include "engine/numeric/fp_exceptions.h"
#include "engine/numeric/series_values.h"
#include "engine/numeric/sorted_value_index.h"

// How the search finds the true best sets without trying them all.
//
// fo depends on the product R1 R2 C1 C2 alone, and 1/Q = t1 + t2 - K t3 (K = R4/R3 = H - 1)
// depends on the ratios only. With rho = sqrt(R2/R1) and gamma = sqrt(C2/C1),
//   low-pass:  1/Q = gamma rho + (gamma - K/gamma) / rho,
//   high-pass: 1/Q = -K gamma rho + (gamma + 1/gamma) / rho,
// so for one capacitor pair 1/Q = A rho + B / rho. A threshold T on the error turns into a band
// for the product (from fo), a band for 1/Q (from Q) and, in the gain form, a band for K (from
// H). For each capacitor pair the Q band gives the values of rho that can meet it (the roots of a
// quadratic), which together with the product band leave a few R1 and, for each R1, a few R2;
// in the gain form the Q band then fixes a narrow band of K for each (R1, R2), looked up in the
// sorted list of gain-resistor ratios. Every bound is widened a little, so that the bounds only
// ever let more sets through; each set that gets through is rated with the same operations as
// the analysis.
//
// T starts as the error of the N-th best set found so far: once N sets are in hand, only sets
// that can beat the N-th are looked at, and the bound tightens as better sets turn up. Before N
// sets are found, T is a starting threshold that grows until it lets N sets through (or every set,
// when the ranges hold fewer). At the end every set within a hair of the N-th best is rated again
// with AnalyseStage and ranked on those figures, so the result is the analysis's, bit for bit.

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kInf = std::numeric_limits<double>::infinity();
// Relative widening of every derived bound.
constexpr double kWiden = 1e-9;
// Absolute widening of a 1/Q band per unit of the damping terms' magnitude: far above the
// rounding of the sums that form 1/Q.
constexpr double kTermSlack = 1e-12;
constexpr double kFirstThreshold = 0.02;
constexpr double kThresholdGrowth = 16;
constexpr double kLastFiniteThreshold = 1e6;

// How far a set's fast rating may lie from the N-th best and still be rated by the analysis.
double RankMargin(double error) { return 1e-12 + 1e-9 * error; }

double Widened(double x) { return x * (1 + kWiden); }
double Narrowed(double x) { return x * (1 - kWiden); }

// ---------------------------------------------------------------------------------------------
// Rating

double RelativeError(double value, double target) { return (value - target) / target; }

struct Rating {
  double error;
  double sum;
};

Rating RateErrors(double foError, double qError, double hError, bool hCounts) {
  const double f = std::fabs(foError);
  const double q = std::fabs(qError);
  if (!hCounts) return {std::max(f, q), f + q};
  const double h = std::fabs(hError);
  return {std::max(std::max(f, q), h), (f + q) + h};
}

bool SameOrBothNaN(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Parts in the order R1, R2, R3, R4, C1, C2; a NaN part (a follower's R3, R4) only ever meets
// another NaN.
bool PartsBefore(const StageParts& a, const StageParts& b) {
  const double StageParts::*order[] = {&StageParts::R1, &StageParts::R2, &StageParts::R3,
                                       &StageParts::R4, &StageParts::C1, &StageParts::C2};
  for (const auto part : order) {
    if (SameOrBothNaN(a.*part, b.*part)) continue;
    return a.*part < b.*part;
  }
  return false;
}

bool RatingBefore(double errorA, double sumA, const StageParts& a, double errorB, double sumB,
                  const StageParts& b) {
  if (errorA != errorB) return errorA < errorB;
  if (sumA != sumB) return sumA < sumB;
  return PartsBefore(a, b);
}

// ---------------------------------------------------------------------------------------------
// Intervals

struct Interval {
  double lo;
  double hi;
};

// At most four disjoint intervals, ascending.
class IntervalSet {
 public:
  void Add(double lo, double hi) {
    if (!(lo <= hi) || count_ == items_.size()) return;
    items_[count_++] = {lo, hi};
  }
  std::size_t Count() const { return count_; }
  const Interval& operator[](std::size_t i) const { return items_[i]; }

  // Every interval widened outward by the relative widening; overlaps merged.
  IntervalSet Widened() const {
    IntervalSet out;
    for (std::size_t i = 0; i < count_; ++i) {
      const double lo = Narrowed(items_[i].lo);
      const double hi = ::Widened(items_[i].hi);
      if (out.count_ > 0 && lo <= out.items_[out.count_ - 1].hi) {
        out.items_[out.count_ - 1].hi = std::max(out.items_[out.count_ - 1].hi, hi);
      } else {
        out.Add(lo, hi);
      }
    }
    return out;
  }

  // Both sets ascending and disjoint: the pieces come out ascending too, since each lies within
  // its interval of this set, in the order of the other's.
  IntervalSet Intersect(const IntervalSet& other) const {
    IntervalSet out;
    for (std::size_t i = 0; i < count_; ++i) {
      for (std::size_t j = 0; j < other.count_; ++j) {
        out.Add(std::max(items_[i].lo, other.items_[j].lo),
                std::min(items_[i].hi, other.items_[j].hi));
      }
    }
    return out;
  }

 private:
  std::array<Interval, 4> items_{};
  std::size_t count_ = 0;
};

// The parts of rho > 0 where A rho + B / rho <= v (atMost) or >= v, that is where
// f(rho) = A rho^2 - v rho + B is <= 0 or >= 0, widened outward.
IntervalSet DampingSet(double a, double b, double v, bool atMost) {
  IntervalSet out;
  if (std::isinf(v)) {
    if (atMost == (v > 0)) out.Add(0, kInf);
    return out;
  }
  // The positive simple roots, ascending.
  std::array<double, 2> roots{};
  std::size_t count = 0;
  const auto keep = [&](double r) {
    if (r > 0 && std::isfinite(r)) roots[count++] = r;
  };
  if (a == 0) {
    if (v != 0) keep(b / v);
  } else {
    const double disc = v * v - 4 * a * b;
    if (disc > 0) {
      const double s = std::sqrt(disc);
      // Roots of a x^2 + c1 x + c0 with c1 = -v, without cancellation.
      const double q = 0.5 * (v + std::copysign(s, v));
      keep(q / a);
      if (q != 0) keep(b / q);
    }
  }
  if (count == 2 && roots[0] > roots[1]) std::swap(roots[0], roots[1]);
  if (count == 2 && roots[0] == roots[1]) count = 0;  // a double root changes no sign

  // The sign of f beyond the last root, then alternating leftward.
  double lastSign = a != 0 ? a : (v != 0 ? -v : b);
  bool negative = lastSign < 0;
  const auto wanted = [&](bool isNegative, bool isZeroEverywhere) {
    return isZeroEverywhere || (atMost ? isNegative : !isNegative);
  };
  const bool zero = a == 0 && v == 0 && b == 0;
  std::array<Interval, 3> segments{};
  std::array<bool, 3> signs{};
  const std::size_t n = count + 1;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = n - 1 - k;  // segment index from the right
    segments[i] = {i == 0 ? 0.0 : roots[i - 1], i == count ? kInf : roots[i]};
    signs[i] = negative;
    negative = !negative;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (wanted(signs[i], zero)) out.Add(segments[i].lo, segments[i].hi);
  }
  return out.Widened();
}

// ---------------------------------------------------------------------------------------------
// The search

struct Candidate {
  StageParts parts;
  double error;
  double sum;
};

struct CandidateWorse {
  bool operator()(const Candidate& a, const Candidate& b) const {
    return RatingBefore(a.error, a.sum, a.parts, b.error, b.sum, b.parts);
  }
};

// A pair of gain resistors and its ratio K = R4/R3.
struct GainPair {
  double k;
  double r3;
  double r4;
};

class Search {
 public:
  Search(const PartSearchRequest& r, std::vector<double> resistors, std::vector<double> capacitors,
         const std::atomic<bool>* stop)
      : r_(r),
        stop_(stop),
        lowPass_(r.Kind == FilterKind::LowPass),
        hCounts_(r.Form == StageForm::Gain),
        n_(static_cast<std::size_t>(r.Top)),
        resistors_(std::move(resistors)),
        capacitors_(std::move(capacitors)) {
    capacitorRoots_.reserve(capacitors_.size());
    for (const double c : capacitors_) capacitorRoots_.push_back(std::sqrt(c));
    rhoMin_ = std::sqrt(resistors_.front() / resistors_.back());
    rhoMax_ = std::sqrt(resistors_.back() / resistors_.front());
  }

  std::vector<PartSet> Run() {
    double start = kFirstThreshold;
    for (;;) {
      Pass(start);
      if (stopped_) return {};
      if (best_.size() == n_ || std::isinf(start)) break;
      start = start < kLastFiniteThreshold ? start * kThresholdGrowth : kInf;
    }
    return Finish();
  }

  // The run was asked to stop before it ended; Run gave no sets.
  bool Stopped() const { return stopped_; }

 private:
  // Looks at the stop flag; once it was up, the search stays stopped.
  bool AskedToStop() {
    if (!stopped_ && stop_ != nullptr && stop_->load(std::memory_order_relaxed)) stopped_ = true;
    return stopped_;
  }

  // One sweep over every capacitor choice with the starting threshold `start`.
  void Pass(double start) {
    if (AskedToStop()) return;
    start_ = start;
    best_ = {};
    kept_.clear();
    SetThreshold(start);
    BuildGainPairs();
    // Capacitors whose resistors can reach fo exactly come first, in the order of the lists; the
    // others follow from the nearest miss to the farthest, so that when fo lies beyond reach the
    // bound tightens at once.
    // Capacitors by their place in the list (ascending, so that places order as values do).
    struct Deferred {
      double floor;
      std::size_t c1;
      std::size_t c2;
    };
    std::vector<Deferred> later;
    const auto visitOrDefer = [&](std::size_t c1, std::size_t c2) {
      const double floor = FoErrorFloor(capacitorRoots_[c1] * capacitorRoots_[c2]);
      if (floor == 0) {
        Visit(c1, c2);
      } else if (floor <= keepBelow_) {
        later.push_back({floor, c1, c2});
      }
    };
    if (r_.Form == StageForm::EqualComponents) {
      for (std::size_t i = 0; i < capacitors_.size(); ++i) visitOrDefer(i, i);
    } else {
      const double rMin = resistors_.front();
      const double rMax = resistors_.back();
      for (std::size_t i = 0; i < capacitors_.size(); ++i) {
        const double c1 = capacitors_[i];
        // The second capacitors for which some resistor pair reaches the product band.
        const auto [first, last] = capacitorIndex_.Within(Narrowed(pLo_ / (c1 * (rMax * rMax))),
                                                          Widened(pHi_ / (c1 * (rMin * rMin))));
        for (std::size_t j = first; j < last; ++j) visitOrDefer(i, j);
      }
    }
    std::sort(later.begin(), later.end(), [](const Deferred& a, const Deferred& b) {
      if (a.floor != b.floor) return a.floor < b.floor;
      return a.c1 != b.c1 ? a.c1 < b.c1 : a.c2 < b.c2;
    });
    for (const Deferred& d : later) {
      if (d.floor > keepBelow_) break;
      Visit(d.c1, d.c2);
    }
  }

  void Visit(std::size_t c1, std::size_t c2) {
    if (AskedToStop()) return;
    if (r_.Form == StageForm::EqualComponents) {
      VisitEqualCapacitor(capacitors_[c1]);
    } else {
      VisitCapacitorPair(c1, c2);
    }
  }

  // The least fo error of any resistors with capacitors whose product has the square root
  // `root`, a little low; 0 when the resistors can reach fo.
  double FoErrorFloor(double root) const {
    const double foHigh = 1 / (kTwoPi * root * resistors_.front());
    const double foLow = 1 / (kTwoPi * root * resistors_.back());
    if (Widened(foHigh) < r_.Fo) return Narrowed((r_.Fo - foHigh) / r_.Fo);
    if (Narrowed(foLow) > r_.Fo) return Narrowed((foLow - r_.Fo) / r_.Fo);
    return 0;
  }

  // The bands that a threshold T sets, widened.
  void SetThreshold(double t) {
    threshold_ = t;
    keepBelow_ = t + RankMargin(t);
    const double tk = keepBelow_;
    const double w = kTwoPi * r_.Fo;
    pLo_ = Narrowed(1 / ((w * (1 + tk)) * (w * (1 + tk))));
    pHi_ = tk < 1 ? Widened(1 / ((w * (1 - tk)) * (w * (1 - tk)))) : kInf;
    dLo_ = Narrowed(1 / (r_.Q * (1 + tk)));
    dHi_ = tk < 1 ? Widened(1 / (r_.Q * (1 - tk))) : kInf;
    if (r_.Form == StageForm::Gain) {
      kLo_ = r_.H * (1 - tk) - 1 - kWiden * (1 + r_.H);
      kHi_ = r_.H * (1 + tk) - 1 + kWiden * (1 + r_.H);
    } else if (r_.Form == StageForm::EqualComponents) {
      // Equal parts give 1/Q = 2 - K.
      kLo_ = 2 - dHi_ - kWiden * 3;
      kHi_ = 2 - dLo_ + kWiden * 3;
    } else {
      kLo_ = kHi_ = 0;
    }
  }

  // The gain pairs whose ratio can lie in the K band of the starting threshold, by ratio.
  void BuildGainPairs() {
    pairs_.clear();
    if (!HasGainResistors(r_.Form)) return;
    for (const double r3 : resistors_) {
      const auto [first, last] = resistorIndex_.Within(Narrowed(kLo_ * r3), Widened(kHi_ * r3));
      for (std::size_t j = first; j < last; ++j) {
        const double r4 = resistors_[j];
        pairs_.push_back({r4 / r3, r3, r4});
      }
    }
    const double z = r_.ReferenceZ;
    const auto distance = [z](double r3) { return std::max(r3 / z, z / r3); };
    std::sort(pairs_.begin(), pairs_.end(), [&](const GainPair& a, const GainPair& b) {
      if (a.k != b.k) return a.k < b.k;
      const double da = distance(a.r3);
      const double db = distance(b.r3);
      if (da != db) return da < db;
      return a.r3 < b.r3;
    });
    if (r_.OneGainPairPerRatio) {
      pairs_.erase(std::unique(pairs_.begin(), pairs_.end(),
                               [](const GainPair& a, const GainPair& b) { return a.k == b.k; }),
                   pairs_.end());
    }
  }

  // The capacitors by their places in the list. The bounds below are widened far beyond the
  // rounding of the square roots taken once for each capacitor.
  void VisitCapacitorPair(std::size_t one, std::size_t two) {
    const double c1 = capacitors_[one];
    const double c2 = capacitors_[two];
    const double gamma = capacitorRoots_[two] / capacitorRoots_[one];
    // 1/Q = A rho + B / rho for the largest K (the lowest 1/Q) and the smallest K.
    const auto coefficients = [&](double k) -> std::pair<double, double> {
      if (lowPass_) return {gamma, gamma - k / gamma};
      return {-k * gamma, gamma + 1 / gamma};
    };
    const double kHi = std::max(kHi_, 0.0);
    const double kLo = std::max(kLo_, 0.0);
    const double terms = lowPass_ ? gamma * rhoMax_ + gamma / rhoMin_ + kHi / (gamma * rhoMin_)
                                  : 1 / (gamma * rhoMin_) + gamma / rhoMin_ + kHi * gamma * rhoMax_;
    const double slack = kTermSlack * terms;
    const auto [aHi, bHi] = coefficients(kHi);
    const auto [aLo, bLo] = coefficients(kLo);
    IntervalSet range;
    range.Add(Narrowed(rhoMin_), Widened(rhoMax_));
    const IntervalSet rhos = DampingSet(aHi, bHi, dHi_ + slack, true)
                                 .Intersect(DampingSet(aLo, bLo, dLo_ - slack, false))
                                 .Intersect(range);
    if (rhos.Count() == 0) return;
    // The resistors R1 that some interval of rho admits, then for each the resistors R2 of every
    // interval, each visited once (the intervals ascend and do not overlap, nor do their R2).
    const double cc = c1 * c2;
    std::size_t first = resistors_.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < rhos.Count(); ++i) {
      const auto [f, l] = resistorIndex_.Within(Narrowed(std::sqrt(pLo_ / cc) / rhos[i].hi),
                                                Widened(std::sqrt(pHi_ / cc) / rhos[i].lo));
      if (f < l) {
        first = std::min(first, f);
        last = std::max(last, l);
      }
    }
    const bool downward = LargestProductFirst(capacitorRoots_[one] * capacitorRoots_[two]);
    for (std::size_t step = first; step < last; ++step) {
      const double r1 = resistors_[downward ? first + last - 1 - step : step];
      // R2 of each interval; the ranges ascend and may only touch, so merged they hold each R2
      // once.
      std::array<std::pair<std::size_t, std::size_t>, 4> ranges{};
      std::size_t count = 0;
      for (std::size_t i = 0; i < rhos.Count(); ++i) {
        // The bands may have tightened since the last resistor.
        const double lo = std::max(pLo_ / cc / r1, rhos[i].lo * rhos[i].lo * r1);
        const double hi = std::min(pHi_ / cc / r1, rhos[i].hi * rhos[i].hi * r1);
        const auto [f, l] = resistorIndex_.Within(Narrowed(lo), Widened(hi));
        if (f >= l) continue;
        if (count > 0 && f <= ranges[count - 1].second) {
          ranges[count - 1].second = std::max(ranges[count - 1].second, l);
        } else {
          ranges[count++] = {f, l};
        }
      }
      for (std::size_t k = 0; k < count; ++k) {
        const auto [f, l] = ranges[downward ? count - 1 - k : k];
        for (std::size_t m = f; m < l; ++m) {
          VisitResistors(r1, resistors_[downward ? f + l - 1 - m : m], c1, c2);
        }
      }
    }
  }

  void VisitEqualCapacitor(double c) {
    const auto [first, last] =
        resistorIndex_.Within(Narrowed(std::sqrt(pLo_) / c), Widened(std::sqrt(pHi_) / c));
    const bool downward = LargestProductFirst(c);
    for (std::size_t step = first; step < last; ++step) {
      const double r = resistors_[downward ? first + last - 1 - step : step];
      VisitResistors(r, r, c, c);
    }
  }

  // Whether the resistors are best tried from the largest down: when even the largest give too
  // high an fo with these capacitors. Only the order changes, never which sets are tried.
  // `root` is the square root of the capacitors' product.
  bool LargestProductFirst(double root) const {
    return Narrowed(1 / (kTwoPi * root * resistors_.back())) > r_.Fo;
  }

  // One choice of R1, R2, C1, C2, rated with the analysis's operations in its order; in the gain
  // forms with each gain pair that can meet the Q band.
  void VisitResistors(double r1, double r2, double c1, double c2) {
    const double product = ((c1 * c2) * r1) * r2;
    const double fo = 1.0 / (std::sqrt(product) * kTwoPi);
    const double foError = RelativeError(fo, r_.Fo);
    if (!(std::fabs(foError) <= keepBelow_)) return;
    double t1 = 0;
    double t3 = 0;
    if (lowPass_) {
      t1 = std::sqrt((r2 * c2) / (r1 * c1));
      t3 = std::sqrt((r1 * c1) / (r2 * c2));
    } else {
      t1 = std::sqrt((r1 * c1) / (r2 * c2));
      t3 = std::sqrt((r2 * c2) / (r1 * c1));
    }
    const double t2 = std::sqrt((r1 * c2) / (r2 * c1));
    const double sum = t1 + t2;
    StageParts parts{r1, r2, kNoValue, kNoValue, c1, c2};
    if (!HasGainResistors(r_.Form)) {
      const double gainPart = (1.0 - 1.0) * t3;
      Offer(parts, foError, sum + gainPart, kNoValue);
      return;
    }
    // 1/Q = sum - K t3 within the band.
    const double slack = kTermSlack * (sum + std::max(kHi_, 0.0) * t3);
    const double kLo = std::max(kLo_, Narrowed((sum - dHi_ - slack) / t3));
    const double kHi = std::min(kHi_, Widened((sum - dLo_ + slack) / t3));
    if (!(kLo <= kHi)) return;
    const auto first = std::lower_bound(pairs_.begin(), pairs_.end(), kLo,
                                        [](const GainPair& p, double k) { return p.k < k; });
    for (auto it = first; it != pairs_.end() && it->k <= kHi; ++it) {
      const double h = it->k + 1.0;
      const double gainPart = (1.0 - h) * t3;
      parts.R3 = it->r3;
      parts.R4 = it->r4;
      Offer(parts, foError, sum + gainPart, h);
      if (it->k > kHi_) break;  // the band tightened
    }
  }

  void Offer(const StageParts& parts, double foError, double damping, double h) {
    if (!(damping > 0)) return;  // no valid stage
    const double q = 1.0 / damping;
    const double qError = RelativeError(q, r_.Q);
    const double hError = hCounts_ ? RelativeError(h, r_.H) : 0.0;
    const Rating rating = RateErrors(foError, qError, hError, hCounts_);
    if (!(rating.error <= keepBelow_)) return;
    const Candidate c{parts, rating.error, rating.sum};
    kept_.push_back(c);
    if (kept_.size() > 8 * n_ + 4096) {
      // Sets kept under an earlier, looser bound that can no longer count.
      std::erase_if(kept_, [this](const Candidate& k) { return !(k.error <= keepBelow_); });
    }
    if (rating.error > threshold_) return;
    if (best_.size() < n_) {
      best_.push(c);
    } else if (CandidateWorse{}(c, best_.top())) {
      best_.pop();
      best_.push(c);
    } else {
      return;
    }
    if (best_.size() == n_ && best_.top().error < threshold_) SetThreshold(best_.top().error);
  }

  // Rates every set within a hair of the N-th best with the analysis and ranks on those figures.
  std::vector<PartSet> Finish() const {
    const double limit =
        best_.size() == n_ ? best_.top().error + RankMargin(best_.top().error) : kInf;
    std::vector<PartSet> sets;
    for (const Candidate& c : kept_) {
      if (!(c.error <= limit)) continue;
      PartSet set = RatePartSet(r_, c.parts);
      if (!std::isnan(set.Error)) sets.push_back(set);
    }
    std::sort(sets.begin(), sets.end(), RanksBefore);
    sets.erase(std::unique(sets.begin(), sets.end(),
                           [](const PartSet& a, const PartSet& b) {
                             return !PartsBefore(a.Parts, b.Parts) &&
                                    !PartsBefore(b.Parts, a.Parts);
                           }),
               sets.end());
    if (sets.size() > n_) sets.resize(n_);
    return sets;
  }

  const PartSearchRequest& r_;
  const std::atomic<bool>* const stop_;
  const bool lowPass_;
  const bool hCounts_;
  const std::size_t n_;
  const std::vector<double> resistors_;
  const std::vector<double> capacitors_;
  const SortedValueIndex resistorIndex_{resistors_};
  const SortedValueIndex capacitorIndex_{capacitors_};
  std::vector<double> capacitorRoots_;  // the square root of each capacitor
  double rhoMin_ = 0;
  double rhoMax_ = 0;

  double start_ = 0;
  double threshold_ = 0;  // the error a set must not exceed to enter the best N
  double keepBelow_ = 0;  // the error a set must not exceed to be kept for the final ranking
  double pLo_ = 0;        // the band of R1 R2 C1 C2
  double pHi_ = 0;
  double dLo_ = 0;  // the band of 1/Q
  double dHi_ = 0;
  double kLo_ = 0;  // the band of R4/R3
  double kHi_ = 0;

  std::vector<GainPair> pairs_;
  std::priority_queue<Candidate, std::vector<Candidate>, CandidateWorse> best_;
  std::vector<Candidate> kept_;
  bool stopped_ = false;  // asked to stop: visits no more capacitors
};

bool PositiveNumber(double x) { return x > 0 && std::isfinite(x); }

}  // namespace

PartSearchRequest PartSearchFor(FilterKind kind, StageForm form, const TransferParameters& target,
                                std::int32_t eSeriesR, std::int32_t eSeriesC, double referenceZ) {
  PartSearchRequest r;
  r.Kind = kind;
  r.Form = form;
  r.Fo = target.Fo;
  r.Q = target.Q;
  r.H = target.H;
  r.ESeriesR = eSeriesR;
  r.ESeriesC = eSeriesC;
  r.ReferenceZ = referenceZ;
  return r;
}

PartSet RatePartSet(const PartSearchRequest& request, const StageParts& parts) {
  PartSet set;
  set.Parts = parts;
  if (!HasGainResistors(request.Form)) set.Parts.R3 = set.Parts.R4 = kNoValue;
  // The analysis's verdict as the window and the command line give it, in any process.
  const ScopedFloatingPointChecks checks;
  const AnalysisOutcome outcome = AnalyseStage(request.Kind, request.Form, set.Parts);
  if (!outcome.Valid) return set;
  set.Result = outcome.Result;
  const bool hCounts = request.Form == StageForm::Gain;
  set.FoError = RelativeError(set.Result.Fo, request.Fo);
  set.QError = RelativeError(set.Result.Q, request.Q);
  if (hCounts) set.HError = RelativeError(set.Result.H, request.H);
  const Rating rating = RateErrors(set.FoError, set.QError, set.HError, hCounts);
  set.Error = rating.error;
  set.ErrorSum = rating.sum;
  return set;
}

bool RanksBefore(const PartSet& a, const PartSet& b) {
  // A set without a valid stage ranks last.
  if (std::isnan(a.Error) || std::isnan(b.Error))
    return !std::isnan(a.Error) && std::isnan(b.Error);
  return RatingBefore(a.Error, a.ErrorSum, a.Parts, b.Error, b.ErrorSum, b.Parts);
}

namespace {

struct SearchRanges {
  double rMin;
  double rMax;
};

SearchRanges ResistorRange(const PartSearchRequest& r) {
  return {std::isnan(r.RMin) ? r.ReferenceZ / 10 : r.RMin,
          std::isnan(r.RMax) ? r.ReferenceZ * 10 : r.RMax};
}

bool Within(double x, double lo, double hi) { return lo <= x && x <= hi; }

// Whether target lies within [lo, hi] widened by the reach factor.
bool Reachable(double target, double lo, double hi) {
  return target >= lo / kReachFactor && target <= hi * kReachFactor;
}

// Whether any set of the given series values can come near the request. fo depends on the
// product of the parts alone; a follower's Q on the ratios, 1/Q = g (p + 1/p) for a low-pass
// and (g + 1/g) / p for a high-pass (p = sqrt(R2/R1), g = sqrt(C2/C1)); the gain form's H is
// 1 + R4/R3. A gain form's Q is not bounded: it grows without end towards the edge of
// stability.
bool TargetWithinReach(const PartSearchRequest& r, double rLo, double rHi, double cLo, double cHi) {
  if (!Reachable(r.Fo, 1 / (kTwoPi * rHi * cHi), 1 / (kTwoPi * rLo * cLo))) return false;
  const double p = std::sqrt(rHi / rLo);
  const double g = std::sqrt(cHi / cLo);
  if (r.Form == StageForm::Follower) {
    const double qLo =
        r.Kind == FilterKind::LowPass ? 1 / (g * (p + 1 / p)) : 1 / (p * (g + 1 / g));
    const double qHi = r.Kind == FilterKind::LowPass ? g / 2 : p / 2;
    if (!Reachable(r.Q, qLo, qHi)) return false;
  }
  if (r.Form == StageForm::Gain && !Reachable(r.H, 1 + rLo / rHi, 1 + rHi / rLo)) return false;
  return true;
}

}  // namespace

std::optional<PartSearchProblem> CheckPartSearchRequest(const PartSearchRequest& request) {
  const bool gainOk =
      request.Form != StageForm::Gain || (request.H > 1 && std::isfinite(request.H));
  if (!PositiveNumber(request.Fo) || !PositiveNumber(request.Q) || !gainOk || request.Top < 1) {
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

PartSearchResult SearchPartSets(const PartSearchRequest& request, const std::atomic<bool>* stop) {
  PartSearchResult result;
  result.Problem = CheckPartSearchRequest(request);
  if (result.Problem) return result;
  const SearchRanges ranges = ResistorRange(request);
  Search search(request, SeriesValuesInRange(request.ESeriesR, ranges.rMin, ranges.rMax),
                SeriesValuesInRange(request.ESeriesC, request.CMin, request.CMax), stop);
  result.Sets = search.Run();
  result.Stopped = search.Stopped();
  return result;
}

std::u16string_view PartSearchProblemMessage(PartSearchProblem problem) {
  switch (problem) {
    case PartSearchProblem::InvalidTarget:
      return u"fo, Q は正の値、利得のある形の H は 1 より大きい値で指定してください";
    case PartSearchProblem::InvalidSeries:
      return u"E系列は 3, 6, 12, 24, 48, 96, 192 のいずれかです";
    case PartSearchProblem::InvalidRange:
      return u"部品の範囲に E系列の値がありません";
    case PartSearchProblem::RangeBeyondParts:
      return u"部品の範囲は抵抗 0.1Ω〜1GΩ、コンデンサ 0.1pF〜1F の内側で指定してください";
    case PartSearchProblem::OutOfReach:
      return u"部品の範囲の組み合わせでは要求の fo, Q, H に近づけません";
  }
  return u"";
}
