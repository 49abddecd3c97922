/*
 * Helpers for the trace view's replay. They map a scroll-bar code to a sample index, format replay
 * seconds, and work out the heart-beat phase, pulse rate and trigger scale at a replay moment.
 * They also find the first sample whose point lies in a visible area. Times come as DATE values in
 * days, and secondsAfter turns them into seconds relative to the shot.
 */
#include "talvodesk/core/trace/ReplayPosition.h"

#include "talvodesk/core/document/PulseLog.h"
#include "talvodesk/core/document/TalvoData.h"

#include "interfaces/talvodata/IAimingTrace.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Printf.h"

#include <algorithm>
#include <cstdint>

namespace talvodesk {

using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

constexpr double kSecondsPerDay = 86400.0;

double secondsAfter(DATE time, DATE shotTime)
{
    // DATE counts days, so the difference times 86400 is seconds.
    return (time - shotTime) * kSecondsPerDay;
}

} // namespace

LONG ReplayScrollIndex(ScrollCode code, LONG current, LONG sampleRate, int thumb, LONG first, LONG last)
{
    // A line step is at least 5 samples, or a thirtieth of a second at higher rates. A page is a
    // fifth of a second: at 300 samples per second, line is 10 and page is 60.
    const LONG line = std::max<LONG>(5, sampleRate / 30);
    const LONG page = sampleRate / 5;
    LONG index = current;
    switch (code) {
    case ScrollCode::LineLeft:
        index = current - line;
        break;
    case ScrollCode::LineRight:
        index = current + line;
        break;
    case ScrollCode::PageLeft:
        index = current - page;
        break;
    case ScrollCode::PageRight:
        index = current + page;
        break;
    case ScrollCode::ThumbTrack:
        // The position travels as the signed high word of the message.
        index = static_cast<std::int16_t>(thumb);
        break;
    case ScrollCode::Left:
        index = first;
        break;
    case ScrollCode::Right:
        index = last;
        break;
    case ScrollCode::Other:
        break;
    }
    // The max keeps the clamp valid when last is below first, which returns first.
    return std::clamp(index, first, std::max(first, last));
}

std::u16string ReplaySecondsText(float seconds)
{
    // The format left-justifies to five characters, so 3.5 becomes "3.50 ".
    return platform::com::utf8ToUtf16(platform::text::formatC("%-5.2f", static_cast<double>(seconds)));
}

std::vector<HeartBeatTimes> ReadHeartBeats(IAimingAttr* attributes)
{
    std::vector<HeartBeatTimes> beats;
    const long count = GetPulseSampleCount(attributes);
    for (long i = 0; i < count; ++i) {
        HeartBeatTimes beat;
        // Beats whose times cannot be read are dropped, so indices here need not match the log's.
        if (GetPulseMinMax(attributes, i, beat.first, beat.second)) {
            beats.push_back(beat);
        }
    }
    return beats;
}

int BeatPhaseAt(std::span<const HeartBeatTimes> beats, DATE shotTime, double seconds)
{
    std::optional<double> previousBeat;
    for (const HeartBeatTimes& beat : beats) {
        const double beatTime = secondsAfter(beat.second, shotTime);
        std::optional<double> start;
        // A zero start means none was recorded. The beat then starts a third of the way back to
        // the previous beat: previous at 1.0 s and beat at 1.9 s give a start of 1.6 s. A first
        // beat without a start never matches.
        if (beat.first != 0) {
            start = secondsAfter(beat.first, shotTime);
        } else if (previousBeat) {
            start = beatTime - (beatTime - *previousBeat) / 3.0;
        }
        if (start && seconds >= *start && seconds < beatTime) {
            return 0;
        }
        previousBeat = beatTime;
    }
    // This is reached for an empty list and for any moment outside every beat's span from start to
    // beat time.
    return 1;
}

std::optional<long> PulseRateAt(const CTalvoData& data, DATE shotTime, double seconds)
{
    const long count = data.GetPulseCount();
    const DATE moment = shotTime + seconds / kSecondsPerDay;
    std::optional<long> rate;
    for (long i = 0; i < count; ++i) {
        DATE time = 0;
        long pulse = 0;
        if (!data.GetPulseSample(i, time, pulse)) {
            continue;
        }
        // The rate is taken before the time check, so the result is the first sample later than
        // the moment. If every sample is earlier, it is the last one. It is empty only when no
        // sample can be read.
        rate = pulse;
        if (time > moment) {
            break;
        }
    }
    return rate;
}

std::optional<LONG> TriggerDataIndex(IShot* shot)
{
    ComPtr<IAimingTrace> trace;
    LONG index = -1;
    if (!shot || FAILED(shot->get_Trace(trace.put())) || !trace ||
        FAILED(trace->GetUserData(Bstr("_trigger").get(), &index)) || index < 1) {
        return std::nullopt;
    }
    return index;
}

LONG LargestTriggerValue(IRange* range, LONG dataIndex)
{
    LONG first = 0;
    LONG last = -1;
    if (range) {
        (void)range->get_First(&first); // A range that cannot say has no samples: the loop below is skipped.
        (void)range->get_Last(&last);   // Unreadable: -1, no samples.
    }
    LONG largest = -1;
    for (LONG i = first; i <= last; ++i) {
        LONG value = 0;
        if (SUCCEEDED(range->get_UserData(dataIndex, i, &value))) {
            largest = std::max(largest, value);
        }
    }
    // Only when no sample yields a value of at least 0 does this give 1. A largest value of 0 is
    // returned as 0.
    return largest < 0 ? 1 : largest;
}

std::optional<LONG> FirstVisibleIndex(IRange* range, const VisibleArea& area)
{
    LONG first = 0;
    LONG last = -1;
    // Unlike LargestTriggerValue, an unreadable bound here means no answer at all.
    if (!range || FAILED(range->get_First(&first)) || FAILED(range->get_Last(&last))) {
        return std::nullopt;
    }
    for (LONG i = first; i <= last; ++i) {
        VARIANT_BOOL valid = VARIANT_FALSE;
        float x = 0;
        float y = 0;
        // Samples without a valid coordinate, or whose x or y cannot be read, are skipped.
        if (FAILED(range->get_ValidCoordinate(i, &valid)) || valid == VARIANT_FALSE || FAILED(range->get_x(i, &x)) ||
            FAILED(range->get_y(i, &y))) {
            continue;
        }
        // All four edges of the area count as inside.
        if (x >= area.left && x <= area.left + area.width && y >= area.top && y <= area.top + area.height) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace talvodesk
