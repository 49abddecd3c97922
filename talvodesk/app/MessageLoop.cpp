/*
 * Runs a Qt event loop with idle handlers attached. Run installs the object as an application-wide
 * event filter, so every event passes eventFilter. eventFilter maps the event to a message number
 * through messageOf, and when IsIdleMessage accepts that number it resets the idle count and
 * schedules a zero-delay timer. runIdle then calls each handler with the count and schedules
 * itself again while any handler asks for more. s_running holds the innermost running loop so the
 * static Quit can reach it, and a nested Run puts the outer loop back when it returns.
 */
#include "talvodesk/app/MessageLoop.h"

#include "talvodesk/core/program/IdleRule.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <utility>

namespace talvodesk::app {

namespace {

// Every event kind the switch does not name maps to kAnyOther, so the idle rule sees all of them
// as one kind.
constexpr std::uint32_t kPaint = 0x000F;
constexpr std::uint32_t kNonClientMouseMove = 0x00A0;
constexpr std::uint32_t kTimer = 0x0113;
constexpr std::uint32_t kMouseMove = 0x0200;
constexpr std::uint32_t kAnyOther = 0x0400;

// The innermost loop inside Run; null when no Run is active, which makes Quit do nothing.
QEventLoop* s_running = nullptr;

} // namespace

std::uint32_t CMessageLoop2::messageOf(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
        return kPaint;
    case QEvent::Timer:
        return kTimer;
    case QEvent::MouseMove:
    case QEvent::HoverMove:
        return kMouseMove;
    case QEvent::NonClientAreaMouseMove:
        return kNonClientMouseMove;
    default:
        return kAnyOther;
    }
}

void CMessageLoop2::addIdleHandler(std::function<bool(int)> handler)
{
    m_idleHandlers.push_back(std::move(handler));
}

int CMessageLoop2::Run()
{
    QCoreApplication::instance()->installEventFilter(this);
    scheduleIdle();
    QEventLoop loop;
    // The outer loop is saved so that after a nested Run returns, Quit again ends the loop that is
    // still running.
    QEventLoop* const outer = std::exchange(s_running, &loop);
    const int code = loop.exec();
    s_running = outer;
    QCoreApplication::instance()->removeEventFilter(this);
    return code;
}

void CMessageLoop2::Quit(int code)
{
    if (s_running) {
        s_running->exit(code);
    }
}

bool CMessageLoop2::eventFilter(QObject* watched, QEvent* event)
{
    // The loop's own idle call is not a message of the program.
    if (watched != this && IsIdleMessage(messageOf(*event))) {
        // The count starts again at 0 after each qualifying event, so handlers see a fresh idle
        // stretch.
        m_idle = true;
        m_count = 0;
        scheduleIdle();
    }
    // The filter never swallows an event; it only watches.
    return QObject::eventFilter(watched, event);
}

void CMessageLoop2::scheduleIdle()
{
    // m_scheduled keeps at most one zero timer pending, and with no handlers nothing is scheduled
    // at all.
    if (m_scheduled || m_idleHandlers.empty()) {
        return;
    }
    m_scheduled = true;
    // A zero timer runs once the queue is empty; being a timer, it does not restart idling itself.
    QTimer::singleShot(0, this, &CMessageLoop2::runIdle);
}

void CMessageLoop2::runIdle()
{
    m_scheduled = false;
    // Idling already ended because every handler answered false, and no qualifying event has come
    // since.
    if (!m_idle) {
        return;
    }
    bool more = false;
    for (const auto& handler : m_idleHandlers) {
        // The handler is called before the || is tested, so every handler runs even after an
        // earlier one wants more; answers true then false still give more = true.
        more = handler(m_count) || more;
    }
    ++m_count;
    // When all handlers answer false, idling stays off until eventFilter sets m_idle again.
    m_idle = more;
    if (more) {
        scheduleIdle();
    }
}

} // namespace talvodesk::app
