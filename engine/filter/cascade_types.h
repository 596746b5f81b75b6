#pragma once

// Value types shared by the cascade designer: which standard response a filter follows, where its
// cutoff frequency sits, and why a request has no result.

// The low-pass prototype a cascade follows.
enum class CascadeResponse { Butterworth, Bessel, Chebyshev, LinkwitzRiley };

// Where a Chebyshev filter's fc lies: where the gain leaves the ripple band (the default), or
// 3.01 dB below the pass band's maximum.
enum class ChebyshevCutoff { RippleEdge, ThreeDb };

// The gain at fc, below the pass band's maximum: 3.01 dB (Butterworth, Bessel, Chebyshev with
// the 3 dB convention), the ripple (Chebyshev with the ripple-edge convention) or 6.02 dB
// (Linkwitz–Riley).
enum class CutoffConvention { ThreeDb, RippleEdge, SixDb };

inline constexpr int kMinCascadeOrder = 1;
inline constexpr int kMaxCascadeOrder = 10;
inline constexpr double kMinRippleDb = 0.01;
inline constexpr double kMaxRippleDb = 3.0;
inline constexpr double kDefaultRippleDb = 0.5;

// Why a cascade request has no result.
enum class CascadeProblem {
  CutoffInvalid,         // fc not a positive finite number
  OrderOutOfRange,       // order outside 1 to 10 (2 to 10 for Chebyshev)
  OddLinkwitzRiley,      // Linkwitz–Riley needs an even order
  RippleOutOfRange,      // Chebyshev ripple outside 0.01 to 3 dB
  StopFrequencyInvalid,  // fs not a positive finite number
  AttenuationInvalid,    // As not a positive finite number
  StopInPassBand,        // fs on the pass-band side of fc (or at fc)
  NoOrderMeets,          // no order up to 10 gives the attenuation at fs
  GainInvalid,           // overall gain below 1 or not finite
  ReferenceInvalid,      // reference impedance not a positive finite number
  SeriesInvalid,         // an E-series number that names no series (nor 0, no rounding)
  StageNotRealisable,    // a stage's design gives no valid result
  CutoffOutOfRange,      // fc outside 1e-100 to 1e100 Hz
  GainOutOfRange,        // overall gain above 1e100
  ReferenceOutOfRange,   // reference impedance outside 1e-100 to 1e100 Ω
  TopologyInvalid,       // a topology the list of circuits does not name
  EqualNeedsSallenKey,   // the equal-component form with another topology
};

// Beyond these the design's parts and its deck's analyses (fc/100 to 100·fc, a transient of
// some thousands of periods in steps of a millionth of one, capacitors of 1/(2π·fc·Z)) would
// leave the range of double: the request is refused.
inline constexpr double kMinCascadeMagnitude = 1e-100;
inline constexpr double kMaxCascadeMagnitude = 1e100;
