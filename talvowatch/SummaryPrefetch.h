#pragma once

#include "platform/com/Result.h"
#include "platform/kernel/Mutex.h"
#include "talvodata/DocumentSummary.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace platform::kernel {
class Thread;
}

namespace talvowatch {

/// Reads the saved summaries of a list of practice files on helper threads, a window ahead of the one thread that
/// takes them in list order: the kernel then has several reads in flight, and the reading runs beside what the
/// taker does with each summary. The list may still grow while the helpers read, so that they start while the
/// catalog is being listed. While the file it wants is being read, the taker reads ahead itself.
/// Thread rule: add() and take() on one thread; create and destroy on that thread too.
class SummaryPrefetch {
public:
    /// How many files the helpers may read ahead of the taker: while the catalog is listed they fill it.
    static constexpr std::size_t kWindow = 256;
    /// The helpers an index starts. Reads of files out of the page cache wait on the disk, so helpers beyond the
    /// processors still gain: four reads in flight take about a third off a cold index on two processors.
    static constexpr std::size_t kIndexHelpers = 3;

    /// Up to `helpers` threads will read, fewer when the system cannot start them or the list stays short.
    explicit SummaryPrefetch(std::size_t helpers);
    /// Waits for the helpers' reads under way; none starts another.
    ~SummaryPrefetch();
    SummaryPrefetch(const SummaryPrefetch&) = delete;
    SummaryPrefetch& operator=(const SummaryPrefetch&) = delete;

    /// Puts `path` at the end of the list.
    void add(std::filesystem::path path);
    /// What talvodata::readSavedSummary gives for the file at `index` of the list, which counts up from 0 by one.
    platform::Result<talvodata::DocumentSummary> take(std::size_t index);

private:
    using Summary = platform::Result<talvodata::DocumentSummary>;
    void help();
    /// Reads the next file nobody has started on, the lock released meanwhile.
    void readNext() TALVO_REQUIRES(m_mutex);
    /// Every file read and not yet taken lies within the window from the one the taker wants: one slot each.
    std::optional<Summary>& slot(std::size_t index) TALVO_REQUIRES(m_mutex) { return m_read[index % kWindow]; }

    const std::size_t m_helperLimit;
    platform::kernel::Mutex m_mutex;
    std::deque<std::filesystem::path> m_paths TALVO_GUARDED_BY(m_mutex); // A path stays put while it is read.
    std::condition_variable_any m_changed;
    std::array<std::optional<Summary>, kWindow> m_read TALVO_GUARDED_BY(m_mutex); // Until taken.
    std::size_t m_next TALVO_GUARDED_BY(m_mutex) = 0;   // The first file nobody has started on.
    std::size_t m_taking TALVO_GUARDED_BY(m_mutex) = 0; // The file the taker wants.
    std::size_t m_helpersWaiting TALVO_GUARDED_BY(m_mutex) = 0;
    bool m_takerWaits TALVO_GUARDED_BY(m_mutex) = false;
    bool m_stopping TALVO_GUARDED_BY(m_mutex) = false;
    std::vector<std::unique_ptr<platform::kernel::Thread>> m_helpers;
    bool m_helpersFailed = false; // The system would start no more.
};

} // namespace talvowatch
