#include "talvodesk/app/SessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace talvodesk {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

/// The write end of the self-pipe, for the handler: a lock-free atomic is safe to read in a signal handler.
std::atomic<int> s_writeEnd{-1};

extern "C" void noteSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    (void)::write(s_writeEnd.load(), &byte, 1); // A full pipe already holds a note of the end.
    errno = saved;
}

} // namespace

SessionEnd::SessionEnd(std::function<void()> onEnd, std::function<void()> onCommitData)
    : m_onCommitData(std::move(onCommitData)), m_onEnd(std::move(onEnd))
{
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { m_onCommitData(); });
    qGuiApp->installEventFilter(this);
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return; // The signals keep ending the program at once, as without this.
    }
    s_writeEnd.store(m_pipe[1]);
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionEnd::takeSignals);
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) {
        (void)::sigaction(kSignals[i], &action, &m_previous[i]); // Cannot fail for these signals.
    }
}

SessionEnd::~SessionEnd()
{
    if (m_pipe[0] < 0) {
        return;
    }
    for (int i = 0; i < 2; ++i) {
        (void)::sigaction(kSignals[i], &m_previous[i], nullptr); // Cannot fail for these signals.
    }
    s_writeEnd.store(-1);
    delete m_notifier;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

bool SessionEnd::eventFilter(QObject* watched, QEvent* event)
{
    // The session manager's end reaches Qt as a quit from the window system, which would close the windows as the
    // user does, with questions nobody answers.
    if (watched == qGuiApp && event->type() == QEvent::Quit && event->spontaneous()) {
        m_onEnd();
        return true;
    }
    return false;
}

void SessionEnd::takeSignals()
{
    char notes[64];
    while (::read(m_pipe[0], notes, sizeof notes) > 0) {
    }
    m_onEnd();
}

} // namespace talvodesk
