#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Where a number goes among sorted positive values, as std::lower_bound and std::upper_bound
// give it, in a table look-up and a step or two instead of a binary search. The bit patterns of
// positive doubles order as the numbers do; their top bits cut the span of the values into
// buckets of 1/256 of an octave, and the table holds for each bucket the place of its least
// number. The part search asks this for every capacitor pair it tries.
class SortedValueIndex {
 public:
  // `values`: ascending, positive and finite; the index keeps a reference to them.
  explicit SortedValueIndex(const std::vector<double>& values);

  // The number of values below x (std::lower_bound).
  std::size_t Below(double x) const;
  // The number of values not above x (std::upper_bound).
  std::size_t NotAbove(double x) const;
  // The index range [first, last) of the values within [lo, hi]; empty when lo > hi.
  std::pair<std::size_t, std::size_t> Within(double lo, double hi) const;

 private:
  static constexpr int kShift = 44;  // 11 exponent bits and 8 mantissa bits are left
  static std::uint64_t Bucket(double x);

  const std::vector<double>& values_;
  std::uint64_t firstBucket_ = 0;
  std::vector<std::uint32_t> table_;
};
