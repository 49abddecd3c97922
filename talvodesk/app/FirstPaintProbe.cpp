/*
 * When an environment variable names an open descriptor, this installs an application-wide event
 * filter that waits for the first paint of a widget inside a main window. On the next turn of the
 * event loop it writes one byte, blocks until the peer answers or closes, closes the descriptor
 * and quits the message loop.
 */
#include "talvodesk/app/FirstPaintProbe.h"

#include "talvodesk/app/MessageLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace talvodesk::app {

namespace {

class FirstPaintProbe final : public QObject {
public:
    explicit FirstPaintProbe(int fd) : QObject(QCoreApplication::instance()), m_fd(fd) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only paints of widgets whose top-level window is a QMainWindow count.
        if (event->type() != QEvent::Paint || !watched->isWidgetType() ||
            !qobject_cast<QMainWindow*>(static_cast<QWidget*>(watched)->window())) {
            return false;
        }
        // The filter removes itself, so it fires once.
        QCoreApplication::instance()->removeEventFilter(this);
        // Queued, so that the byte goes once the whole window has painted.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const char painted = 1;
                [[maybe_unused]] const ssize_t written = ::write(m_fd, &painted, 1);
                // The benchmark reads this process's memory while it still runs, then answers or closes its end.
                char answer = 0;
                // Only EINTR retries; a byte, end of file or any other error ends the wait.
                while (::read(m_fd, &answer, 1) < 0 && errno == EINTR) {
                }
                ::close(m_fd);
                CMessageLoop2::Quit(0);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    int m_fd;
};

} // namespace

void InstallFirstPaintProbe()
{
    const char* fd = std::getenv("TALVO_FIRST_PAINT_FD");
    if (fd == nullptr || *fd == '\0') {
        return;
    }
    char* end = nullptr;
    const long number = std::strtol(fd, &end, 10);
    // The whole string must be a decimal number naming an open descriptor.
    if (*end != '\0' || number < 0 || ::fcntl(static_cast<int>(number), F_GETFD) < 0) {
        return;
    }
    QCoreApplication::instance()->installEventFilter(new FirstPaintProbe(static_cast<int>(number)));
}

} // namespace talvodesk::app
