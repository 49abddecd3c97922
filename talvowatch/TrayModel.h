#pragma once

#include "catalogcache/CatalogTexts.h"
#include "platform/kernel/Mutex.h"

#include <functional>
#include <string>

namespace talvowatch {

enum class TrayIcon { Idle, Busy, ChangeSeen };

/// What the tray shows: the icon, the number of practices in the catalog, that the catalog is rescanned on a timer
/// when folder changes cannot be watched, and what keeps the catalog folder from being indexed. It lives without a
/// tray too (a desktop may have none). The observer hears of a change only when the tray has taken a snapshot
/// since the last one it heard of, so that an index of thousands of files asks for few redraws.
/// Thread rule: any thread; the observer runs on the thread that made the change, with no lock held.
class TrayModel {
public:
    using Observer = std::function<void()>;

    struct Snapshot {
        TrayIcon icon = TrayIcon::Idle;
        std::u16string tip;
        std::u16string problem;
    };

    /// The tray speaks the language of the texts.
    explicit TrayModel(catalogcache::CatalogTexts texts = {}) : m_texts(std::move(texts)) {}

    catalogcache::CatalogTexts texts() const;
    /// The language switched: the tip and the menu speak the new one. A problem keeps the text it was told in.
    void setTexts(catalogcache::CatalogTexts texts);

    void setObserver(Observer observer);
    void setIcon(TrayIcon icon);
    void setCount(int count);
    void setPeriodicRescan(bool periodic);
    /// A sentence naming what is wrong with the catalog folder; empty when nothing is.
    void setProblem(std::u16string problem);
    std::u16string problem() const;

    TrayIcon icon() const;
    /// "Talvo catalog - %i file(s)", "busy" after "catalog" unless the icon is the idle one, then the periodic rescan
    /// and the problem on lines of their own.
    std::u16string tip() const;
    /// What the tray is to show now; the next change notifies the observer again.
    Snapshot takeSnapshot();

private:
    void changed();
    std::u16string tipLocked() const TALVO_REQUIRES(m_mutex);

    mutable platform::kernel::Mutex m_mutex;
    catalogcache::CatalogTexts m_texts TALVO_GUARDED_BY(m_mutex);
    Observer m_observer TALVO_GUARDED_BY(m_mutex);
    TrayIcon m_icon TALVO_GUARDED_BY(m_mutex) = TrayIcon::Idle;
    int m_count TALVO_GUARDED_BY(m_mutex) = 0;
    bool m_periodic TALVO_GUARDED_BY(m_mutex) = false;
    std::u16string m_problem TALVO_GUARDED_BY(m_mutex);
    bool m_notified TALVO_GUARDED_BY(m_mutex) = false; // The observer has heard of a change not yet taken.
};

} // namespace talvowatch
