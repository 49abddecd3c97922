/*
 * Keeps the tray's state under one mutex. Each setter stores its value and then calls changed,
 * which notifies the observer at most once until takeSnapshot clears the flag, so many changes
 * between two redraws cost one call.
 */
#include "talvowatch/TrayModel.h"

#include "catalogcache/CatalogEnglish.h"
#include "platform/com/Bstr.h"

namespace talvowatch {

using platform::kernel::LockGuard;
using platform::kernel::Mutex;

void TrayModel::setObserver(Observer observer)
{
    const LockGuard lock(m_mutex);
    m_observer = std::move(observer);
}

void TrayModel::setIcon(TrayIcon icon)
{
    {
        const LockGuard lock(m_mutex);
        m_icon = icon;
    }
    changed();
}

void TrayModel::setCount(int count)
{
    {
        const LockGuard lock(m_mutex);
        m_count = count;
    }
    changed();
}

void TrayModel::setPeriodicRescan(bool periodic)
{
    {
        const LockGuard lock(m_mutex);
        m_periodic = periodic;
    }
    changed();
}

catalogcache::CatalogTexts TrayModel::texts() const
{
    const LockGuard lock(m_mutex);
    return m_texts;
}

void TrayModel::setTexts(catalogcache::CatalogTexts texts)
{
    {
        const LockGuard lock(m_mutex);
        m_texts = std::move(texts);
    }
    changed();
}

void TrayModel::setProblem(std::u16string problem)
{
    {
        const LockGuard lock(m_mutex);
        if (m_problem == problem) {
            // An unchanged problem neither stores nor notifies.
            return;
        }
        m_problem = std::move(problem);
    }
    changed();
}

std::u16string TrayModel::problem() const
{
    const LockGuard lock(m_mutex);
    return m_problem;
}

TrayIcon TrayModel::icon() const
{
    const LockGuard lock(m_mutex);
    return m_icon;
}

std::u16string TrayModel::tip() const
{
    const LockGuard lock(m_mutex);
    return tipLocked();
}

TrayModel::Snapshot TrayModel::takeSnapshot()
{
    const LockGuard lock(m_mutex);
    m_notified = false;
    return Snapshot{m_icon, tipLocked(), m_problem};
}

std::u16string TrayModel::tipLocked() const
{
    using namespace catalogcache;
    const std::u16string count = platform::com::utf8ToUtf16(std::to_string(m_count));
    // With a count of 3 and the idle icon, the tip is the idle text formatted with "3"; any other
    // icon takes the busy text.
    std::u16string tip = m_texts.format(m_icon == TrayIcon::Idle ? kTrayTipText : kTrayBusyTipText, {count});
    if (m_periodic) {
        tip += u'\n';
        tip += m_texts.text(kPeriodicRescanText);
    }
    if (!m_problem.empty()) {
        tip += u'\n';
        tip += m_problem;
    }
    return tip;
}

void TrayModel::changed()
{
    Observer observer;
    {
        const LockGuard lock(m_mutex);
        if (m_notified) {
            return;
        }
        // The flag is set only when an observer exists, so changes made before setObserver do not
        // hold back its first notification.
        m_notified = static_cast<bool>(m_observer);
        observer = m_observer;
    }
    if (observer) {
        // Called outside the lock on a copy, so the observer may call takeSnapshot or any getter
        // without deadlock, and a setObserver on another thread does not disturb this call.
        observer();
    }
}

} // namespace talvowatch
