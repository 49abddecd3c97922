/*
 * Gathers ranges of one sample rate and at most one event, and answers for them together.
 * Statistics and steadiness are the mean of each range's own values. First and last are the
 * overlap of all windows, and the requested span is the union of all requested spans. Two curves
 * run over that span: the distance from the aimed centre, and the speed. Both curves are built
 * together on the first point asked for, from one read of each range's trace samples, and are
 * cached until the next Add, which also drops the cached statistics. Each interface method and
 * setEvent takes the object's lock; the helpers run under it.
 */
#include "talvodata/RangeCollection.h"

#include "platform/com/ObjectIdentity.h"
#include "platform/com/Property.h"
#include "talvodata/Allocation.h"
#include "talvodata/ObjectEnum.h"
#include "talvodata/TracePoints.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace talvodata {

using platform::com::ComPtr;
using platform::com::copyItem;
using platform::com::isSameObject;

namespace {

/// A range's valid window, in its own relative indexes.
struct RangeSpan {
    // Relative index r of the range sits at trace index r + indexBase; the default last of -1
    // makes an empty window.
    LONG first = 0;
    LONG last = -1;
    LONG indexBase = 0;
};

/// Per-index sums over the requested span.
struct CurveSums {
    // One slot per relative index of the requested span, slot 0 being the collection's requested
    // first; counts holds how many samples went into each sum, so an average divides only by what
    // was added.
    std::vector<float> sums;
    std::vector<LONG> counts;

    // Sizes both vectors to length default entries; a failed allocation of either comes back as
    // its HRESULT.
    HRESULT allocate(std::size_t length)
    {
        RETURN_IF_FAILED(assignDefaults(sums, length));
        return assignDefaults(counts, length);
    }
};

// An hour at the highest sample rate: a requested span beyond it is a request no memory should be spent on.
constexpr std::int64_t kMaxCurveLength = 500 * 3600;

/// The range's window and the samples of its trace.
HRESULT spanOf(IRange& range, RangeSpan& span, ComPtr<ITracePoints>& points)
{
    RETURN_IF_FAILED(range.get_First(&span.first));
    RETURN_IF_FAILED(range.get_Last(&span.last));
    RETURN_IF_FAILED(range.get_IndexBase(&span.indexBase));
    ComPtr<IAimingTrace> trace;
    RETURN_IF_FAILED(range.get_Trace(trace.put()));
    // A range without a trace has no samples to walk, and this fails the whole curve build.
    if (!trace) {
        return E_FAIL;
    }
    // Only traces exposing ITracePoints can be read from their stored samples; any other gives
    // E_NOINTERFACE and stops both curves.
    points = trace.queryInterface<ITracePoints>();
    return points ? S_OK : E_NOINTERFACE;
}

/// The relative indexes of a range's window whose samples the read holds and whose place lies in the curve, walked
/// straight over the stored samples.
template <typename Points> class SpanWalk {
public:
    // m_heldFirst is the relative index of the read's first sample. With indexBase 1000 and a read
    // starting at trace index 950 it is -50, and a read of 300 samples makes m_heldLast 249.
    SpanWalk(const RangeSpan& span, const Points& points, LONG requestedFirst, std::size_t curveLength)
        : m_heldFirst(points.first - span.indexBase), m_heldLast(m_heldFirst + points.count - 1),
          m_requestedFirst(requestedFirst), m_points(points)
    {
        // The walk starts where the window, the read and the curve all begin; when from ends up
        // past to, the loops over it do not run.
        m_from = std::max({std::int64_t{span.first}, m_heldFirst, m_requestedFirst});
        // Only an outside range whose window moved since it was added reaches past the curve.
        m_to = std::min(
            {std::int64_t{span.last}, m_heldLast, m_requestedFirst + static_cast<std::int64_t>(curveLength) - 1});
    }

    std::int64_t from() const { return m_from; }
    std::int64_t to() const { return m_to; }
    // Speed partners are tested with this: a partner may lie past the window's end but must lie in
    // the read.
    bool holds(std::int64_t relative) const { return relative >= m_heldFirst && relative <= m_heldLast; }
    bool valid(std::int64_t relative) const { return m_points.validAt(traceIndex(relative)); }
    LONG x(std::int64_t relative) const { return m_points.xAt(traceIndex(relative)); }
    LONG y(std::int64_t relative) const { return m_points.yAt(traceIndex(relative)); }
    void add(CurveSums& sums, std::int64_t relative, float value) const
    {
        // from and to keep relative inside the curve, so position runs from 0 to length - 1:
        // relative -40 with requested first -250 lands in slot 210.
        const auto position = static_cast<std::size_t>(relative - m_requestedFirst);
        sums.sums[position] += value;
        ++sums.counts[position];
    }

private:
    // Equal to relative + indexBase; with the numbers above, relative -10 is trace index 990.
    std::int64_t traceIndex(std::int64_t relative) const { return relative - m_heldFirst + m_points.first; }

    std::int64_t m_heldFirst;
    std::int64_t m_heldLast;
    std::int64_t m_requestedFirst;
    const Points& m_points;
    std::int64_t m_from = 0;
    std::int64_t m_to = -1;
};

// Straight-line distance in the stored integer units, the differences taken in 64 bits before
// becoming float.
float distance(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by)
{
    const auto dx = static_cast<float>(ax - bx);
    const auto dy = static_cast<float>(ay - by);
    return std::sqrt(dx * dx + dy * dy);
}

/// The centre of the area the range aimed at, in hundredths: the aim at the shot, or at the end of a window that
/// stops before it, picks it.
HRESULT aimedCentre(IRange& range, const RangeSpan& span, std::int64_t& centreX, std::int64_t& centreY)
{
    // Window [-250, 10] uses the shot's sample 0; window [-250, -10], and also one lying wholly
    // after 0, uses its last sample.
    const LONG reference = span.first <= 0 && span.last >= 0 ? 0 : span.last;
    float aimX = 0;
    float aimY = 0;
    RETURN_IF_FAILED(range.get_x(reference, &aimX));
    RETURN_IF_FAILED(range.get_y(reference, &aimY));
    LONG area = 0;
    float x = 0;
    float y = 0;
    // A failed lookup is not passed on; only the getters above can fail this function.
    if (FAILED(range.GetNearestArea(aimX, aimY, &area, &x, &y))) {
        x = 0; // Without an event the face centre is the only centre there is.
        y = 0;
    }
    // Scaled by 100 and rounded to meet the samples' integer hundredths, so a centre of 1.25
    // becomes 125.
    centreX = std::llround(x * 100.0);
    centreY = std::llround(y * 100.0);
    return S_OK;
}

template <typename Points>
void addCoordination(const SpanWalk<Points>& walk, std::int64_t centreX, std::int64_t centreY, CurveSums& sums)
{
    // Each walked index holding a valid sample adds its distance from the centre; an invalid
    // sample adds neither to the sum nor to the count.
    for (std::int64_t i = walk.from(); i <= walk.to(); ++i) {
        if (walk.valid(i)) {
            walk.add(sums, i, distance(walk.x(i), walk.y(i), centreX, centreY));
        }
    }
}

template <typename Points>
void addSpeed(const SpanWalk<Points>& walk, const RangeSpan& span, LONG step, CurveSums& sums)
{
    for (std::int64_t i = walk.from(); i <= walk.to(); ++i) {
        // A sample near the start is paired with a later one.
        const std::int64_t partner = i > std::int64_t{span.first} + step ? i - step : i + step;
        // With step 20 and window first -250, index -230 pairs with -210 and -229 with -249, so no
        // partner falls before the window. A partner past the window's end exists only in the
        // extra step the read takes there.
        if (walk.holds(partner) && walk.valid(i) && walk.valid(partner)) {
            walk.add(sums, i, distance(walk.x(i), walk.y(i), walk.x(partner), walk.y(partner)));
        }
    }
}

} // namespace

ComPtr<CRangeCollection> CRangeCollection::create()
{
    return platform::com::makeComObject<CRangeCollection>();
}

void CRangeCollection::setEvent(ComPtr<IEventParams> event)
{
    auto guard = lock();
    m_event = std::move(event);
}

HRESULT CRangeCollection::get_Item(LONG nIndex, IRange** pVal)
{
    auto guard = lock();
    return copyItem(m_ranges, nIndex, pVal);
}

HRESULT CRangeCollection::get_Valid(VARIANT_BOOL* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = m_ranges.empty() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

HRESULT CRangeCollection::get_PointCount(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    // Windows that do not overlap have no common point, not a negative number of them.
    *pVal = m_last >= m_first ? m_last - m_first + 1 : 0;
    return S_OK;
}

HRESULT CRangeCollection::get_RequestedFirst(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = m_requestedFirst;
    return S_OK;
}

HRESULT CRangeCollection::get_RequestedLast(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = m_requestedLast;
    return S_OK;
}

HRESULT CRangeCollection::get_Count(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = static_cast<LONG>(m_ranges.size());
    return S_OK;
}

HRESULT CRangeCollection::get_First(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = m_first;
    return S_OK;
}

HRESULT CRangeCollection::get_Last(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = m_last;
    return S_OK;
}

HRESULT CRangeCollection::computeStatistics(Statistics& result) const
{
    // The first failing getter returns with result partly summed, and statistic then caches
    // nothing.
    for (const ComPtr<IRange>& range : m_ranges) {
        float value = 0;
        RETURN_IF_FAILED(range->get_Length(&value));
        result.length += value;
        RETURN_IF_FAILED(range->get_LengthX(&value));
        result.lengthX += value;
        RETURN_IF_FAILED(range->get_LengthY(&value));
        result.lengthY += value;
        RETURN_IF_FAILED(range->get_AveragePointX(&value));
        result.averageX += value;
        RETURN_IF_FAILED(range->get_AveragePointY(&value));
        result.averageY += value;
    }
    // Only reached with at least one range, so count is never zero: lengths 30 and 50 from two
    // ranges give 40.
    const auto count = static_cast<float>(m_ranges.size());
    for (float* mean : {&result.length, &result.lengthX, &result.lengthY, &result.averageX, &result.averageY}) {
        *mean /= count;
    }
    return S_OK;
}

HRESULT CRangeCollection::statistic(float Statistics::*member, float* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = 0;
    // An empty collection reads 0 for every statistic and caches nothing.
    if (m_ranges.empty()) {
        return S_OK;
    }
    // One computation serves all five members; Add resets the cache, so a range added later is
    // counted.
    if (!m_statistics) {
        Statistics computed;
        RETURN_IF_FAILED(computeStatistics(computed));
        m_statistics = computed;
    }
    *pVal = (*m_statistics).*member;
    return S_OK;
}

HRESULT CRangeCollection::get_Length(float* pVal)
{
    auto guard = lock();
    return statistic(&Statistics::length, pVal);
}

HRESULT CRangeCollection::get_LengthX(float* pVal)
{
    auto guard = lock();
    return statistic(&Statistics::lengthX, pVal);
}

HRESULT CRangeCollection::get_LengthY(float* pVal)
{
    auto guard = lock();
    return statistic(&Statistics::lengthY, pVal);
}

HRESULT CRangeCollection::get_AveragePointX(float* pVal)
{
    auto guard = lock();
    return statistic(&Statistics::averageX, pVal);
}

HRESULT CRangeCollection::get_AveragePointY(float* pVal)
{
    auto guard = lock();
    return statistic(&Statistics::averageY, pVal);
}

// curve refers to m_coordination or m_speed itself, so once buildCurves fills that member it is
// seen here.
HRESULT CRangeCollection::curvePoint(LONG nIndex, float* pVal, const std::optional<Curve>& curve)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = 0;
    // No range, or windows with no common index: every point reads 0 with S_OK.
    if (m_ranges.empty() || m_last < m_first) {
        return S_OK;
    }
    // With a requested span of -250 to 50, index -250 is position 0 and 50 is position 300, while
    // 51 gives E_INVALIDARG.
    const std::int64_t position = std::int64_t{nIndex} - m_requestedFirst;
    if (position < 0 || position > std::int64_t{m_requestedLast} - m_requestedFirst) {
        return E_INVALIDARG;
    }
    if (!curve) {
        // The span is checked before anything is allocated; a span beyond kMaxCurveLength entries
        // fails as out of memory.
        if (std::int64_t{m_requestedLast} - m_requestedFirst + 1 > kMaxCurveLength) {
            return E_OUTOFMEMORY;
        }
        // One build fills both curves; a coordination failure still leaves the speed curve filled,
        // so only a curve that stays empty reports hr, or E_FAIL when hr succeeded.
        const HRESULT hr = buildCurves();
        if (!curve) {
            return FAILED(hr) ? hr : E_FAIL;
        }
    }
    *pVal = (*curve)[static_cast<std::size_t>(position)];
    return S_OK;
}

HRESULT CRangeCollection::buildCurves()
{
    const auto length = static_cast<std::size_t>(std::int64_t{m_requestedLast} - m_requestedFirst + 1);
    // At 500 samples a second the step is 20; a rate under 25 would give 0 and is raised to 1, so
    // a sample is never its own partner.
    const LONG step = std::max<LONG>(1, m_sampleRate / 25); // 40 ms in whole samples
    CurveSums coordinationSums;
    CurveSums speedSums;
    RETURN_IF_FAILED(coordinationSums.allocate(length));
    RETURN_IF_FAILED(speedSums.allocate(length));
    // Both curves come from one reading of each range's samples, from its window's start to the speed step past
    // its end; only the coordination needs more of the range, and its failure leaves the speed curve standing.
    HRESULT coordinationResult = S_OK;
    for (const ComPtr<IRange>& range : m_ranges) {
        RangeSpan span;
        ComPtr<ITracePoints> points;
        RETURN_IF_FAILED(spanOf(*range, span, points));
        std::int64_t centreX = 0;
        std::int64_t centreY = 0;
        // Once one range's centre fails, later ranges skip the lookup and add no coordination, but
        // every range still adds speed.
        if (SUCCEEDED(coordinationResult)) {
            coordinationResult = aimedCentre(*range, span, centreX, centreY);
        }
        const std::int64_t base = span.indexBase;
        // The read runs from the window's first to step samples past its last, in trace indexes,
        // so indexes there can serve as speed partners.
        RETURN_IF_FAILED(
            readStoredPoints(*points, span.first + base, std::int64_t{span.last} + step + base, [&](const auto& held) {
                const SpanWalk walk(span, held, m_requestedFirst, length);
                if (SUCCEEDED(coordinationResult)) {
                    addCoordination(walk, centreX, centreY, coordinationSums);
                }
                addSpeed(walk, span, step, speedSums);
                return S_OK;
            }));
    }

    Curve speed;
    RETURN_IF_FAILED(assignDefaults(speed, length));
    const auto rate = static_cast<float>(m_sampleRate);
    for (std::size_t i = 0; i < length; ++i) {
        // The mean distance per step becomes units per second: a mean of 200 hundredths over 20
        // samples at 500 Hz is 2 units in 0.04 s, giving 200 * 500 / (20 * 100) = 50.
        if (speedSums.counts[i] > 0) {
            speed[i] = speedSums.sums[i] * rate /
                       (static_cast<float>(speedSums.counts[i]) * static_cast<float>(step) * 100.0f);
        }
    }
    // Stored before the coordination result is checked, so speed points stay readable when the
    // coordination fails.
    m_speed = std::move(speed);

    RETURN_IF_FAILED(coordinationResult);
    Curve coordination;
    RETURN_IF_FAILED(assignDefaults(coordination, length));
    const auto rangeCount = static_cast<LONG>(m_ranges.size());
    for (std::size_t i = 0; i < length; ++i) {
        const LONG count = coordinationSums.counts[i];
        if (count == 0) {
            continue;
        }
        // 0.01 keeps a covered index from reading as an uncovered one; the sign says not every window covers it.
        const float value = coordinationSums.sums[i] / (static_cast<float>(count) * 100.0f) + 0.01f;
        // With three ranges and two of them at an index at distances 150 and 250 hundredths, 400 /
        // 200 + 0.01 = 2.01 is stored as -2.01; an index no range covers stays 0.
        coordination[i] = count < rangeCount ? -value : value;
    }
    m_coordination = std::move(coordination);
    return S_OK;
}

HRESULT CRangeCollection::get_CoordinationPoint(LONG nIndex, float* pVal)
{
    auto guard = lock();
    return curvePoint(nIndex, pVal, m_coordination);
}

HRESULT CRangeCollection::get_SpeedPoint(LONG nIndex, float* pVal)
{
    auto guard = lock();
    return curvePoint(nIndex, pVal, m_speed);
}

// Each range is asked with the same circle and coefficient, and the mean is truncated toward zero:
// 80 and 75 give 77. The first failing range stops the call with *pPercent still 0.
HRESULT CRangeCollection::Steadiness(float Radius, LONG nFCoefficient, float CenterX, float CenterY, float* pPercent)
{
    auto guard = lock();
    if (!pPercent) {
        return E_POINTER;
    }
    *pPercent = 0;
    if (m_ranges.empty()) {
        return S_OK;
    }
    float sum = 0;
    for (const ComPtr<IRange>& range : m_ranges) {
        float percent = 0;
        RETURN_IF_FAILED(range->Steadiness(Radius, nFCoefficient, CenterX, CenterY, &percent));
        sum += percent;
    }
    *pPercent = std::trunc(sum / static_cast<float>(m_ranges.size()));
    return S_OK;
}

// Every check runs before any member changes, so a rejected range leaves the collection as it was.
HRESULT CRangeCollection::Add(IRange* pRange)
{
    auto guard = lock();
    if (!pRange) {
        return E_INVALIDARG;
    }
    VARIANT_BOOL valid = VARIANT_FALSE;
    RETURN_IF_FAILED(pRange->get_Valid(&valid));
    // A range that is not valid is skipped with S_OK and is not held.
    if (valid != VARIANT_TRUE) {
        return S_OK;
    }
    // A range already held is accepted again as a no-op, so it is never counted twice.
    if (m_held.contains(pRange)) {
        return S_OK;
    }
    LONG sampleRate = 0;
    RETURN_IF_FAILED(pRange->get_SampleRate(&sampleRate));
    // The first range sets the rate and every later one must match it, since the curves scale by
    // one rate.
    if (!m_ranges.empty() && sampleRate != m_sampleRate) {
        return E_INVALIDARG;
    }
    ComPtr<IEventParams> event;
    if (FAILED(pRange->get_Event(event.put()))) {
        event.reset(); // A range whose aiming has no event belongs to no event.
    }
    // With an event known, the range's event must be the same object; while none is known, the
    // first range bringing one sets it below.
    if (m_event && !isSameObject(m_event.get(), event.get())) {
        return E_INVALIDARG;
    }
    LONG first = 0;
    LONG last = 0;
    LONG requestedFirst = 0;
    LONG requestedLast = 0;
    RETURN_IF_FAILED(pRange->get_First(&first));
    RETURN_IF_FAILED(pRange->get_Last(&last));
    RETURN_IF_FAILED(pRange->get_RequestedFirst(&requestedFirst));
    RETURN_IF_FAILED(pRange->get_RequestedLast(&requestedLast));

    // The window narrows to the overlap and the requested span widens to cover all: windows [-250,
    // 0] and [-200, 10] give [-200, 0], and requested spans [-300, 0] and [-250, 20] give [-300,
    // 20].
    const bool isFirst = m_ranges.empty();
    m_first = isFirst ? first : std::max(m_first, first);
    m_last = isFirst ? last : std::min(m_last, last);
    m_requestedFirst = isFirst ? requestedFirst : std::min(m_requestedFirst, requestedFirst);
    m_requestedLast = isFirst ? requestedLast : std::max(m_requestedLast, requestedLast);
    m_sampleRate = sampleRate;
    if (!m_event) {
        m_event = std::move(event);
    }
    m_ranges.emplace_back(pRange);
    m_held.add(pRange);
    // Statistics and curves were built over the old set of ranges and are rebuilt on the next
    // read.
    m_statistics.reset();
    m_coordination.reset();
    m_speed.reset();
    return S_OK;
}

HRESULT CRangeCollection::get__NewEnum(IUnknown** pVal)
{
    auto guard = lock();
    return enumerateObjects(m_ranges, pVal);
}

} // namespace talvodata
