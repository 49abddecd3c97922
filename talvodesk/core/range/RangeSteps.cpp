/*
 * Runs the waiting steps of a range sequence. Each Wait call reports whether its step is done and
 * can be called again: timing starts at the first call in the current state, and the call writes
 * what is left to the status pane, or clears the pane once done. NextRangeState moves to another
 * state and forgets both the start time and any continue choice. chooseContinue counts only after
 * WaitContinue has begun waiting in the same state.
 */
#include "talvodesk/core/range/RangeSteps.h"

#include "talvodesk/core/options/TextFormat.h"
#include "talvodesk/core/options/ViewStrings.h"

#include "interfaces/talvodata/IShotCollection.h"

#include "platform/time/Clock.h"

#include <algorithm>

namespace talvodesk {

namespace {

/// A format with two integer conversions, filled in turn; empty for a text of another shape.
std::u16string formatTwoIntegers(std::u16string_view format, int first, int second)
{
    std::size_t conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') {
            continue;
        }
        // A doubled '%' is a literal percent sign, not a conversion, so it is skipped.
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            ++i;
            continue;
        }
        // At the second conversion, index i splits the format. For "%d s or %d shots", i is 8: the
        // prefix formats first and the rest formats second.
        if (++conversions == 2) {
            std::u16string text;
            AppendFormattedInt(text, first, /*notAvailable=*/false, format.substr(0, i));
            // If the prefix produced nothing, no text is returned at all.
            if (text.empty()) {
                return {};
            }
            AppendFormattedInt(text, second, /*notAvailable=*/false, format.substr(i));
            return text;
        }
    }
    return {};
}

} // namespace

RangeSteps::RangeSteps(platform::time::Clock& clock, std::function<std::u16string_view(std::uint32_t id)> texts,
                       StatusPane statusPane)
    : m_clock(clock), m_texts(std::move(texts)), m_statusPane(std::move(statusPane))
{
}

void RangeSteps::NextRangeState(int state)
{
    m_ownerThread.assertOwnerThread();
    // A negative state steps to the next one, so 3 becomes 4. Any other value is taken as given.
    m_rangeState = state < 0 ? m_rangeState + 1 : state;
    // Forgetting the start makes the next wait time itself from its first call in this state.
    m_stepStart.reset();
    m_waitingForContinue = false;
    m_continueChosen = false;
}

bool RangeSteps::WaitElapsed(DWORD ms)
{
    const std::uint32_t passed = elapsed();
    const bool done = passed >= ms;
    std::u16string left;
    if (!done) {
        // Seconds left are truncated: 5000 ms with 1200 passed shows 3.
        AppendFormattedInt(left, static_cast<int>((ms - passed) / 1000), /*notAvailable=*/false,
                           text(strings::kSecondsLeftText));
    }
    return finishTimedWait(done, left);
}

bool RangeSteps::WaitShotsOrTime(DWORD ms, LONG shots, IShotCollection* collection)
{
    const std::uint32_t passed = elapsed();
    LONG count = 0;
    // No collection, or a failed count, is treated as no shots, so only time can end the step.
    if (!collection || FAILED(collection->get_Count(&count))) {
        count = 0;
    }
    const bool done = passed >= ms || count >= shots;
    std::u16string left;
    if (!done) {
        left = formatTwoIntegers(text(strings::kSecondsOrShotsLeftText), static_cast<int>((ms - passed) / 1000),
                                 std::max(0, shots - count));
    }
    return finishTimedWait(done, left);
}

bool RangeSteps::WaitContinue()
{
    m_ownerThread.assertOwnerThread();
    // Continue is taken only while waiting, so the call that starts the waiting always answers no.
    m_waitingForContinue = true;
    return finish(m_continueChosen, text(strings::kClickContinueText));
}

bool RangeSteps::chooseContinue()
{
    m_ownerThread.assertOwnerThread();
    if (!m_waitingForContinue) {
        return false;
    }
    m_continueChosen = true;
    return true;
}

std::uint32_t RangeSteps::elapsed()
{
    m_ownerThread.assertOwnerThread();
    const auto now = static_cast<std::uint32_t>(m_clock.steadyNow().count());
    if (!m_stepStart) {
        m_stepStart = now;
    }
    // Unsigned subtraction gives the right difference even if the 32-bit cut of the clock value
    // wraps between the two readings.
    return now - *m_stepStart;
}

bool RangeSteps::finish(bool done, const std::u16string& left)
{
    m_statusPane(done ? std::u16string() : left);
    return done;
}

bool RangeSteps::finishTimedWait(bool done, const std::u16string& left)
{
    if (done) {
        // Resetting on completion lets a later wait in the same state start its own timing.
        m_stepStart.reset();
    }
    return finish(done, left);
}

std::u16string RangeSteps::text(std::uint32_t id) const
{
    return std::u16string(m_texts(id));
}

} // namespace talvodesk
