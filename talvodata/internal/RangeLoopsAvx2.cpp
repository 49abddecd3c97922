#include "talvodata/internal/RangeLoops.h"

namespace talvodata {

namespace {

// Neither this build nor the plain one has FMA to fuse a multiply and an add with.
[[gnu::target("avx2")]] void toMillimetres(const std::int16_t* values, std::int64_t count, double* millimetres)
{
    hundredthsToMillimetres(values, count, millimetres);
}

[[gnu::target("avx2")]] void alongCurves(const double* millimetres, std::int64_t from, std::int64_t count, double k,
                                         float* breaches)
{
    breachesAlongCurves(millimetres, from, count, k, breaches);
}

[[gnu::target("avx2")]] std::int64_t countWithin(const SteadinessCircle& circle, const float* xs, const float* ys,
                                                 std::size_t count)
{
    return countInCircle(circle, xs, ys, count);
}

[[gnu::target("avx2")]] AxisSums axisSums(const std::int16_t* values, std::int64_t count)
{
    return sumAxis(values, count);
}

[[gnu::target("avx2")]] float pathLength(const std::int16_t* xs, const std::int16_t* ys, std::int64_t count)
{
    return sumSteps(xs, ys, count);
}

constexpr RangeLoops kAvx2{toMillimetres, alongCurves, countWithin, axisSums, pathLength};

} // namespace

const RangeLoops* avx2RangeLoops()
{
    // What the C runtime found when it was loaded, read and not asked of the processor again: cpuid traps to the
    // hypervisor on virtual machines.
    return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr;
}

} // namespace talvodata
