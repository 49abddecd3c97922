#pragma once

#include "interfaces/talvodata/Guids.h"

#include "platform/com/Unknown.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace talvodata {

/// The stored hundredths of a run of consecutive samples of a trace, copied at once: statistics over thousands of
/// samples then take the trace's lock once instead of once per sample.
struct TracePoints {
    /// The trace index of the first sample copied.
    std::int64_t first = 0;
    std::vector<LONG> x;
    std::vector<LONG> y;

    /// Whether the copy holds the sample at a trace index.
    bool holds(std::int64_t index) const
    {
        return index >= first && index - first < static_cast<std::int64_t>(x.size());
    }
    LONG xAt(std::int64_t index) const { return x[static_cast<std::size_t>(index - first)]; }
    LONG yAt(std::int64_t index) const { return y[static_cast<std::size_t>(index - first)]; }
};

/// One channel of a run of stored samples, in the width it is stored in: exactly one of the two is set.
struct ChannelView {
    const std::int16_t* narrow = nullptr;
    const std::int32_t* wide = nullptr;
};

/// A run of consecutive samples looked at where the trace stores them; valid only inside the read that hands it out.
struct PointsView {
    /// The trace index of the first sample.
    std::int64_t first = 0;
    std::size_t count = 0;
    ChannelView x;
    ChannelView y;
};

/// Called with the samples of a read while the trace holds its lock: it must not call back into the trace.
class PointsReader {
public:
    virtual HRESULT read(const PointsView& points) = 0;

protected:
    ~PointsReader() = default;
};

} // namespace talvodata

/// The document model's own access to the samples of its traces, beside IAimingTrace.
struct ITracePoints : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid = talvodata::IID_ITracePoints;

    /// The samples of trace indexes from..to that the trace holds, under one lock; none when it holds none of them.
    /// E_OUTOFMEMORY when the copy cannot be made.
    virtual HRESULT copyPoints(std::int64_t from, std::int64_t to, talvodata::TracePoints& points) = 0;
    /// Hands the samples of trace indexes from..to that the trace holds (possibly none) to `reader` in place, under
    /// one lock; the reader's result.
    virtual HRESULT readPoints(std::int64_t from, std::int64_t to, talvodata::PointsReader& reader) = 0;

protected:
    ~ITracePoints() = default;
};
