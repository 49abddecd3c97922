#include "talvowatch/SummaryPrefetch.h"

#include "platform/kernel/Thread.h"

#include <algorithm>
#include <utility>

namespace talvowatch {

using platform::kernel::LockGuard;

SummaryPrefetch::SummaryPrefetch(std::size_t helpers) : m_helperLimit(helpers) {}

SummaryPrefetch::~SummaryPrefetch()
{
    {
        const LockGuard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_helpers.clear();
}

void SummaryPrefetch::add(std::filesystem::path path)
{
    std::size_t listed = 0;
    {
        const LockGuard lock(m_mutex);
        m_paths.push_back(std::move(path));
        listed = m_paths.size();
        if (m_helpersWaiting > 0 && m_next < m_taking + kWindow / 2) {
            m_changed.notify_all();
        }
    }
    // A helper for a file or two costs more to start than it saves.
    if (m_helpers.size() < m_helperLimit && listed >= 2 * (m_helpers.size() + 1) && !m_helpersFailed) {
        auto helper =
            platform::kernel::Thread::start([this](platform::kernel::Event& /*stopEvent: m_stopping*/) { help(); });
        if (helper) {
            m_helpers.push_back(std::move(helper).value());
        } else {
            m_helpersFailed = true; // The taker reads what no helper does.
        }
    }
}

void SummaryPrefetch::help()
{
    const LockGuard lock(m_mutex);
    for (;;) {
        if (m_next >= m_taking + kWindow || m_next == m_paths.size()) {
            // The window is full, or nothing more is listed yet: the taker wakes the helpers once half of the
            // window is taken, not at every file.
            ++m_helpersWaiting;
            m_changed.wait(m_mutex, [this]() TALVO_REQUIRES(m_mutex) {
                return m_stopping || (m_next < m_paths.size() && m_next < m_taking + kWindow / 2);
            });
            --m_helpersWaiting;
        }
        if (m_stopping) {
            return;
        }
        readNext();
    }
}

void SummaryPrefetch::readNext()
{
    const std::size_t index = m_next++;
    const std::filesystem::path& path = m_paths[index];
    m_mutex.unlock();
    Summary summary = talvodata::readSavedSummary(path);
    m_mutex.lock();
    slot(index).emplace(std::move(summary));
    if (index == m_taking && m_takerWaits) {
        m_changed.notify_all();
    }
}

platform::Result<talvodata::DocumentSummary> SummaryPrefetch::take(std::size_t index)
{
    const LockGuard lock(m_mutex);
    m_taking = index;
    if (m_helpersWaiting > 0 && m_next < m_taking + kWindow / 2) {
        m_changed.notify_all();
    }
    // While a helper reads this file, the taker reads the next nobody has started on, rather than sleep.
    std::optional<Summary>& wanted = slot(index);
    while (!wanted && m_next < std::min(m_paths.size(), index + kWindow)) {
        readNext();
    }
    if (!wanted) {
        m_takerWaits = true;
        m_changed.wait(m_mutex, [&]() TALVO_REQUIRES(m_mutex) { return wanted.has_value(); });
        m_takerWaits = false;
    }
    Summary summary = std::move(*wanted);
    wanted.reset();
    return summary;
}

} // namespace talvowatch
