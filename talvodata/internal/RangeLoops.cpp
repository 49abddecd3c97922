/*
 * Builds the plain table of range loops from the shared loop bodies, compiled for the base target,
 * and picks once between it and the AVX2 table.
 */
#include "talvodata/internal/RangeLoops.h"

namespace talvodata {

namespace {

void toMillimetres(const std::int16_t* values, std::int64_t count, double* millimetres)
{
    hundredthsToMillimetres(values, count, millimetres);
}

std::int64_t countWithin(const SteadinessCircle& circle, const float* xs, const float* ys, std::size_t count)
{
    return countInCircle(circle, xs, ys, count);
}

constexpr RangeLoops kPlain{toMillimetres, breachesAlongCurves, countWithin, sumAxis<std::int16_t>,
                            sumSteps<std::int16_t, std::int16_t>};

} // namespace

const RangeLoops& plainRangeLoops()
{
    return kPlain;
}

const RangeLoops& rangeLoops()
{
    // A function-local static is initialised once, even if first calls race, so every later call
    // returns the same table without testing the processor again.
    static const RangeLoops& chosen = avx2RangeLoops() ? *avx2RangeLoops() : plainRangeLoops();
    return chosen;
}

} // namespace talvodata
