/*
 * Provides shared chart helpers: localised texts and fonts, a toggle for the second control
 * interval that redraws all views, deferred recalculation for hidden charts, and a progress bar
 * with a wait cursor that lasts as long as a calculation.
 */
#include "talvodesk/core/analysis/chart/GraphServices.h"

#include "talvodesk/core/analysis/chart/ChartImpl.h"
#include "talvodesk/core/analysis/chart/ChartStrings.h"
#include "talvodesk/core/document/DocumentServices.h"
#include "talvodesk/core/document/TalvoData.h"
#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/core/options/StringTable.h"

#include "platform/text/Printf.h"

namespace talvodesk {

std::u16string ChartText(const ChartServices& services, std::uint32_t id)
{
    // Without a module, texts come from the English string table.
    return std::u16string(services.module ? services.module->LoadString(id) : StringTable::englishText(id));
}

std::u16string ChartCountText(const ChartServices& services, std::uint32_t id, long count)
{
    const std::u16string format = ChartText(services, id);
    // If the text cannot be formatted with the count, it is returned unformatted.
    return platform::text::formatIntegerWith(format, static_cast<int>(count)).value_or(format);
}

void CreateChartFonts(CChartImpl& chart, const ChartServices& services)
{
    std::u16string face = ChartText(services, chartstrings::kVerticalFace);
    // Language id 0 is used without a module, and an empty face name falls back to Arial.
    chart.CreateFonts(services.module ? services.module->languageId() : 0, face.empty() ? u"Arial" : face);
}

void ToggleControlInterval2(ChartServices& services, bool checked)
{
    services.options.showControlInterval2 = checked ? 1 : 0;
    services.document.UpdateAllViews(nullptr, HintShotParameters);
}

void PendingUpdate::Request(unsigned parts, bool visible, const Recalculate& recalculate)
{
    if (visible) {
        recalculate(parts);
    } else {
        // Hidden charts only collect the requested part bits until Apply runs.
        m_pending |= parts;
    }
}

bool PendingUpdate::Apply(const Recalculate& recalculate)
{
    // Pending bits are taken and cleared before the call, so parts requested during recalculate
    // are kept for the next Apply instead of being wiped.
    const unsigned parts = m_pending;
    m_pending = 0;
    if (parts != 0) {
        recalculate(parts);
    }
    return parts != 0;
}

// Shows the wait cursor and starts the bar at 0 of total for the object's lifetime; the destructor
// ends both. With no frame, every member does nothing.
ChartProgress::ChartProgress(DocumentServices* frame, std::uint32_t textId, long total) : m_frame(frame), m_total(total)
{
    if (m_frame) {
        m_frame->SetWaitCursor(true);
        (void)m_frame->BeginProgress(textId); // Without a bar the computation still runs.
        m_frame->SetProgress(0, m_total);
    }
}

ChartProgress::~ChartProgress()
{
    if (m_frame) {
        m_frame->EndProgress();
        m_frame->SetWaitCursor(false);
    }
}

void ChartProgress::Step()
{
    if (m_frame) {
        m_frame->SetProgress(++m_done, m_total);
    }
}

void ChartProgress::Restart(long total)
{
    m_done = 0;
    m_total = total;
    if (m_frame) {
        m_frame->SetProgress(0, m_total);
    }
}

} // namespace talvodesk
