#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// What every fuzz target shares: numbers drawn from the input, and the invariant checks.

// The input, read front to back; past its end every read gives zeros.
class FuzzBytes {
 public:
  FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

  std::uint64_t Word() {
    std::uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w = (w << 8) | Byte();
    return w;
  }

  // Any double at all: NaN, infinities, subnormals, negative values.
  double AnyDouble() {
    const std::uint64_t w = Word();
    double x;
    std::memcpy(&x, &w, sizeof x);
    return x;
  }

  // typical·10^d with d in [−decades, decades].
  double Near(double typical, double decades) {
    const double u = static_cast<double>((static_cast<unsigned>(Byte()) << 8) | Byte()) / 65535.0;
    return typical * std::pow(10.0, decades * (2 * u - 1));
  }

  // A value: mostly within `decades` of a real one, sometimes within 150 decades, sometimes
  // anything.
  double Value(double typical, double decades) {
    const std::uint8_t how = Byte();
    if (how % 4 == 0) return AnyDouble();
    if (how % 4 == 1) return Near(typical, 150);
    return Near(typical, decades);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The spans a user may choose: the step's end (--until) and point count, the sweep's ends
// (--from, --to) and point count.
struct UserSpans {
  double UntilS;
  int StepPoints;
  double FromHz;
  double ToHz;
  int SweepPoints;
};

inline UserSpans DrawSpans(FuzzBytes& in, double typicalS, double typicalHz) {
  UserSpans s{};
  s.UntilS = in.Value(typicalS, 4);
  s.StepPoints = 1 + in.Byte() % 16;
  s.FromHz = in.Value(typicalHz / 100, 4);
  s.ToHz = in.Value(typicalHz * 100, 4);
  s.SweepPoints = 1 + in.Byte() % 16;
  return s;
}

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

inline bool SameDouble(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
