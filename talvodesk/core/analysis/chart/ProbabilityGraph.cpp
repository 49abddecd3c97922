/*
 * Estimates how the match score would change if each shot's breach were scattered by a bullet
 * dispersion from 0 to 20. Recalculate gathers the breach of each readable, non-missed match shot
 * through breachOf and hands them to ScoreDispersions. ScoreDispersions rescores them many times
 * per dispersion step and fills two charts: the percentage of trials scoring at least and above
 * the actual total, and the mean, lowest and highest change from that total. The constructor fixes
 * both frames and all labels once, and each recalculation rebuilds only the series. The dispersion
 * source can be supplied; by default it is GetDispersionOffset.
 */
#include "talvodesk/core/analysis/chart/ProbabilityGraph.h"

#include "platform/gfx/Color.h"
#include "talvodesk/core/analysis/chart/ChartStrings.h"
#include "talvodesk/core/analysis/chart/GraphParts.h"
#include "talvodesk/core/document/Dispersion.h"
#include "talvodesk/core/document/EventCodes.h"
#include "talvodesk/core/document/ShotFacts.h"
#include "talvodesk/core/document/TalvoData.h"

#include "interfaces/talvodata/IAimingAttr.h"
#include "interfaces/talvodata/IEventParams.h"
#include "interfaces/talvodata/IRange.h"
#include "interfaces/talvodata/IShot.h"
#include "interfaces/talvodata/IShotCollection.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Ascii.h"
#include "platform/text/Printf.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace talvodesk {

using platform::com::ComPtr;
using platform::gfx::kBlue;
using platform::gfx::kRed;

namespace {

// Progress total; the dispersion loop steps 41 times, for d = 0, 0.5, ... 20.
constexpr long kSteps = 42;

void setFrame(CChartImpl& chart, double yMin, double yMax)
{
    chart.m_xMin = 0;
    chart.m_xMax = 20;
    chart.m_yMin = yMin;
    chart.m_yMax = yMax;
}

/// The breach the shot is scored at, or nothing for a missed shot or one that cannot be read.
bool breachOf(IShot* shot, long fCoefficient, ScoredBreach& breach)
{
    if (isMissed(shot)) {
        return false;
    }
    ComPtr<IAimingAttr> attributes;
    VARIANT_BOOL real = VARIANT_FALSE;
    if (FAILED(shot->get_Attr(attributes.put())) || !attributes) {
        return false;
    }
    (void)attributes->get_UseRealBreaches(&real); // Unreadable: the device's breach.
    breach.subTarget = subTargetOf(shot).value_or(0);
    // With real breaches, the breach comes from the shot's range from 0 to 0 using the document's
    // coefficient; otherwise it is the shot's own breach less its offsets.
    if (real == VARIANT_TRUE) {
        ComPtr<IRange> range;
        return SUCCEEDED(shot->Range(0, 0, range.put())) && range &&
               SUCCEEDED(range->Breaches(0, fCoefficient, &breach.x, &breach.y));
    }
    float offsetX = 0;
    float offsetY = 0;
    if (FAILED(shot->Breach(&breach.x, &breach.y)) || FAILED(shot->get_OffsetX(&offsetX)) ||
        FAILED(shot->get_OffsetY(&offsetY))) {
        return false;
    }
    breach.x -= offsetX;
    breach.y -= offsetY;
    return true;
}

} // namespace

ProbabilityGraph::ProbabilityGraph(ChartServices services, DispersionSource dispersion)
    : m_services(services), m_dispersion(std::move(dispersion))
{
    if (!m_dispersion) {
        m_dispersion = [](float& dx, float& dy, float d) { GetDispersionOffset(dx, dy, d); };
    }
    m_probability.AddSeries(kAtLeast, kBlue, 15, true);
    m_probability.AddSeries(kAbove, kRed, 15, true);
    m_result.AddSeries(kMeanChange, kRed, 15, true);
    m_result.AddSeries(kLowestChange, kRed, 0, true);
    m_result.AddSeries(kHighestChange, kRed, 0, true);
    setFrame(m_probability, 0, 100);
    setFrame(m_result, -7, 3);
    for (int i = 1; i <= 20; ++i) {
        const std::u16string text = platform::text::widenAscii(platform::text::formatC("%i", i));
        m_probability.AddLabel(i, 0, text, true);
        m_result.AddLabel(i, 0, text, true);
    }
    for (int k = 10; k <= 100; k += 10) {
        // Grid lines every 10%, with text only at multiples of 20.
        m_probability.AddLabel(0, k, k % 20 == 0 ? platform::text::widenAscii(platform::text::formatC("%i%%", k)) : u"",
                               true);
    }
    // A value is written when it is not next to the one written before it, and 3 always.
    int written = 0;
    // Traced, this writes -7, -5, -3, -1, 1 and 3, leaves -6, -4, -2 and 2 blank, and gives 0 no
    // label.
    for (int k = -7; k <= 3; ++k) {
        if (k == 0) {
            continue;
        }
        const bool write = k == 3 || std::abs(k - written) > 1;
        if (write) {
            written = k;
        }
        m_result.AddLabel(0, k, write ? platform::text::widenAscii(platform::text::formatC("%i", k)) : u"", true);
    }
    LoadTexts();
}

void ProbabilityGraph::LoadTexts()
{
    m_probability.m_yTitle = ChartText(m_services, chartstrings::kProbability);
    m_result.m_yTitle = ChartText(m_services, chartstrings::kResult);
    for (CChartImpl* chart : {&m_probability, &m_result}) {
        chart->m_xTitle = ChartText(m_services, chartstrings::kBulletDispersion);
        CreateChartFonts(*chart, m_services);
    }
}

void ProbabilityGraph::Recalculate(bool fractionMode)
{
    for (std::int32_t id : {kAtLeast, kAbove}) {
        m_probability.ClearSeries(id);
    }
    for (std::int32_t id : {kMeanChange, kLowestChange, kHighestChange}) {
        m_result.ClearSeries(id);
    }
    CTalvoData& document = m_services.document;
    // Biathlon events get no probability charts; the cleared series stay empty.
    if (!document.IsValid() || document.GetEventCode() == kBiathlonEventCode) {
        return;
    }
    ChartProgress progress(m_services.frame, chartstrings::kCalculatingProbability, kSteps);
    ComPtr<IShotCollection> shots;
    ComPtr<IEventParams> event;
    if (!document.GetMatchShots(shots) || !document.GetEvent(event) || !event) {
        return;
    }
    const long count = countOf(shots.get());
    std::vector<ScoredBreach> breaches;
    breaches.reserve(static_cast<std::size_t>(count));
    // Items are 1-based. Unreadable or missed shots are skipped, so there may be fewer breaches
    // than shots.
    for (long i = 1; i <= count; ++i) {
        ComPtr<IShot> shot;
        ScoredBreach breach;
        if (SUCCEEDED(shots->get_Item(i, shot.put())) && shot &&
            breachOf(shot.get(), document.FCoefficient(), breach)) {
            breaches.push_back(breach);
        }
    }
    if (!breaches.empty()) {
        ScoreDispersions(*event, breaches, fractionMode, m_dispersion, m_probability, m_result, &progress);
    }
}

void ScoreDispersions(IEventParams& event, std::span<const ScoredBreach> breaches, bool fractionMode,
                      const DispersionSource& dispersion, CChartImpl& probability, CChartImpl& result,
                      ChartProgress* progress)
{
    float actual = 0;
    // Steps of 0.5 are exact in float, so the loop reaches 20 and runs 41 times. d = 0 must come
    // first: its single undisturbed trial sets actual, which every later trial is compared
    // against.
    for (float d = 0.0F; d <= 20.0F; d += 0.5F) {
        if (progress) {
            progress->Step();
        }
        // With zero dispersion no offset is drawn and every trial would score the same, so one
        // trial is enough; each other step uses 30.
        const int trials = d == 0 ? 1 : 30;
        float sum = 0;
        float lowest = FLT_MAX;
        float highest = 0;
        int atLeast = 0;
        int above = 0;
        for (int trial = 0; trial < trials; ++trial) {
            float total = 0;
            for (const ScoredBreach& breach : breaches) {
                float dx = 0;
                float dy = 0;
                if (d != 0) {
                    // Each breach gets its own fresh offset in every trial.
                    dispersion(dx, dy, d);
                }
                float score = 0;
                if (FAILED(event.GetBreachScore(breach.x + dx, breach.y + dy, breach.subTarget, &score))) {
                    // A breach that cannot be scored counts 0 toward the total.
                    score = 0;
                }
                // Outside fraction mode each score is truncated to whole points, e.g. 9.7 counts
                // as 9.
                total += fractionMode ? score : std::trunc(score);
            }
            if (d == 0 && trial == 0) {
                actual = total;
            }
            sum += total;
            lowest = std::min(lowest, total);
            highest = std::max(highest, total);
            // At d = 0 this gives 100% for at least and 0% for above, and every change is 0.
            atLeast += total >= actual ? 1 : 0;
            above += total > actual ? 1 : 0;
        }
        // Percentage of trials; e.g. 12 of 30 trials at least matching the actual total plot at
        // 40.
        probability.AddPoint(ProbabilityGraph::kAtLeast, d, 100.0F * static_cast<float>(atLeast) / trials);
        probability.AddPoint(ProbabilityGraph::kAbove, d, 100.0F * static_cast<float>(above) / trials);
        result.AddPoint(ProbabilityGraph::kMeanChange, d, sum / static_cast<float>(trials) - actual);
        result.AddPoint(ProbabilityGraph::kLowestChange, d, lowest - actual);
        result.AddPoint(ProbabilityGraph::kHighestChange, d, highest - actual);
    }
}

} // namespace talvodesk
