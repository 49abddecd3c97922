/*
 * Shows a TrayModel in the desktop tray with Qt. The constructor builds the menu, one icon per
 * state and a single-shot timer, then gives the model an observer that only queues a timer start
 * onto this object's thread. When the timer fires, refresh takes one snapshot and changes only the
 * icon, tip or message that differ from the snapshot last shown. A language switch reaches
 * useLanguage, which swaps the model's texts and renames the menu.
 */
#include "talvowatch/app/SystemTray.h"

#include "catalogcache/CatalogEnglish.h"
#include "platform/lang/LanguageChoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>

namespace talvowatch {

namespace {

// The catalog browser program; the watcher opens it when it is installed beside the watcher or on the path.
constexpr char kBrowserProgram[] = "talvo-catalog";
// The tray shows the model at most this often: a count that runs through thousands is read, not watched.
constexpr int kRefreshMs = 250;

// Draws a 32×32 disc with a white centre: green for Idle, amber for Busy and blue for any other
// state. The constructor draws each state once.
QIcon iconFor(TrayIcon state)
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    const QColor fill = state == TrayIcon::Idle   ? QColor(0x2e, 0x8b, 0x57)
                        : state == TrayIcon::Busy ? QColor(0xe0, 0x9a, 0x1a)
                                                  : QColor(0x1e, 0x6f, 0xd0);
    painter.setBrush(fill);
    painter.drawEllipse(3, 3, 26, 26);
    painter.setBrush(Qt::white);
    painter.drawEllipse(12, 12, 8, 8);
    return QIcon(picture);
}

} // namespace

QString SystemTray::text(std::uint32_t id) const
{
    return QString::fromStdU16String(m_model.texts().text(id));
}

SystemTray::SystemTray(TrayModel& model)
    : m_model(model), m_menu(std::make_unique<QMenu>()), m_tray(new QSystemTrayIcon(this)),
      m_refresh(new QTimer(this)), m_icons{iconFor(TrayIcon::Idle), iconFor(TrayIcon::Busy),
                                           iconFor(TrayIcon::ChangeSeen)},
      m_language([this](std::uint32_t lcid) { useLanguage(lcid); })
{
    m_openCatalog = m_menu->addAction(QString(), this, &SystemTray::openCatalogBrowser);
    m_menu->addSeparator();
    m_quit = m_menu->addAction(QString(), QCoreApplication::instance(), &QCoreApplication::quit);
    nameMenu();
    m_tray->setContextMenu(m_menu.get());
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick) {
            openCatalogBrowser();
        }
    });
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(kRefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &SystemTray::refresh);
    // The model may call this on any thread; the queued call starts the timer on the GUI thread,
    // and the one refresh it brings shows every notice that came meanwhile.
    m_model.setObserver(
        [this] { QMetaObject::invokeMethod(m_refresh, qOverload<>(&QTimer::start), Qt::QueuedConnection); });
    m_tray->setIcon(m_icons[static_cast<std::size_t>(m_shown.icon)]);
    // Shown even without a tray: Qt adds a visible icon to a tray that appears later.
    m_tray->show();
    refresh();
}

SystemTray::~SystemTray()
{
    // Cleared first, so that a notice arriving during destruction no longer posts a start to the
    // timer being destroyed.
    m_model.setObserver({});
}

void SystemTray::useLanguage(std::uint32_t lcid)
{
    m_model.setTexts(catalogcache::CatalogTexts::forLocale(lcid)); // The tip follows on the model's notice.
    nameMenu();
}

void SystemTray::nameMenu()
{
    m_openCatalog->setText(text(catalogcache::kOpenCatalogText));
    m_quit->setText(text(catalogcache::kQuitText));
    m_menu->setLayoutDirection(platform::lang::readsRightToLeft(m_language.locale()) ? Qt::RightToLeft
                                                                                     : Qt::LeftToRight);
}

void SystemTray::refresh()
{
    const TrayModel::Snapshot now = m_model.takeSnapshot();
    if (now.icon != m_shown.icon) {
        m_tray->setIcon(m_icons[static_cast<std::size_t>(now.icon)]);
    }
    if (now.tip != m_shown.tip) {
        m_tray->setToolTip(QString::fromStdU16String(now.tip));
    }
    // A message appears only when the problem turns to a new, non-empty text and the desktop can
    // show messages. A repeated or cleared problem shows nothing.
    if (now.problem != m_shown.problem && !now.problem.empty() && QSystemTrayIcon::supportsMessages()) {
        m_tray->showMessage(text(catalogcache::kCatalogCaptionText), QString::fromStdU16String(now.problem),
                            QSystemTrayIcon::Warning);
    }
    m_shown = now;
}

void SystemTray::openCatalogBrowser() const
{
    // A browser beside the watcher's own executable comes first, and the PATH is searched only
    // when that one cannot be run. When neither is found, nothing starts.
    QString program = QDir(QCoreApplication::applicationDirPath()).filePath(kBrowserProgram);
    if (!QFileInfo(program).isExecutable()) {
        program = QStandardPaths::findExecutable(kBrowserProgram);
    }
    if (!program.isEmpty()) {
        QProcess::startDetached(program, {});
    }
}

} // namespace talvowatch
