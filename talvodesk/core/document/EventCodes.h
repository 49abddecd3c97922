#pragma once

#include <cstdint>
#include <string_view>

namespace talvodesk {

/// The biathlon event's short name and code.
inline constexpr std::u16string_view kBiathlonShortName = u"BTLN";
inline constexpr std::int32_t kBiathlonEventCode = 2;

/// The timed series event, whose aimings start when its series starts.
inline constexpr std::int32_t kTimedSeriesEventCode = 5;
/// The events with range commands run from the first range code to the last code; from the first series code on,
/// the rapid-fire and turning-target events.
inline constexpr std::int32_t kFirstRangeEventCode = 4;
inline constexpr std::int32_t kFirstSeriesEventCode = 7;
inline constexpr std::int32_t kLastEventCode = 11;

/// The event code of an event's short name: 2 the biathlon event, 4..11 the events with range commands, else 1.
long EventCodeOf(std::u16string_view shortName);

/// Whether a code is one of the events with range commands.
constexpr bool IsRangeEvent(std::int32_t code)
{
    return code >= kFirstRangeEventCode && code <= kLastEventCode;
}

/// Whether a code is one of the events that keep whole series around a shot.
constexpr bool IsSeriesEvent(std::int32_t code)
{
    return code >= kFirstSeriesEventCode && code <= kLastEventCode;
}

} // namespace talvodesk
