/*
 * Maps an event's short name to its numeric event code by a linear scan of a fixed table. Names
 * not in the table get 1.
 */
#include "talvodesk/core/document/EventCodes.h"

#include <array>
#include <utility>

namespace talvodesk {

long EventCodeOf(std::u16string_view shortName)
{
    // Each code from 9 to 11 is shared by a "-22-" and a "-32-" name, so both variants count as
    // the same event.
    static constexpr std::array<std::pair<std::u16string_view, long>, 12> kCodes{{
        {kBiathlonShortName, kBiathlonEventCode},
        {u"SP1", 4},
        {u"SP2", kTimedSeriesEventCode},
        {u"SPF", 6},
        {u"N4TL3", 7},
        {u"N4TL15", 8},
        {u"MRF-22-10", 9},
        {u"MRF-32-10", 9},
        {u"MRF-22-8", 10},
        {u"MRF-32-8", 10},
        {u"MRF-22-6", 11},
        {u"MRF-32-6", 11},
    }};
    for (const auto& [name, code] : kCodes) {
        if (name == shortName) {
            return code;
        }
    }
    // Unknown names, and the empty name, fall back to the general code 1.
    return 1;
}

} // namespace talvodesk
