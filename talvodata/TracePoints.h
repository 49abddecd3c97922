#pragma once

#include "interfaces/talvodata/ITracePoints.h"
#include "interfaces/talvodata/Sampling.h"

#include <cstdint>
#include <type_traits>

namespace talvodata {

/// The stored hundredths of a run of samples with each axis in its storage type, for loops the compiler can unroll
/// and vectorise per width.
template <typename X, typename Y> struct StoredPoints {
    std::int64_t first = 0;
    std::int64_t count = 0;
    const X* xs = nullptr;
    const Y* ys = nullptr;

    bool holds(std::int64_t index) const { return index >= first && index - first < count; }
    LONG xAt(std::int64_t index) const { return xs[index - first]; }
    LONG yAt(std::int64_t index) const { return ys[index - first]; }
    /// An invalid sample is stored as its x; 16-bit storage never holds one.
    static constexpr bool kEveryHeldValid = std::is_same_v<X, std::int16_t>;
    bool validAt(std::int64_t index) const
    {
        if constexpr (kEveryHeldValid) {
            return true;
        } else {
            return xs[index - first] != kInvalidSample;
        }
    }
};

/// Hands a read to `visit` as a StoredPoints of the storage types it came in.
template <typename Visit> class StoredPointsReader final : public PointsReader {
public:
    explicit StoredPointsReader(Visit& visit) : m_visit(visit) {}
    HRESULT read(const PointsView& points) override
    {
        return points.x.narrow ? withY(points, points.x.narrow) : withY(points, points.x.wide);
    }

private:
    template <typename X> HRESULT withY(const PointsView& points, const X* xs)
    {
        const auto count = static_cast<std::int64_t>(points.count);
        if (points.y.narrow) {
            return m_visit(StoredPoints<X, std::int16_t>{points.first, count, xs, points.y.narrow});
        }
        return m_visit(StoredPoints<X, std::int32_t>{points.first, count, xs, points.y.wide});
    }

    Visit& m_visit;
};

/// Reads from..to of `trace` in place and calls `visit` with them as a StoredPoints of their storage types; the
/// result of `visit`.
template <typename Visit>
HRESULT readStoredPoints(ITracePoints& trace, std::int64_t from, std::int64_t to, Visit&& visit)
{
    StoredPointsReader<std::remove_reference_t<Visit>> reader(visit);
    return trace.readPoints(from, to, reader);
}

} // namespace talvodata
