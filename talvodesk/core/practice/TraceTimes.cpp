/*
 * Chooses the seconds of trace kept before and after a shot. Both are five for the biathlon event
 * code and both are fifteen for any series event; otherwise they are the two option values.
 */
#include "talvodesk/core/practice/TraceTimes.h"

#include "talvodesk/core/document/EventCodes.h"
#include "talvodesk/core/options/Options.h"

namespace talvodesk {

namespace {

constexpr std::uint32_t kBiathlonTraceSeconds = 5;
constexpr std::uint32_t kSeriesTraceSeconds = 15;

} // namespace

TraceTimes DeviceTraceTimes(const COptions& options, std::int32_t eventCode)
{
    if (eventCode == kBiathlonEventCode) {
        return {kBiathlonTraceSeconds, kBiathlonTraceSeconds};
    }
    if (IsSeriesEvent(eventCode)) {
        return {kSeriesTraceSeconds, kSeriesTraceSeconds};
    }
    return {options.saveSecBeforeShot, options.saveSecAfterShot};
}

} // namespace talvodesk
