#include "engine/numeric/sorted_value_index.h"

#include <algorithm>
#include <bit>

std::uint64_t SortedValueIndex::Bucket(double x) {
  return std::bit_cast<std::uint64_t>(x) >> kShift;
}

SortedValueIndex::SortedValueIndex(const std::vector<double>& values) : values_(values) {
  if (values_.empty()) return;
  firstBucket_ = Bucket(values_.front());
  const std::uint64_t lastBucket = Bucket(values_.back());
  table_.reserve(static_cast<std::size_t>(lastBucket - firstBucket_ + 1));
  for (std::uint64_t b = firstBucket_; b <= lastBucket; ++b) {
    // The least number of the bucket.
    const double least = std::bit_cast<double>(b << kShift);
    const auto place = std::lower_bound(values_.begin(), values_.end(), least) - values_.begin();
    table_.push_back(static_cast<std::uint32_t>(place));
  }
}

std::size_t SortedValueIndex::Below(double x) const {
  // Below the first value, and NaN, as std::lower_bound: nothing lies below.
  if (values_.empty() || !(x > values_.front())) return 0;
  if (x > values_.back()) return values_.size();
  // x lies in a bucket of the table; its least number is not above x, so neither is the place
  // the table gives.
  std::size_t i = table_[static_cast<std::size_t>(Bucket(x) - firstBucket_)];
  while (values_[i] < x) ++i;
  return i;
}

std::size_t SortedValueIndex::NotAbove(double x) const {
  if (values_.empty()) return 0;
  if (x < values_.front()) return 0;
  // At or above the last value, and NaN, as std::upper_bound: every value counts.
  if (!(x < values_.back())) return values_.size();
  std::size_t i = table_[static_cast<std::size_t>(Bucket(x) - firstBucket_)];
  while (!(x < values_[i])) ++i;
  return i;
}

std::pair<std::size_t, std::size_t> SortedValueIndex::Within(double lo, double hi) const {
  const std::size_t first = Below(lo);
  return {first, std::max(first, NotAbove(hi))};
}
