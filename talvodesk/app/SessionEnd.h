#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform::kernel {
class SignalPipe;
}

namespace talvodesk {

/// Turns the end of the desktop session into one call on the main thread: SIGTERM and SIGHUP, which the desktop
/// sends at logout and shutdown, through a self-pipe, and the quit Qt is told by the session manager. The session
/// manager's request to commit data, which comes before a logout that may still be cancelled, is a call of its own.
/// The signals' earlier handlers come back when it goes. Main thread only; one at a time.
class SessionEnd final : public QObject {
public:
    SessionEnd(std::function<void()> onEnd, std::function<void()> onCommitData);
    ~SessionEnd() override;
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeSignals();

    std::function<void()> m_onCommitData;
    std::function<void()> m_onEnd;
    std::unique_ptr<platform::kernel::SignalPipe> m_signals;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace talvodesk
