#include "engine/numeric/number_text.h"

#include <array>
#include <charconv>

std::string ShortestNumberText(double value) {
  // std::to_chars without a precision gives the shortest text that round-trips.
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}
