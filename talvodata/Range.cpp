/*
 * Makes a range over one aiming trace, with its indices counted relative to an index base. attach
 * binds the trace, resets every cache and takes the trace's own first and last as the window;
 * window then narrows it to a span given in seconds. Samples are read through readRelative, whose
 * visitor gets the points in their stored width, 16 or 32 bits; the helpers in the anonymous
 * namespace choose the loops by that width. Statistics, the last six steadiness results and the
 * breach at index 0 are cached until the next attach or window. Each public method takes the lock,
 * and the private helpers run with it held.
 */
#include "talvodata/Range.h"

#include "talvodata/internal/RangeLoops.h"

#include "interfaces/talvodata/IEventParams.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <limits>

namespace talvodata {

using platform::com::ComPtr;

namespace {

/// The farthest a breach may lie from the centre (mm): the target control holds coordinates as 32-bit hundredths.
constexpr double kLargestCoordinate = std::numeric_limits<std::int32_t>::max() / 100.0;

// True when a trace index still fits a LONG after shifting by the base: a trace first of LONG min
// with a base of 1 gives a first of one below it, and attach then leaves the range not valid.
bool fitsLong(std::int64_t value)
{
    return value >= std::numeric_limits<LONG>::min() && value <= std::numeric_limits<LONG>::max();
}

// Without two valid samples before it there is no curve to follow: the sample itself is the breach. A read that
// holds the sample and the one two before it holds the one between.
template <typename Points> bool followsCurve(const Points& points, std::int64_t index)
{
    // holds(index - 2) is tested first, so validAt is asked only about samples the read holds.
    return points.holds(index - 2) && points.validAt(index - 2) && points.validAt(index - 1) && points.validAt(index);
}

// Samples stored in 16 bits go through the fastest build of the loops the processor has; those stored in 32 bits
// (values past 16 bits, or invalid samples) through the plain loops.
void toMillimetres(const std::int16_t* values, std::int64_t count, double* millimetres)
{
    // The overload is picked by the element type of the read's xs and ys, so countInside, a
    // template, reaches the fast loops only for 16-bit storage.
    rangeLoops().toMillimetres(values, count, millimetres);
}

void toMillimetres(const std::int32_t* values, std::int64_t count, double* millimetres)
{
    hundredthsToMillimetres(values, count, millimetres);
}

AxisSums axisSums(const std::int16_t* values, std::int64_t count)
{
    return rangeLoops().axisSums(values, count);
}

AxisSums axisSums(const std::int32_t* values, std::int64_t count)
{
    return sumAxis(values, count);
}

// For two int16 pointers this non-template overload beats the template below; the template covers
// 32-bit and mixed storage.
float pathLength(const std::int16_t* xs, const std::int16_t* ys, std::int64_t count)
{
    return rangeLoops().pathLength(xs, ys, count);
}

template <typename X, typename Y> float pathLength(const X* xs, const Y* ys, std::int64_t count)
{
    return sumSteps(xs, ys, count);
}

} // namespace

ComPtr<CRange> CRange::create()
{
    return platform::com::makeComObject<CRange>();
}

// The attributes give attach its sample rate, and get_Event and GetNearestArea their event and
// sub-target.
ComPtr<CRange> CRange::create(ComPtr<IAimingAttr> attributes)
{
    ComPtr<CRange> range = create();
    range->m_attributes = std::move(attributes);
    return range;
}

// Everything from an earlier trace is discarded, including the window and the caches. A trace
// without ITracePoints leaves m_points null, and every later read then fails with E_NOINTERFACE.
void CRange::attach(ComPtr<IAimingTrace> trace, LONG indexBase)
{
    auto guard = lock();
    m_trace = std::move(trace);
    m_points.reset();
    if (m_trace) {
        m_points = m_trace.queryInterface<ITracePoints>();
    }
    m_indexBase = indexBase;
    m_sampleRate = 0;
    // A failed or absent rate stays 0, which makes Index2Sec and Sec2Index return E_UNEXPECTED.
    if (m_attributes && FAILED(m_attributes->get_SampleRate(&m_sampleRate))) {
        m_sampleRate = 0;
    }
    m_valid = false;
    m_first = m_requestedFirst = 0;
    // First 0 and last -1 give get_Count 0 while the range is not valid.
    m_last = m_requestedLast = -1;
    m_statistics.reset();
    m_breachCache.reset();
    m_steadiness.clear();

    VARIANT_BOOL traceValid = VARIANT_FALSE;
    LONG traceFirst = 0;
    LONG traceLast = 0;
    if (!m_trace || FAILED(m_trace->get_Valid(&traceValid)) || traceValid != VARIANT_TRUE ||
        FAILED(m_trace->get_First(&traceFirst)) || FAILED(m_trace->get_Last(&traceLast))) {
        return;
    }
    // Trace index minus base: a trace of 100..399 with base 100 gives the relative window 0..299.
    const std::int64_t first = std::int64_t{traceFirst} - indexBase;
    const std::int64_t last = std::int64_t{traceLast} - indexBase;
    if (!fitsLong(first) || !fitsLong(last)) {
        return;
    }
    m_first = m_requestedFirst = static_cast<LONG>(first);
    m_last = m_requestedLast = static_cast<LONG>(last);
    m_valid = true;
}

// Returns true, with nothing done, for a range that is not valid. It returns false when the trace
// cannot convert either time, and also for a reversed window, whose requested bounds are stored
// even though the window and caches stay unchanged.
bool CRange::window(float firstSeconds, float lastSeconds)
{
    auto guard = lock();
    if (!m_valid) {
        return true;
    }
    LONG requestedFirst = 0;
    LONG requestedLast = 0;
    if (FAILED(m_trace->Sec2Index(firstSeconds, &requestedFirst)) ||
        FAILED(m_trace->Sec2Index(lastSeconds, &requestedLast))) {
        return false;
    }
    m_requestedFirst = requestedFirst;
    m_requestedLast = requestedLast;
    if (requestedLast < requestedFirst) {
        return false;
    }
    // The read holds what the trace holds of the requested samples: it clips the window to the trace.
    std::int64_t begin = 0;
    std::int64_t end = -1;
    bool endValid = false;
    // The window becomes the last run of consecutive valid samples. With held samples 10..19 where
    // 15, 18 and 19 are invalid, end steps back from 19 to 17, and begin steps back from 17 to 16
    // and stops at 15, giving 16..17.
    const HRESULT read = readRelative(requestedFirst, requestedLast, [&](const auto& points) {
        if (points.count == 0) {
            return S_OK;
        }
        const std::int64_t start = points.first - m_indexBase;
        end = start + points.count - 1;
        const auto isValid = [&](std::int64_t relative) { return points.validAt(relative + m_indexBase); };
        while (start < end && !isValid(end)) {
            --end;
        }
        begin = end;
        while (begin - 1 >= start && isValid(begin - 1)) {
            --begin;
        }
        // False when the read held nothing (end stays -1) or when end reached start on an invalid
        // sample.
        endValid = isValid(end);
        return S_OK;
    });
    if (FAILED(read)) {
        return false;
    }
    // The caches are reset only after a successful read; a failed read leaves the old window and
    // its caches in place.
    m_statistics.reset();
    m_breachCache.reset();
    m_steadiness.clear();
    // A window beside the trace, or over invalid samples only, has nothing to show: the range is then not
    // valid rather than a one-sample window that cannot be read.
    if (!endValid) {
        m_valid = false;
        m_first = 0;
        m_last = -1;
        return true;
    }
    m_first = static_cast<LONG>(begin);
    m_last = static_cast<LONG>(end);
    return true;
}

// Converts a window-relative index to the trace's own index, refusing one that no longer fits a
// LONG.
HRESULT CRange::absolute(std::int64_t relative, LONG& index) const
{
    const std::int64_t value = relative + m_indexBase;
    if (!fitsLong(value)) {
        return E_INVALIDARG;
    }
    index = static_cast<LONG>(value);
    return S_OK;
}

// Adds the base to both ends; how much of that span the visitor's points hold is decided by
// readStoredPoints.
template <typename Visit>
HRESULT CRange::readRelative(std::int64_t firstRelative, std::int64_t lastRelative, Visit&& visit) const
{
    if (!m_points) {
        return E_NOINTERFACE;
    }
    return readStoredPoints(*m_points, firstRelative + m_indexBase, lastRelative + m_indexBase, visit);
}

HRESULT CRange::get_Valid(VARIANT_BOOL* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = m_valid ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CRange::get_RequestedFirst(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = m_requestedFirst;
    return S_OK;
}

HRESULT CRange::get_RequestedLast(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = m_requestedLast;
    return S_OK;
}

HRESULT CRange::get_Count(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = m_last - m_first + 1;
    return S_OK;
}

HRESULT CRange::get_First(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = m_first;
    return S_OK;
}

HRESULT CRange::get_Last(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = m_last;
    return S_OK;
}

// Runs with the lock held. *pVal is zeroed first so a refused index reports 0, and any failure
// from the trace is reported as E_INVALIDARG.
HRESULT CRange::coordinate(LONG nIndex, bool wantX, float* pVal) const
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = 0;
    LONG index = 0;
    if (!inWindow(nIndex) || FAILED(absolute(nIndex, index))) {
        return E_INVALIDARG;
    }
    const HRESULT hr = wantX ? m_trace->get_x(index, pVal) : m_trace->get_y(index, pVal);
    return FAILED(hr) ? E_INVALIDARG : S_OK;
}

HRESULT CRange::get_x(LONG nIndex, float* pVal)
{
    auto guard = lock();
    return coordinate(nIndex, /*wantX=*/true, pVal);
}

HRESULT CRange::get_y(LONG nIndex, float* pVal)
{
    auto guard = lock();
    return coordinate(nIndex, /*wantX=*/false, pVal);
}

HRESULT CRange::get_SampleRate(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = m_sampleRate;
    return S_OK;
}

// The stored values are hundredths of a millimetre. xs and ys point into the read at the window's
// first sample, and the read must hold the whole window.
template <typename Points> HRESULT CRange::computeStatistics(const Points& points, Statistics& result) const
{
    const std::int64_t used = std::int64_t{m_last} - m_first + 1;
    const std::int64_t requested = std::int64_t{m_requestedLast} - m_requestedFirst + 1;
    const std::int64_t start = std::int64_t{m_first} + m_indexBase;
    if (!points.holds(start) || !points.holds(start + used - 1)) {
        return E_INVALIDARG;
    }
    const auto* xs = points.xs + (start - points.first);
    const auto* ys = points.ys + (start - points.first);
    const AxisSums x = axisSums(xs, used);
    const AxisSums y = axisSums(ys, used);
    // The measured length is scaled up to the requested window, so gaps do not shorten the trace.
    const float scale = static_cast<float>(requested) / (static_cast<float>(used) * 100.0f);
    result.length = pathLength(xs, ys, used) * scale;
    result.lengthX = static_cast<float>(x.steps) * scale;
    result.lengthY = static_cast<float>(y.steps) * scale;
    result.averageX = static_cast<float>(static_cast<double>(x.sum) / (static_cast<double>(used) * 100.0));
    result.averageY = static_cast<float>(static_cast<double>(y.sum) / (static_cast<double>(used) * 100.0));
    result.minX = static_cast<float>(x.min / 100.0);
    result.minY = static_cast<float>(y.min / 100.0);
    result.maxX = static_cast<float>(x.max / 100.0);
    result.maxY = static_cast<float>(y.max / 100.0);
    return S_OK;
}

// Computed once, then served from m_statistics until attach or window resets it. A range that is
// not valid, or a window of one sample, gets the default Statistics.
const CRange::Statistics& CRange::statistics()
{
    static const Statistics kNone;
    if (m_statistics) {
        return *m_statistics;
    }
    if (!m_valid || m_first >= m_last) {
        return kNone;
    }
    Statistics computed;
    if (FAILED(
            readRelative(m_first, m_last, [&](const auto& points) { return computeStatistics(points, computed); }))) {
        return kNone; // Samples that slid out of a live trace: nothing to show, and nothing to keep.
    }
    m_statistics = computed;
    return *m_statistics;
}

// The member pointer picks the field, so every length and average getter shares one lazy
// computation.
HRESULT CRange::statistic(float Statistics::*member, float* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = statistics().*member;
    return S_OK;
}

HRESULT CRange::get_Length(float* pVal)
{
    auto guard = lock();
    return statistic(&Statistics::length, pVal);
}

HRESULT CRange::get_LengthX(float* pVal)
{
    auto guard = lock();
    return statistic(&Statistics::lengthX, pVal);
}

HRESULT CRange::get_LengthY(float* pVal)
{
    auto guard = lock();
    return statistic(&Statistics::lengthY, pVal);
}

HRESULT CRange::get_AveragePointX(float* pVal)
{
    auto guard = lock();
    return statistic(&Statistics::averageX, pVal);
}

HRESULT CRange::get_AveragePointY(float* pVal)
{
    auto guard = lock();
    return statistic(&Statistics::averageY, pVal);
}

// Top and Bottom are the smallest and largest y, as the statistics hold them.
HRESULT CRange::GetBounds(float* Left, float* Top, float* Right, float* Bottom)
{
    auto guard = lock();
    if (!Left || !Top || !Right || !Bottom) {
        return E_POINTER;
    }
    const Statistics& computed = statistics();
    *Left = computed.minX;
    *Top = computed.minY;
    *Right = computed.maxX;
    *Bottom = computed.maxY;
    return S_OK;
}

// The index is divided as it is given, without the base: at 600 samples per second, index 300 is
// 0.5 s.
HRESULT CRange::Index2Sec(LONG nIndex, float* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = 0;
    if (m_sampleRate <= 0) {
        return E_UNEXPECTED;
    }
    *pVal = static_cast<float>(nIndex) / static_cast<float>(m_sampleRate);
    return S_OK;
}

HRESULT CRange::Sec2Index(float Seconds, LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = 0;
    if (m_sampleRate <= 0) {
        return E_UNEXPECTED;
    }
    // 600 samples per second times 0.5 s gives 300. The range check is written negated so that a
    // NaN product fails it too; every float below 2^31 converts to a LONG.
    const float index = std::nearbyint(static_cast<float>(m_sampleRate) * Seconds);
    if (!(index >= -2147483648.0f && index < 2147483648.0f)) {
        return E_INVALIDARG;
    }
    *pVal = static_cast<LONG>(index);
    return S_OK;
}

// The read passed in starts up to two samples before the window. inside gets, for each circle, the
// number of breaches in the window that fall within that circle.
template <typename Points>
HRESULT CRange::countInside(const Points& points, LONG coefficient, std::span<const SteadinessCircle> circles,
                            std::span<std::int64_t> inside) const
{
    const std::int64_t start = std::int64_t{m_first} + m_indexBase;
    const std::int64_t end = std::int64_t{m_last} + m_indexBase;
    if (!points.holds(start) || !points.holds(end)) {
        return E_INVALIDARG;
    }
    const double k = leadSamples(coefficient);
    std::fill(inside.begin(), inside.end(), 0);
    // A batch of breaches at a time, each step a loop of its own over the batch: the samples in millimetres, the
    // breaches along the curve through them, and each circle's count.
    constexpr std::int64_t kBatch = 256;
    // The two extra slots hold the lead samples that the batch's first breaches follow.
    std::array<double, kBatch + 2> millimetresX;
    std::array<double, kBatch + 2> millimetresY;
    std::array<float, kBatch> breachesX;
    std::array<float, kBatch> breachesY;
    for (std::int64_t from = start; from <= end; from += kBatch) {
        const std::int64_t count = std::min(kBatch, end - from + 1);
        // The two samples before the batch too, where the read holds them: its first breaches follow the curve
        // through them.
        const std::int64_t lead = from - std::max(points.first, from - 2);
        const std::int64_t offset = from - lead - points.first;
        toMillimetres(points.xs + offset, lead + count, millimetresX.data());
        toMillimetres(points.ys + offset, lead + count, millimetresY.data());
        // Before the read's third sample no curve can be followed.
        const std::int64_t curveFrom = 2 - lead;
        rangeLoops().alongCurves(millimetresX.data() + lead, curveFrom, count, k, breachesX.data());
        rangeLoops().alongCurves(millimetresY.data() + lead, curveFrom, count, k, breachesY.data());
        for (std::int64_t i = 0; i < count; ++i) {
            // When the storage marks every held sample valid, only breaches before curveFrom lack
            // a curve; otherwise each breach is tested for two valid samples before it.
            if constexpr (Points::kEveryHeldValid) {
                if (i >= curveFrom) {
                    break; // Every later breach has its two valid samples before it.
                }
            } else if (followsCurve(points, from + i)) {
                continue;
            }
            breachesX[static_cast<std::size_t>(i)] =
                static_cast<float>(millimetresX[static_cast<std::size_t>(lead + i)]);
            breachesY[static_cast<std::size_t>(i)] =
                static_cast<float>(millimetresY[static_cast<std::size_t>(lead + i)]);
        }
        for (std::size_t c = 0; c < circles.size(); ++c) {
            // Counts add up over the batches, so each circle's total covers the whole window.
            inside[c] += rangeLoops().countWithin(circles[c], breachesX.data(), breachesY.data(),
                                                  static_cast<std::size_t>(count));
        }
    }
    return S_OK;
}

// Takes no lock itself; steadiness does.
HRESULT CRange::Steadiness(float Radius, LONG nFCoefficient, float CenterX, float CenterY, float* pPercent)
{
    if (!pPercent) {
        return E_POINTER;
    }
    const SteadinessCircle circle{Radius, CenterX, CenterY};
    return steadiness(nFCoefficient, {&circle, 1}, {pPercent, 1});
}

// percents are zeroed first, so a range that is not valid scores 0 without error. Circles go in
// passes of kCirclesPerPass, and a failing pass zeroes every percent, including those of passes
// that already succeeded.
HRESULT CRange::steadiness(LONG coefficient, std::span<const SteadinessCircle> circles, std::span<float> percents)
{
    auto guard = lock();
    if (circles.size() != percents.size()) {
        return E_INVALIDARG;
    }
    std::fill(percents.begin(), percents.end(), 0.0F);
    if (!m_valid) {
        return S_OK;
    }
    for (std::size_t from = 0; from < circles.size(); from += kCirclesPerPass) {
        const std::size_t count = std::min(kCirclesPerPass, circles.size() - from);
        if (const HRESULT hr = steadinessPass(coefficient, circles.subspan(from, count), percents.subspan(from, count));
            FAILED(hr)) {
            std::fill(percents.begin(), percents.end(), 0.0F);
            return hr;
        }
    }
    return S_OK;
}

// A cached result matches only on exact equality of radius, centre and coefficient. The circles
// with no match are gathered into uncounted, and slots records where each one's percent goes.
HRESULT CRange::steadinessPass(LONG coefficient, std::span<const SteadinessCircle> circles, std::span<float> percents)
{
    assert(circles.size() <= kCirclesPerPass && "one pass counts at most kCirclesPerPass circles");
    std::array<SteadinessCircle, kCirclesPerPass> uncounted;
    std::array<std::size_t, kCirclesPerPass> slots;
    std::size_t missing = 0;
    for (std::size_t i = 0; i < circles.size(); ++i) {
        const SteadinessCircle& circle = circles[i];
        const auto counted = std::find_if(m_steadiness.begin(), m_steadiness.end(), [&](const CountedSteadiness& c) {
            return c.radius == circle.radius && c.coefficient == coefficient && c.centreX == circle.centreX &&
                   c.centreY == circle.centreY;
        });
        if (counted != m_steadiness.end()) {
            percents[i] = counted->percent;
        } else {
            uncounted[missing] = circle;
            slots[missing++] = i;
        }
    }
    if (missing == 0) {
        return S_OK;
    }
    // Two samples before the window too: the first breaches follow the curve through them.
    std::array<std::int64_t, kCirclesPerPass> inside{};
    // Reading starts two samples before the window, so the first breaches can follow the curve
    // through those two samples.
    RETURN_IF_FAILED(readRelative(std::int64_t{m_first} - 2, m_last, [&](const auto& points) {
        return countInside(points, coefficient, std::span(uncounted.data(), missing),
                           std::span(inside.data(), missing));
    }));
    // Out of the requested time, not of the samples used: a window half lost to a gap scores at most 50.
    const std::int64_t requested = std::int64_t{m_requestedLast} - m_requestedFirst + 1;
    assert(requested > 0 && "a valid range has a requested window of at least its own samples");
    for (std::size_t i = 0; i < missing; ++i) {
        // Integer division truncates: 149 breaches inside, out of 300 requested, give 14900 / 300
        // = 49.
        const float percent = static_cast<float>(inside[i] * 100 / requested);
        percents[slots[i]] = percent;
        // As many as the shot list's columns ask for, so that its own never push out one the summary asks next.
        constexpr std::size_t kKept = 6;
        // The cache is first in, first out: at six entries the oldest is dropped before the new
        // one is added.
        if (m_steadiness.size() == kKept) {
            m_steadiness.erase(m_steadiness.begin());
        }
        const SteadinessCircle& circle = uncounted[i];
        m_steadiness.push_back({circle.radius, coefficient, circle.centreX, circle.centreY, percent});
    }
    return S_OK;
}

// A NaN phase makes Breaches2 use a phase of 1.0.
HRESULT CRange::Breaches(LONG nIndex, LONG nFCoefficient, float* pX, float* pY)
{
    return Breaches2(nIndex, nFCoefficient, std::numeric_limits<double>::quiet_NaN(), pX, pY);
}

// Only the breach at index 0 is cached, keyed by coefficient and phase. The phase here is never
// NaN, so the exact comparison can match.
template <typename Points>
HRESULT CRange::breach(const Points& points, LONG nIndex, LONG coefficient, double phase, float& x, float& y)
{
    if (nIndex == 0 && m_breachCache && m_breachCache->coefficient == coefficient && m_breachCache->phase == phase) {
        x = m_breachCache->x;
        y = m_breachCache->y;
        return S_OK;
    }
    RETURN_IF_FAILED(extrapolate(points, nIndex, coefficient, phase, x, y));
    if (nIndex == 0) {
        m_breachCache = BreachCache{coefficient, phase, x, y};
    }
    return S_OK;
}

// nIndex is relative to the base and need not lie in the window; the only check is whether the
// read holds it. A sample with fewer than two valid samples before it is its own breach, in
// millimetres.
template <typename Points>
HRESULT CRange::extrapolate(const Points& points, LONG nIndex, LONG coefficient, double phase, float& x, float& y) const
{
    const std::int64_t index = std::int64_t{nIndex} + m_indexBase;
    if (!points.holds(index)) {
        return E_INVALIDARG;
    }
    const LONG cx = points.xAt(index);
    const LONG cy = points.yAt(index);
    if (!followsCurve(points, index)) {
        x = static_cast<float>(cx / 100.0);
        y = static_cast<float>(cy / 100.0);
        return S_OK;
    }
    const double k = leadSamples(coefficient);
    const auto along = [&](double u) {
        x = static_cast<float>(
            alongCurve(points.xAt(index - 2) / 100.0, points.xAt(index - 1) / 100.0, cx / 100.0, u, k));
        y = static_cast<float>(
            alongCurve(points.yAt(index - 2) / 100.0, points.yAt(index - 1) / 100.0, cy / 100.0, u, k));
    };
    // The default phase of 1.0 gives u = 2, the same value the fallback below uses.
    along(phase + 1.0);
    // A phase far outside the sample period (a damaged file's 1e30) carries the breach off any target, or to
    // infinity: such a breach is taken without the phase.
    if (!(std::fabs(x) <= kLargestCoordinate && std::fabs(y) <= kLargestCoordinate)) {
        along(2.0);
    }
    return S_OK;
}

HRESULT CRange::Breaches2(LONG nIndex, LONG nFCoefficient, double microphonePhase, float* pX, float* pY)
{
    auto guard = lock();
    if (!pX || !pY) {
        return E_POINTER;
    }
    *pX = 0;
    *pY = 0;
    const double phase = std::isnan(microphonePhase) ? 1.0 : microphonePhase;
    if (!m_valid) {
        return S_OK;
    }
    float x = 0;
    float y = 0;
    // Reads the sample and the two before it, which is all that followsCurve and alongCurve use.
    RETURN_IF_FAILED(readRelative(std::int64_t{nIndex} - 2, nIndex, [&](const auto& points) {
        return breach(points, nIndex, nFCoefficient, phase, x, y);
    }));
    *pX = x;
    *pY = y;
    return S_OK;
}

HRESULT CRange::get_Event(IEventParams** pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    // E_FAIL also covers a call that succeeds without returning an event.
    if (!m_attributes || FAILED(m_attributes->get_Event(pVal)) || !*pVal) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CRange::get_ValidCoordinate(LONG nIndex, VARIANT_BOOL* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = VARIANT_FALSE;
    LONG index = 0;
    if (!inWindow(nIndex) || FAILED(absolute(nIndex, index))) {
        return E_INVALIDARG;
    }
    // The trace's result is passed on unchanged.
    return m_trace->get_ValidCoordinate(index, pVal);
}

HRESULT CRange::GetNearestArea(float x, float y, LONG* AreaIndex, float* cx, float* cy)
{
    auto guard = lock();
    if (!AreaIndex || !cx || !cy) {
        return E_POINTER;
    }
    *AreaIndex = 0;
    *cx = 0;
    *cy = 0;
    ComPtr<IEventParams> event;
    // get_Event takes the lock again while it is held. Once it succeeds, m_attributes is known to
    // be non-null for the next call.
    RETURN_IF_FAILED(get_Event(event.put()));
    LONG subTarget = 0;
    RETURN_IF_FAILED(m_attributes->get_SubTarget(&subTarget));
    return event->GetNearestArea(x, y, subTarget, AreaIndex, cx, cy);
}

HRESULT CRange::get_Trace(IAimingTrace** pVal)
{
    auto guard = lock();
    return m_trace.copyTo(pVal);
}

HRESULT CRange::get_IndexBase(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = m_indexBase;
    return S_OK;
}

HRESULT CRange::get_UserData(LONG DataIndex, LONG index, LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = 0;
    LONG traceIndex = 0;
    // DataIndex counts from 1; the sample index must lie in the window and still fit the trace's
    // indices after the base is added.
    if (DataIndex < 1 || !inWindow(index) || FAILED(absolute(index, traceIndex))) {
        return E_INVALIDARG;
    }
    return m_trace->get_UserData(DataIndex, traceIndex, pVal);
}

} // namespace talvodata
