/*
 * Draws aiming speed before and after the shot on two charts. m_shots holds one curve per shot
 * set, the document's and the model's, taken from the range collection's speed points; m_current
 * holds the speed worked out from the current shot's own trace. Recalculate rebuilds only the
 * parts its mask names, and each part stores its highest speed up to the shot in m_highest. Both
 * charts are then reframed from all stored maxima, so a part left out keeps its curve and its
 * share of the shared top. LoadTexts sets legends, titles and fonts from the counts the last
 * recalculation left.
 */
#include "talvodesk/core/analysis/chart/SpeedGraph.h"

#include "platform/gfx/Color.h"
#include "talvodesk/core/analysis/chart/ChartStrings.h"
#include "talvodesk/core/analysis/chart/GraphParts.h"
#include "talvodesk/core/document/ShotFacts.h"
#include "talvodesk/core/document/TalvoData.h"

#include "interfaces/talvodata/IAimingTrace.h"
#include "interfaces/talvodata/IRange.h"
#include "interfaces/talvodata/IRangeCollection.h"
#include "interfaces/talvodata/IShot.h"
#include "interfaces/talvodata/IShotCollection.h"
#include "platform/com/ComPtr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace talvodesk {

using platform::com::ComPtr;
using platform::gfx::kBlue;
using platform::gfx::kRed;

namespace {

// Seconds shown after the shot: the right edge of both charts and the end of every range
// requested.
constexpr float kAfterShot = 0.3F;
constexpr float kTopStep = 20;

/// The frame, band and labels both charts share; only the top differs.
void frameChart(CChartImpl& chart, const ControlWindow& window, float top)
{
    chart.m_xMin = -window.t;
    chart.m_xMax = kAfterShot;
    chart.m_yMin = 0;
    chart.m_yMax = top;
    chart.ClearLabels();
    chart.ClearBands();
    AddControlBand(chart, window.t0);
    AddTimeTicks(chart, window.t);
    // With top from SpeedTop, a multiple of 20, the step is a whole even number, so the float sums
    // stay exact and the loop writes ten labels, the last at top.
    const float step = top / 10;
    for (float y = step; y <= top; y += step) {
        chart.AddLabel(0, y, FormatTick(y), true);
    }
}

} // namespace

// Rounds up to a multiple of kTopStep: 37 gives 20 * ceil(1.85) = 40, 40 stays 40, and 0 (no
// points, or a missed current shot) gives 20 so the axis keeps a height.
float SpeedTop(float highest)
{
    const float top = kTopStep * std::ceil(highest / kTopStep);
    return top == 0 ? kTopStep : top;
}

// Adds one point per sample of the range's trace to series id and returns the highest speed at or
// before the shot (index 0), or 0 with no points when any range or trace property can't be read.
float AddTraceSpeed(IRange& range, CChartImpl& chart, std::int32_t id)
{
    ComPtr<IAimingTrace> trace;
    LONG base = 0;
    LONG first = 0;
    LONG last = -1;
    LONG rate = 0;
    if (FAILED(range.get_Trace(trace.put())) || !trace || FAILED(range.get_IndexBase(&base)) ||
        FAILED(range.get_First(&first)) || FAILED(range.get_Last(&last)) || FAILED(range.get_SampleRate(&rate))) {
        return 0;
    }
    // Speed is measured over step samples, a 25th of a second: at 200 Hz step is 8; rates below 25
    // still use one sample.
    const LONG step = std::max<LONG>(rate / 25, 1);
    float highest = 0;
    for (LONG j = first; j <= last; ++j) {
        // Backward difference once step earlier samples exist, forward difference for the first
        // samples of the range.
        const LONG partner = j > first + step ? j - step : j + step;
        LONG x = 0;
        LONG y = 0;
        LONG px = 0;
        LONG py = 0;
        float seconds = 0;
        // A short range has no partner for its first samples: the trace holds nothing valid there.
        if (partner > last || FAILED(trace->_GetPoint(base + j, &x, &y)) ||
            FAILED(trace->_GetPoint(base + partner, &px, &py)) || FAILED(range.Index2Sec(j, &seconds))) {
            continue;
        }
        const std::int64_t dx = std::int64_t{x} - px;
        const std::int64_t dy = std::int64_t{y} - py;
        // The squares are summed in double: across the whole plane they pass 64 bits, and below 2^53 they are exact.
        const double squared =
            static_cast<double>(dx) * static_cast<double>(dx) + static_cast<double>(dy) * static_cast<double>(dy);
        const float d = std::sqrt(static_cast<float>(squared));
        // Distance over step / rate seconds, divided by 100: at 200 Hz with step 8, d = 400 gives
        // 200 * 400 / 800 = 100.
        const float v = static_cast<float>(rate) * d / static_cast<float>(step * 100);
        // Samples after the shot are drawn but don't raise the axis top.
        if (j <= 0) {
            highest = std::max(highest, v);
        }
        chart.AddPoint(id, seconds, v);
    }
    return highest;
}

SpeedGraph::SpeedGraph(ChartServices services) : m_services(services)
{
    m_shots.AddSeries(kDocument, kBlue, 15, true);
    m_shots.AddSeries(kModel, kRed, 15, false);
    m_current.AddSeries(kCurrentShot, kBlue, 1, true);
    LoadTexts();
}

std::u16string SpeedGraph::Legend(int part) const
{
    const auto id = part == 0 ? chartstrings::kSpeedShots : chartstrings::kShiftModelShots;
    return ChartCountText(m_services, id, m_counts[part]);
}

void SpeedGraph::LoadTexts()
{
    m_shots.SetSeriesName(kDocument, Legend(0));
    // A model with no shots gets an empty legend instead of a zero count.
    m_shots.SetSeriesName(kModel, m_counts[1] == 0 ? std::u16string() : Legend(1));
    m_current.SetSeriesName(kCurrentShot, ChartText(m_services, chartstrings::kCurrentShot));
    for (CChartImpl* chart : {&m_shots, &m_current}) {
        chart->m_xTitle = ChartText(m_services, chartstrings::kTimeBeforeShotSec);
        chart->m_yTitle = ChartText(m_services, chartstrings::kSpeedTitle);
        CreateChartFonts(*chart, m_services);
    }
}

bool SpeedGraph::Recalculate(unsigned parts)
{
    CTalvoData& document = m_services.document;
    // Curves, labels and bands all go, but m_highest keeps its values until the next valid
    // recalculation.
    if (!document.IsValid()) {
        for (CChartImpl* chart : {&m_shots, &m_current}) {
            chart->ClearLabels();
            chart->ClearBands();
        }
        m_shots.ClearSeries(kDocument);
        m_shots.ClearSeries(kModel);
        m_current.ClearSeries(kCurrentShot);
        return false;
    }
    const ControlWindow window = ControlWindowOf(document, m_services.options);
    // Four steps: one per part, plus one for each part recomputed, so the bar stops short when a
    // part is skipped.
    ChartProgress progress(m_services.frame, chartstrings::kCalculatingSpeed, 4);
    for (int part = 0; part < 2; ++part) {
        progress.Step();
        if ((parts & (part == 0 ? kDocumentPart : kModelPart)) != 0) {
            RecalculatePart(part, window.t);
            progress.Step();
        }
    }
    if ((parts & kCurrentShotPart) != 0) {
        RecalculateCurrentShot(window.t);
    }
    // The shot chart's top covers both parts, whether recomputed now or kept from before.
    frameChart(m_shots, window, SpeedTop(std::max(m_highest[0], m_highest[1])));
    frameChart(m_current, window, SpeedTop(m_highest[2]));
    return true;
}

void SpeedGraph::RecalculatePart(int part, float window)
{
    const std::int32_t id = part == 0 ? kDocument : kModel;
    // Reset first so any failure in the chain below leaves an empty curve, a zero count and a zero
    // maximum.
    m_highest[part] = 0;
    m_counts[part] = 0;
    m_shots.ClearSeries(id);

    ComPtr<IShotCollection> shots;
    ComPtr<IRangeCollection> ranges;
    ComPtr<IRange> timeScale;
    LONG rangeCount = 0;
    LONG first = 0;
    LONG last = -1;
    if (MatchShotsOf(m_services.document, part != 0, shots)) {
        m_counts[part] = countOf(shots.get());
    }
    // Item 1 (collections count from 1) converts indices to seconds; the requested first and last
    // bound the speed samples.
    if (m_counts[part] > 0 && SUCCEEDED(shots->Range(-window, kAfterShot, ranges.put())) && ranges &&
        SUCCEEDED(ranges->get_Count(&rangeCount)) && rangeCount != 0 &&
        SUCCEEDED(ranges->get_Item(1, timeScale.put())) && timeScale && SUCCEEDED(ranges->get_RequestedFirst(&first)) &&
        SUCCEEDED(ranges->get_RequestedLast(&last)) && HasCurves(*ranges, first)) {
        for (LONG j = last; j >= first; --j) {
            float v = 0;
            float seconds = 0;
            if (FAILED(ranges->get_SpeedPoint(j, &v)) || FAILED(timeScale->Index2Sec(j, &seconds))) {
                continue;
            }
            if (j <= 0) {
                m_highest[part] = std::max(m_highest[part], v);
            }
            m_shots.AddPoint(id, seconds, v);
        }
    }
    // Set even when nothing was drawn, so the legend shows the count, 0 included.
    m_shots.SetSeriesName(id, Legend(part));
}

void SpeedGraph::RecalculateCurrentShot(float window)
{
    m_highest[2] = 0;
    m_current.ClearSeries(kCurrentShot);
    ComPtr<IShot> shot;
    ComPtr<IRange> range;
    // No current shot or a missed one leaves the series empty and m_highest[2] at 0, which gives a
    // frame 20 high.
    if (m_services.document.GetCurrentShot(shot) && shot && !isMissed(shot.get()) &&
        SUCCEEDED(shot->Range(-window, kAfterShot, range.put())) && range) {
        m_highest[2] = AddTraceSpeed(*range, m_current, kCurrentShot);
    }
    m_current.SetSeriesName(kCurrentShot, ChartText(m_services, chartstrings::kCurrentShot));
}

} // namespace talvodesk
