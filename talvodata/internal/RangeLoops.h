#pragma once

#include "talvodata/internal/RangeLoopBodies.h"

namespace talvodata {

/// One build of the loops over 16-bit samples and over breaches that a range's statistics and steadiness spend most
/// of their time in, each a few hundred samples at a time. Every build gives the same figures bit for bit.
/// Immutable.
struct RangeLoops {
    void (*toMillimetres)(const std::int16_t* values, std::int64_t count, double* millimetres);
    void (*alongCurves)(const double* millimetres, std::int64_t from, std::int64_t count, double k, float* breaches);
    std::int64_t (*countWithin)(const SteadinessCircle& circle, const float* xs, const float* ys, std::size_t count);
    AxisSums (*axisSums)(const std::int16_t* values, std::int64_t count);
    float (*pathLength)(const std::int16_t* xs, const std::int16_t* ys, std::int64_t count);
};

/// The build for any processor of the target.
const RangeLoops& plainRangeLoops();
/// The build for processors with AVX2; null where the target is not x86-64 or this processor lacks AVX2.
const RangeLoops* avx2RangeLoops();
/// The fastest build this processor runs, chosen at the first call.
const RangeLoops& rangeLoops();

} // namespace talvodata
