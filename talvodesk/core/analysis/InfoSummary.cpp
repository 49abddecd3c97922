/*
 * Turns the document's shot collections into the practice page's summary figures for the practice
 * (side 0) and its model (side 1). ComputeSummary clears the asked sides, fetches the event and
 * builds SummaryRules, whose scorer calls the event's GetBreachScore. For each asked side it calls
 * readSide, which copies every shot into a plain SummaryShot and caches each face's steadiness
 * radius in SteadinessRadius. It then calls ComputeSideSummary, which sums the hits once in
 * HitSums; averageHits, measureIntervals and measureTimes then derive the means, spreads and
 * timings.
 */
#include "talvodesk/core/analysis/InfoSummary.h"

#include "talvodesk/core/analysis/ShotStatistics.h"
#include "talvodesk/core/document/EventCodes.h"
#include "talvodesk/core/document/TalvoData.h"

#include "interfaces/talvodata/IAimingAttr.h"
#include "interfaces/talvodata/IEventParams.h"
#include "interfaces/talvodata/IRange.h"
#include "interfaces/talvodata/IShot.h"
#include "interfaces/talvodata/ITargetParams.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace talvodesk {

using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

/// The steadiness radius of each face: half of ring 10 widened by the calibre; a face without ring 10 takes the
/// event's "_steadiness_diam".
class SteadinessRadius {
public:
    // Holds the event by reference, so the event must outlive this object; readSide keeps both on
    // its own stack.
    SteadinessRadius(IEventParams& event, float caliber) : m_event(event), m_caliber(caliber) {}

    // Each face is read once per side and then served from the map: ring 10 of 10.4 with calibre
    // 4.5 gives (10.4 + 4.5) / 2 = 7.45.
    float operator()(long subTarget)
    {
        const auto found = m_radius.find(subTarget);
        if (found != m_radius.end()) {
            return found->second;
        }
        float diameter = 0;
        ComPtr<ITargetParams> face;
        if (SUCCEEDED(m_event.get_Target(subTarget, face.put())) && face) {
            (void)face->get_Ring(10, &diameter); // An unreadable ring counts as missing.
        }
        // A missing face, an unreadable ring or a ring of 0 all fall back to the event's value; if
        // that cannot become a float too, the radius is half the calibre.
        if (diameter == 0) {
            platform::com::Variant value;
            if (SUCCEEDED(m_event.get_Value(Bstr("_steadiness_diam").get(), value.put())) &&
                SUCCEEDED(value.changeType(VT_R4))) {
                diameter = value.get().fltVal;
            }
        }
        const float radius = (diameter + m_caliber) * 0.5F;
        // The fallback radius is cached as well, so the event is asked at most once per face.
        m_radius.emplace(subTarget, radius);
        return radius;
    }

private:
    IEventParams& m_event;
    float m_caliber;
    std::map<long, float> m_radius;
};

// The shots in collection order, with what the side adds beyond them.
struct SideReading {
    std::vector<SummaryShot> shots;
    SummarySideInput input;
};

/// Reads a side's shots; nothing when its collections cannot be had. Unreadable fields of a shot count as 0.
std::optional<SideReading> readSide(CTalvoData& data, bool model, IEventParams& event, bool biathlon)
{
    ComPtr<IShotCollection> shots;
    ComPtr<IAimingCollection> aimings;
    const bool haveShots = model ? data.GetModelShots(shots) : data.GetMatchShots(shots);
    const bool haveAimings = model ? data.GetModelAimings(aimings) : data.GetMatchAimings(aimings);
    // Both collections are required: without either, the caller skips the side, which keeps the
    // zeroes ComputeSummary gave it.
    if (!haveShots || !haveAimings || !shots || !aimings) {
        return std::nullopt;
    }
    LONG count = 0;
    (void)shots->get_Count(&count); // An unreadable count reads as no shots.
    SideReading side;
    side.input.timesValid = model ? data.HasOrderedModelShotTimes() : data.HasOrderedShotTimes();
    if (biathlon) {
        // The biathlon rhythm comes from the aimings, not the shots, and follows the document's
        // choice on hidden ones.
        side.input.seriesIntervalStability = ComputeSeriesShotIntervals(*aimings, data.IncludeHidden());
    }
    float caliber = 0;
    (void)event.get_Caliber(&caliber); // Unread: a calibre of 0.
    SteadinessRadius radius(event, caliber);
    const float controlInterval = data.ControlInterval();
    const LONG fCoefficient = data.FCoefficient();
    // A negative count reserves nothing.
    side.shots.reserve(static_cast<std::size_t>(std::max<LONG>(count, 0)));
    // The collection is 1-based; an item that cannot be read is dropped, so fewer shots than the
    // count may come back.
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IShot> shot;
        if (FAILED(shots->get_Item(i, shot.put())) || !shot) {
            continue;
        }
        SummaryShot read;
        VARIANT_BOOL missed = VARIANT_FALSE;
        (void)shot->get_Missed(&missed); // Unread: a hit.
        read.missed = missed == VARIANT_TRUE;
        (void)shot->get_ShotTime(&read.time); // Unread: a time of 0.
        ComPtr<IAimingAttr> attributes;
        if (SUCCEEDED(shot->get_Attr(attributes.put())) && attributes) {
            LONG subTarget = 1;
            (void)attributes->get_SubTarget(&subTarget); // Unread: the first face.
            read.subTarget = subTarget;
            // Only item 1 sets the start date; if it cannot be read or has no attributes, the
            // start date stays 0.
            if (i == 1) {
                (void)attributes->get_EnterTime(&side.input.startDate); // Unread: no start date.
            }
        }
        if (!read.missed) {
            // An unreadable value of the shot or its range stays 0 in the summary.
            (void)shot->get_Result(&read.result);
            (void)shot->Breach(&read.breachX, &read.breachY); // Unread: 0.
            ComPtr<IRange> range;
            // The trace range runs from one control interval before the shot up to the shot
            // itself.
            if (SUCCEEDED(shot->Range(-controlInterval, 0, range.put())) && range) {
                (void)range->get_AveragePointX(&read.averageX); // Unread: 0.
                (void)range->get_AveragePointY(&read.averageY); // Unread: 0.
                (void)range->get_Length(&read.length);          // Unread: 0.
                (void)range->get_LengthX(&read.lengthX);        // Unread: 0.
                (void)range->get_LengthY(&read.lengthY);        // Unread: 0.
                float percent = 0;
                // Steadiness is truncated to a whole percent, e.g. 87.9 becomes 87.
                if (!biathlon && SUCCEEDED(range->Steadiness(radius(read.subTarget), fCoefficient, 0, 0, &percent))) {
                    read.steadiness = static_cast<int>(percent);
                }
            }
        }
        side.shots.push_back(read);
    }
    return side;
}

} // namespace

namespace {

/// Sums over a side's hits, in collection order, and the hits' points.
struct HitSums {
    double centreX = 0;
    double centreY = 0;
    double averageX = 0;
    double averageY = 0;
    double length = 0;
    double lengthX = 0;
    double lengthY = 0;
    // Mean width-to-height ratio of the traces, over the hits whose height is not 0.
    double ratioSum = 0;
    int ratioCount = 0;
    std::int64_t steadinessSum = 0;
    /// The hits' breaches and aiming points, for the spreads.
    std::vector<PlanePoint> breaches;
    std::vector<PlanePoint> aims;

    void add(const SummaryShot& shot, bool biathlon)
    {
        centreX += shot.breachX;
        centreY += shot.breachY;
        averageX += shot.averageX;
        averageY += shot.averageY;
        length += shot.length;
        lengthX += shot.lengthX;
        lengthY += shot.lengthY;
        if (shot.lengthY != 0) {
            ++ratioCount;
            // Width 3 over height 2 adds 1.5; a negative height divides by 1, so width 3 over
            // height -2 adds 3.
            ratioSum += shot.lengthX / (shot.lengthY > 0 ? shot.lengthY : 1.0F);
        }
        if (!biathlon) {
            steadinessSum += shot.steadiness;
        }
        breaches.push_back({shot.breachX, shot.breachY});
        aims.push_back({shot.averageX, shot.averageY});
    }
};

// Intervals are taken between neighbours in collection order, in days: times 0.1, 0.3, 0.4 give a
// shortest of 0.1 and a longest of 0.2. With one shot both stay 0.
void measureIntervals(std::span<const SummaryShot> shots, SideSummary& s)
{
    for (std::size_t k = 1; k < shots.size(); ++k) {
        const double interval = shots[k].time - shots[k - 1].time;
        if (k == 1 || interval < s.shortestInterval) {
            s.shortestInterval = interval;
        }
        s.longestInterval = std::max(s.longestInterval, interval);
    }
}

/// The means over the hits and the spreads, once all hits are summed.
void averageHits(const HitSums& sums, SideSummary& s)
{
    const std::vector<PlanePoint>& breaches = sums.breaches;
    // Float subtraction keeps order, so the widest pair difference is that of the extremes.
    float widestX = 0;
    float widestY = 0;
    // Spreads need two breaches; with fewer they stay 0.
    if (breaches.size() > 1) {
        const auto [leftmost, rightmost] = std::minmax_element(
            breaches.begin(), breaches.end(), [](const PlanePoint& a, const PlanePoint& b) { return a.x < b.x; });
        const auto [lowest, highest] = std::minmax_element(
            breaches.begin(), breaches.end(), [](const PlanePoint& a, const PlanePoint& b) { return a.y < b.y; });
        // Breaches from x = -2 to x = 3 give a width of 5.
        widestX = std::fabs(leftmost->x - rightmost->x);
        widestY = std::fabs(lowest->y - highest->y);
    }
    // All means divide by hits only; no hit leaves them 0 and skips the division.
    if (s.hitCount > 0) {
        const double hits = s.hitCount;
        s.centreX = static_cast<float>(sums.centreX / hits);
        s.centreY = static_cast<float>(sums.centreY / hits);
        const double meanX = sums.averageX / hits;
        const double meanY = sums.averageY / hits;
        // One hit has an aiming point too: its distance is its accuracy, never a perfect 0.
        s.accuracy = static_cast<float>(std::sqrt(meanX * meanX + meanY * meanY));
        // Integer division truncates toward zero.
        s.steadiness = static_cast<std::int32_t>(sums.steadinessSum / s.hitCount);
        s.traceLength = static_cast<float>(sums.length / hits);
        s.traceLengthX = static_cast<float>(sums.lengthX / hits);
        s.traceLengthY = static_cast<float>(sums.lengthY / hits);
        // A flat group (height 0) divides its width by 1 instead.
        if (s.hitCount > 1) {
            s.groupEllipse = widestX / (widestY > 0 ? widestY : 1.0F);
        }
        // Two or more hits with a trace height are needed; one ratio alone leaves it 0.
        if (sums.ratioCount > 1) {
            s.traceEllipse = static_cast<float>(sums.ratioSum / sums.ratioCount);
        }
    }
    s.groupSize = std::sqrt(LargestSquaredDistance(breaches));
    s.aimingStability = std::sqrt(LargestSquaredDistance(sums.aims));
}

// Needs at least one shot, as back() and the division by shotCount show; ComputeSideSummary
// returns early on none.
void measureTimes(std::span<const SummaryShot> shots, const SummarySideInput& side, bool biathlon, SideSummary& s)
{
    // A start of 0.50 and a last shot at 0.52 with four shots give 0.02 days in all and 0.005 per
    // shot.
    s.totalTime = shots.back().time - side.startDate;
    s.averageTime = s.totalTime / s.shotCount;
    if (biathlon) {
        s.intervalStability = side.seriesIntervalStability;
        return;
    }
    std::vector<ShotTime> times;
    times.reserve(shots.size());
    for (const SummaryShot& shot : shots) {
        times.push_back({shot.time, shot.missed});
    }
    s.intervalStability = ComputeCollectionValueStatistics(times);
}

} // namespace

SideSummary ComputeSideSummary(std::span<const SummaryShot> shots, const SummarySideInput& side,
                               const SummaryRules& rules)
{
    SideSummary s;
    s.shotCount = static_cast<std::int32_t>(shots.size());
    // An empty side keeps timesValid false, so no timing is shown for it.
    if (shots.empty()) {
        return s;
    }
    s.timesValid = side.timesValid;
    s.startDate = side.startDate;
    measureIntervals(shots, s);
    HitSums sums;
    // A hostile event scores in billions: the whole points are summed wide and saturate at the end.
    constexpr float kHuge = 1e12F;
    std::int64_t wholePoints = 0;
    for (const SummaryShot& shot : shots) {
        if (rules.biathlon) {
            // Sub-target 1 counts as standing and any other as prone; missed shots are counted
            // too.
            ++(shot.subTarget == 1 ? s.standingCount : s.proneCount);
        }
        if (shot.missed) {
            continue;
        }
        ++s.hitCount;
        // Results 10.4 and 9.8 give 20.2 here but 10 + 9 = 19 as whole points, each truncated
        // before summing; a non-finite result adds nothing to the whole points.
        s.fractionalResult += shot.result;
        wholePoints +=
            std::isfinite(shot.result) ? static_cast<std::int64_t>(std::clamp(shot.result, -kHuge, kHuge)) : 0;
        sums.add(shot, rules.biathlon);
    }
    // The wide sum saturates to the int32 range instead of wrapping.
    s.integerResult = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        wholePoints, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    averageHits(sums, s);
    // The default rounding mode rounds a half to the even thousandth.
    s.averageResult =
        static_cast<float>(std::nearbyint(static_cast<double>(s.fractionalResult) * 1000.0 / s.shotCount) / 1000.0);
    // Runs after averageHits because each hit is scored moved by the group centre that it sets.
    if (!rules.biathlon && !rules.centreGroup && rules.score && s.hitCount > 0) {
        for (const SummaryShot& shot : shots) {
            if (!shot.missed) {
                s.coincidedResult += rules.score(shot.breachX - s.centreX, shot.breachY - s.centreY, shot.subTarget);
            }
        }
    }
    // Timing figures stay 0 unless the side's times are ordered.
    if (s.timesValid) {
        measureTimes(shots, side, rules.biathlon, s);
    }
    return s;
}

void ComputeSummary(CTalvoData& data, InfoSummary& summary, SummaryParts parts)
{
    // Reset even for a partial computation, so an invalid document or event leaves it 0.
    summary.controlInterval = 0;
    if (parts.document) {
        // Only the asked sides are cleared; an unasked side keeps its earlier figures and names.
        summary.sides[0] = {};
        summary.biathlon = false;
        summary.eventDisplayName.clear();
        summary.eventShortName.clear();
        summary.positionText[0].clear();
    }
    if (parts.model) {
        summary.sides[1] = {};
        summary.positionText[1].clear();
        summary.modelShooterName.clear();
    }
    ComPtr<IEventParams> event;
    // The asked sides stay zeroed when there is no valid document or event.
    if (!data.IsValid() || !data.GetEvent(event) || !event) {
        return;
    }
    summary.controlInterval = data.ControlInterval();
    summary.biathlon = data.GetEventCode() == kBiathlonEventCode;
    SummaryRules rules;
    rules.biathlon = summary.biathlon;
    rules.centreGroup = data.CentreGroup();
    // Captures the local event by reference; rules lives only in this call, so the scorer cannot
    // outlive it.
    rules.score = [&event](float x, float y, long subTarget) {
        float score = 0;
        (void)event->GetBreachScore(x, y, subTarget, &score); // An unscorable breach counts 0.
        return score;
    };
    for (const int side : {0, 1}) {
        if (!(side == 0 ? parts.document : parts.model)) {
            continue;
        }
        // Side 1 reads the model's collections.
        const auto reading = readSide(data, side == 1, *event, summary.biathlon);
        if (!reading) {
            continue;
        }
        // Names and positions are read only for a side whose shots could be read.
        if (side == 0) {
            (void)data.GetEventDisplayName(summary.eventDisplayName); // None: the name stays empty.
            Bstr shortName;
            if (data.GetEventShortName(shortName)) {
                summary.eventShortName = shortName.view();
            }
            (void)data.GetPositionText(summary.positionText[0]); // None: the position stays empty.
        } else {
            (void)data.GetModelPositionText(summary.positionText[1]); // None: the position stays empty.
            Bstr shooter;
            if (data.GetModelShooterName(shooter)) {
                summary.modelShooterName = shooter.view();
            }
        }
        // Replaces the whole side, so figures from an earlier computation do not mix in.
        summary.sides[side] = ComputeSideSummary(reading->shots, reading->input, rules);
    }
}

} // namespace talvodesk
