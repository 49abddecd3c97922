#include "talvodesk/app/SessionEnd.h"

#include "platform/kernel/SignalPipe.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>

namespace talvodesk {

SessionEnd::SessionEnd(std::function<void()> onEnd, std::function<void()> onCommitData)
    : m_onCommitData(std::move(onCommitData)), m_onEnd(std::move(onEnd))
{
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { m_onCommitData(); });
    qGuiApp->installEventFilter(this);
    auto caught = platform::kernel::SignalPipe::catchSignals({SIGTERM, SIGHUP});
    if (!caught) {
        return; // The signals keep ending the program at once, as without this.
    }
    m_signals = std::move(caught).value();
    m_notifier = new QSocketNotifier(m_signals->readEnd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionEnd::takeSignals);
}

SessionEnd::~SessionEnd()
{
    // The notifier goes before the pipe it watches.
    delete m_notifier;
}

bool SessionEnd::eventFilter(QObject* watched, QEvent* event)
{
    // The session manager's end reaches Qt as a quit sent to the application, which would close the windows as the
    // user does, with questions nobody answers. The program never quits that way itself: its loop ends on its own.
    if (watched == qGuiApp && event->type() == QEvent::Quit) {
        m_onEnd();
        return true;
    }
    return false;
}

void SessionEnd::takeSignals()
{
    m_signals->drain();
    m_onEnd();
}

} // namespace talvodesk
