#pragma once

#include "interfaces/talvodata/IRangeSteadiness.h"
#include "platform/com/Types.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

// The bodies of a range's loops over a window's samples. Each is inlined into every build that runs it, so that each
// build is compiled for its own target; a source that includes this header is built with -ffp-contract=off, so that
// no build fuses a multiply and an add and every build gives the same figures.
namespace talvodata {

// The parabola through three samples (millimetres) of one axis at positions 0, 1, 2, taken at u and moved on along
// its tangent by k samples.
[[gnu::always_inline]] inline double alongCurve(double pa, double pb, double pc, double u, double k)
{
    const double linear = 2.0 * pb - 1.5 * pa - 0.5 * pc;
    const double quadratic = 0.5 * pc + 0.5 * pa - pb;
    return pa + linear * u + quadratic * u * u + (linear + 2.0 * quadratic * u) * k;
}

template <typename Value>
[[gnu::always_inline]] inline void hundredthsToMillimetres(const Value* values, std::int64_t count, double* millimetres)
{
    for (std::int64_t i = 0; i < count; ++i) {
        millimetres[i] = static_cast<double>(values[i]) / 100.0;
    }
}

/// The breaches `from`..`count` - 1 of one axis along the curve through each one's sample and the two before it
/// (millimetres, `millimetres[-2]` on).
[[gnu::always_inline]] inline void breachesAlongCurves(const double* millimetres, std::int64_t from, std::int64_t count,
                                                       double k, float* breaches)
{
    const double u = 2.0; // Phase 1: the sample itself.
    for (std::int64_t i = from; i < count; ++i) {
        breaches[i] = static_cast<float>(alongCurve(millimetres[i - 2], millimetres[i - 1], millimetres[i], u, k));
    }
}

/// How many of the breaches (millimetres) lie within the circle.
[[gnu::always_inline]] inline std::int64_t countInCircle(const SteadinessCircle& circle, const float* xs,
                                                         const float* ys, std::size_t count)
{
    const float radiusSquared = circle.radius * circle.radius;
    std::int32_t counted = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const float dx = xs[i] - circle.centreX;
        const float dy = ys[i] - circle.centreY;
        counted += dx * dx + dy * dy <= radiusSquared ? 1 : 0;
    }
    return counted;
}

/// What the statistics sum over one axis of a run of samples (hundredths).
struct AxisSums {
    /// The steps between neighbours, each as its size.
    std::int64_t steps = 0;
    std::int64_t sum = 0;
    LONG min = std::numeric_limits<LONG>::max();
    LONG max = std::numeric_limits<LONG>::min();
};

/// The sums of `count` samples of one axis. Whole numbers are summed wide, as an invalid sample (2147483647) inside a
/// whole-trace window must not overflow; between 16-bit samples, though, a step fits 32 bits and so does the sum of
/// 32,768 steps or samples, and those are summed narrow a batch at a time.
template <typename Value> [[gnu::always_inline]] inline AxisSums sumAxis(const Value* values, std::int64_t count)
{
    using Whole = std::conditional_t<sizeof(Value) == 2, std::int32_t, std::int64_t>;
    constexpr std::int64_t kBatch = 32768;
    AxisSums sums;
    for (std::int64_t from = 0; from < count; from += kBatch) {
        const std::int64_t to = std::min(count, from + kBatch);
        Whole steps = 0;
        Whole sum = 0;
        Value min = values[from];
        Value max = values[from];
        for (std::int64_t i = std::max<std::int64_t>(from, 1); i < to; ++i) {
            const Whole step = Whole{values[i]} - values[i - 1];
            steps += step < 0 ? -step : step;
        }
        for (std::int64_t i = from; i < to; ++i) {
            // Selects, not std::min and std::max: through their references the loop would not vectorise.
            const Value value = values[i];
            sum += value;
            min = value < min ? value : min;
            max = value > max ? value : max;
        }
        sums.steps += steps;
        sums.sum += sum;
        sums.min = std::min<LONG>(sums.min, min);
        sums.max = std::max<LONG>(sums.max, max);
    }
    return sums;
}

/// The length of the path through `count` samples (hundredths), in single precision and summed in sample order. The
/// steps' lengths are taken a batch at a time in a loop of their own: a step between 16-bit samples fits 32 bits,
/// and turns into the same float as its 64-bit value does.
template <typename X, typename Y>
[[gnu::always_inline]] inline float sumSteps(const X* xs, const Y* ys, std::int64_t count)
{
    using StepX = std::conditional_t<sizeof(X) == 2, std::int32_t, std::int64_t>;
    using StepY = std::conditional_t<sizeof(Y) == 2, std::int32_t, std::int64_t>;
    constexpr std::int64_t kBatch = 256;
    std::array<float, kBatch> steps;
    float length = 0;
    for (std::int64_t from = 1; from < count; from += kBatch) {
        const std::int64_t batch = std::min(kBatch, count - from);
        const X* x = xs + from;
        const Y* y = ys + from;
        for (std::int64_t i = 0; i < batch; ++i) {
            const auto stepX = static_cast<float>(StepX{x[i]} - x[i - 1]);
            const auto stepY = static_cast<float>(StepY{y[i]} - y[i - 1]);
            steps[static_cast<std::size_t>(i)] = std::sqrt(stepX * stepX + stepY * stepY);
        }
        for (std::int64_t i = 0; i < batch; ++i) {
            length += steps[static_cast<std::size_t>(i)];
        }
    }
    return length;
}

} // namespace talvodata
