/*
 * Main window of the program. It creates one action per command-table entry, builds the menus and
 * tool bars over those actions, builds the series pane and a stack of views, and ties them to the
 * practice document, the running practice and the device lifecycle. Commands arrive from menus,
 * buttons, keys or posted requests and all go through runCommand. runCommand dispatches each one
 * through the language switch or the handler table, then recomputes every action's enabled and
 * checked state from a fresh snapshot. Document hints and timer ticks both reach m_hints, and a
 * single-shot QTimer is re-armed to the nearest FrameTimers deadline after each of them. An
 * application-wide event filter sees keys before Qt's shortcuts do, and shutDown saves the window
 * settings and releases the server monitor.
 */
#include "talvodesk/app/MainFrame.h"

#include "platform/fs/ProgramFolder.h"
#include "talvodesk/app/FrameDialogs.h"
#include "talvodesk/app/FramePrinting.h"
#include "talvodesk/app/KeyNames.h"
#include "talvodesk/app/MenuLayout.h"
#include "talvodesk/app/MessageBoxes.h"
#include "talvodesk/app/ResText.h"
#include "talvodesk/app/WindowHelpers.h"
#include "talvodesk/core/document/ShotFacts.h"
#include "talvodesk/core/frame/BandLayout.h"
#include "talvodesk/core/frame/Caption.h"
#include "talvodesk/core/frame/CommandTable.h"
#include "talvodesk/core/frame/FrameCommands.h"
#include "talvodesk/core/frame/FrameKeys.h"
#include "talvodesk/core/frame/HelpPages.h"
#include "talvodesk/core/frame/LanguageCommands.h"
#include "talvodesk/core/frame/MenuTrimming.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/core/options/Settings.h"
#include "talvodesk/core/options/StringIds.h"
#include "talvodesk/core/options/TextFormat.h"
#include "talvodesk/core/options/ViewStrings.h"
#include "talvodesk/core/program/ServerLockMonitor.h"
#include "talvodesk/core/sound/SoundPlayback.h"
#include "talvodesk/views/CoordinationView.h"
#include "talvodesk/views/DistanceView.h"
#include "talvodesk/views/InfoView.h"
#include "talvodesk/views/ProbabilityView.h"
#include "talvodesk/views/ReportViews.h"
#include "talvodesk/views/SeriesView.h"
#include "talvodesk/views/SpeedView.h"
#include "talvodesk/views/TimeIntervalsView.h"
#include "talvodesk/views/TimeShiftView.h"
#include "talvodesk/views/TraceView.h"
#include "talvodesk/views/VirtualKey.h"

#include "interfaces/talvolink/Guids.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassTable.h"
#include "platform/fs/ReadFile.h"
#include "platform/time/Clock.h"
#include "platform/ui/QtText.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QSocketNotifier>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>
#include <utility>

namespace talvodesk {

namespace {

// Fixed pixel width of the status-bar progress bar; SetProgress also uses it as the resolution at
// which a change is worth drawing.
constexpr int kProgressWidth = 150;

// The Qt path goes through toStdString, so it reaches the filesystem path as UTF-8 bytes.
std::filesystem::path localPath(const QString& path)
{
    return std::filesystem::path(path.toStdString());
}

/// The views that need expert mode.
bool isExpertView(cmd::Id id)
{
    // Every view except Info, Trace and Distance counts as expert. onView refuses the expert ones
    // outside advanced mode, and applyExpertMode switches away from them when the mode is left.
    return id != cmd::ViewInfo && id != cmd::ViewTrace && id != cmd::ViewDistance;
}

/// A widget in which Space and Enter belong to the text being typed.
bool isTextEntry(const QWidget* widget)
{
    if (!widget) {
        return false;
    }
    // A combo box counts only when editable; a plain list combo lets Space and Enter reach the
    // frame's commands.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return combo->isEditable();
    }
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// Commands whose actions, and the tool-bar buttons copied from them, get a check mark. Language
// actions are made checkable separately in createActions.
constexpr cmd::Id kCheckable[] = {
    cmd::Replay,
    cmd::ReplayAll,
    cmd::Prone,
    cmd::Standing,
    cmd::Kneeling,
    cmd::ExpertMode,
    cmd::ShotList,
    cmd::Series,
    cmd::ViewToolbar,
    cmd::ViewStatusBar,
    cmd::DisplaySightings,
    cmd::DisplayAllTraces,
    cmd::DisplayHiddenShots,
    cmd::FullScreen,
    cmd::Sound,
    cmd::ViewInfo,
    cmd::ViewTrace,
    cmd::ViewDistance,
    cmd::ViewCoordination,
    cmd::ViewShift,
    cmd::ViewSpeed,
    cmd::ViewIntervals,
    cmd::ViewProbability,
};

/// The live-data server at its usual socket; null when it cannot serve there (another program does).
std::unique_ptr<LiveDataServer> openLiveData()
{
    // Without a usable socket path, or when the server cannot be created there, the frame runs
    // without live data and no socket notifier is made.
    auto path = LiveDataServer::defaultSocketPath();
    if (!path) {
        return nullptr;
    }
    auto server = LiveDataServer::create(*path);
    return server ? std::move(*server) : nullptr;
}

// Object names of the stacked views, in the order the pages are added. switchToView turns a
// command into a page index by its position in cmd::kViews, so both lists must keep the same
// order.
const char* const kViewNames[] = {"InfoView",      "TraceView", "DistanceView",      "CoordinationView",
                                  "TimeShiftView", "SpeedView", "TimeIntervalsView", "ProbabilityView"};

} // namespace

// Members are built in declaration order: m_root must exist before the document takes a pointer
// into it, and the document before the practice, range steps and lifecycle that hold it.
MainFrame::MainFrame(Services services)
    : m_services(services), m_root(OpenSettingsRoot()),
      m_data(TalvoDataServices{this, m_root ? &*m_root : nullptr, &services.module, {}}), m_live(openLiveData()),
      m_practice({m_data, services.options, services.clock, this, m_live.get()}),
      m_pacing(services.clock,
               [this] {
                   // Queued, so the range step runs later from the event loop rather than inside
                   // the pacing callback. The callback returns whether the post was accepted.
                   return QMetaObject::invokeMethod(
                       this, [this] { m_range.OnRangeCommandStep(); }, Qt::QueuedConnection);
               }),
      m_rangeSteps(
          services.clock, [&module = services.module](std::uint32_t id) { return module.LoadString(id); },
          [this](const std::u16string& status) { SetStatusText(status); }),
      m_range(m_rangeSteps, m_pacing, m_data, *this),
      m_lifecycle({m_data, m_practice, *this, services.clock, m_root ? &*m_root : nullptr}), m_timers(services.clock),
      m_hints(m_timers, services.options, *this)
{
    // The frame registers as one of the document's views, so every broadcast hint also reaches its
    // OnUpdate.
    m_data.AddView(this);
    if (m_live) {
        // Each time the live-data socket becomes readable, one serve call is made on the Qt event
        // loop.
        m_liveNotifier = std::make_unique<QSocketNotifier>(m_live->fd(), QSocketNotifier::Read);
        connect(m_liveNotifier.get(), &QSocketNotifier::activated, this, [this] { m_live->serve(); });
    }
    setWindowTitle(text(strings::kProgramTitle));
    setObjectName(QStringLiteral("MainFrame"));
    // The key-name translator belongs to the frame; useQtLanguage installs it on top of Qt's own
    // translations.
    m_keyNames = new KeyNames(m_services.module, this);
    if (m_root) {
        m_settings = LoadFrameSettings(*m_root);
    }
    // Actions come first, because menus, tool-bar buttons and the panes all look commands up by
    // id.
    createActions();
    buildMenus();

    m_mainToolBar =
        makeToolBar(QStringLiteral("MainToolBar"),
                    {cmd::StartPractice, cmd::FileOpen, cmd::FileSave, cmd::Print, cmd::OpenModel, cmd::StopPractice,
                     cmd::Continue, cmd::AdjustSensor, cmd::Match, cmd::Series, cmd::ShotsParameters, cmd::Sound});
    m_previewToolBar = makeToolBar(QStringLiteral("PreviewToolBar"),
                                   {cmd::Print, cmd::PreviewClose, cmd::PreviewNextPage, cmd::PreviewPreviousPage});
    m_previewPageText = new QLabel(m_previewToolBar);
    m_previewPageText->setObjectName(QStringLiteral("PreviewPageText"));
    m_previewToolBar->addWidget(m_previewPageText);
    addToolBar(m_mainToolBar);
    addToolBarBreak();
    addToolBar(m_previewToolBar);
    // The preview bar stays hidden until showPrintPreview puts a preview in the views' place.
    m_previewToolBar->hide();

    // A missing sound output leaves the program silent; it is not reported.
    const HRESULT output = services.soundOutput ? m_sound.Initialize(services.soundOutput()) : m_sound.Initialize();
    // Sound counts as ready only when both the output and its buffer format were accepted. Every
    // sound call passes a null player when it is not ready, and no tone is created.
    m_soundReady = SUCCEEDED(output) && SUCCEEDED(m_sound.SetPrimaryBufferFormat(2, 22050, 16));
    if (m_soundReady) {
        m_tone = CreateStreamedTone(m_sound);
    }

    m_statusText = new QLabel(text(strings::kIdleText), this);
    statusBar()->addWidget(m_statusText, 1);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    // The panes are built after the tone, so the trace view created in makeRightPane gets the
    // tone, or null when sound is not ready.
    m_leftPane = makeLeftPane();
    m_splitter->addWidget(m_leftPane);
    m_splitter->addWidget(makeRightPane());
    // The left pane's width comes from the saved splitter position; the pane stays hidden until
    // openFile first shows it.
    m_splitter->setSizes({static_cast<int>(m_settings.splitterPos), 800});
    m_leftPane->hide();
    setCentralWidget(m_splitter);
    // The report sources and the printer helper are made only now, because they take the views and
    // charts that the panes just created.
    m_reportSources = std::make_unique<ViewReportSources>(
        ViewReportSources::Views{m_data, m_services.module, m_infoView, m_seriesView, m_reportCharts});
    m_printing = std::make_unique<FramePrinting>(FramePrinting::Services{
        m_data, m_services.options, m_services.module, m_services.dialogs, this, m_reportSources.get(),
        m_services.newShots, [this](QWidget* preview) { showPrintPreview(preview); }});

    refreshCommandStates();
    applyExpertVisibility();
    if (!m_services.options.advancedMode) {
        buildMenus();
    }
    // An application-wide filter, so keys typed in any child widget reach eventFilter before Qt's
    // shortcuts. It is removed both here and in shutDown.
    qApp->installEventFilter(this);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MainFrame::onTimer);
    // The first command-state tick; armTimer sets the real QTimer once the event loop runs the
    // hints and commands.
    m_timers.start(FrameTimers::kCommandState, std::chrono::milliseconds(100));
    deliverHint(0);

    m_mainToolBar->setVisible(m_settings.toolBar);
    statusBar()->setVisible(m_settings.statusBar);
    restoreBands();
    // The translator is installed before the mirrored layout, so the key names in menus already
    // follow the module's language.
    useQtLanguage();
    applyMirroredLayout();
    setAcceptDrops(true);

    resize(1024, 720);
}

MainFrame::~MainFrame()
{
    // The views go back in place, so the frame deletes them with itself.
    m_printing->OnClosePrintPreview();
    // Any running practice is stopped before the views it reports to are deleted.
    m_lifecycle.OnStopPractice();
    qApp->removeEventFilter(this);
    m_data.RemoveView(this);
    // The views go before the document and the tone they use.
    delete m_traceView;
    // The graph views leave the document before it goes.
    const QObjectList pages = m_views->children();
    for (QObject* page : pages) {
        delete dynamic_cast<CChartView*>(page);
    }
    delete m_seriesView;
    delete m_infoView;
}

namespace {

std::uint32_t countIfFound(bool found, const platform::com::ComPtr<IShotCollection>& shots)
{
    // A collection that reports a negative count counts as 0, as does a lookup that found nothing.
    return found ? static_cast<std::uint32_t>(std::max(countOf(shots.get()), 0L)) : 0;
}

/// The first match shot's entry time; 0 without one.
std::u16string text16(const platform::com::Bstr& text)
{
    return std::u16string(text.view());
}

} // namespace

std::uint32_t MainFrame::sightingShots()
{
    platform::com::ComPtr<IShotCollection> shots;
    // Without a valid document there are no shots to count, so the collection is never asked.
    return m_data.IsValid() ? countIfFound(m_data.GetSightingShots(shots), shots) : 0;
}

std::uint32_t MainFrame::matchShots()
{
    platform::com::ComPtr<IShotCollection> shots;
    return m_data.IsValid() ? countIfFound(m_data.GetMatchShots(shots), shots) : 0;
}

void MainFrame::OnUpdate(CView*, DocumentHint hint, const HintPayload& payload)
{
    // The practice marks a shot for replay after it made the shot current; the next hint hands the mark over.
    if (m_practice.TakeAutoReplayPending()) {
        m_hints.flags.autoReplayPending = true;
    }
    m_hints.onUpdate(hint, payload);
    // Handling a hint may start or stop timers, so the single QTimer is aimed again at the nearest
    // deadline.
    armTimer();
}

void MainFrame::SetProgress(long done, long total)
{
    // Progress reported while no bar is shown (before BeginProgress) is dropped.
    if (!m_progress) {
        return;
    }
    // A long load reports every aiming; asking the bar costs more than the load's step, so only a step it shows goes.
    const auto shown = [total](long value) {
        // With total 1000, done 500 and 503 both map to (75 pixels, 50 %), so the second call
        // changes nothing. With a total of 0 or less, the raw values are compared instead.
        return total > 0 ? std::pair{value * kProgressWidth / total, value * 100 / total} : std::pair{value, value};
    };
    // The bar is redrawn only when its range differs or the visible step changed.
    if (m_progress->maximum() == total && m_progress->minimum() == 0 && shown(m_progress->value()) == shown(done)) {
        return;
    }
    m_progress->setRange(0, static_cast<int>(total));
    m_progress->setValue(static_cast<int>(done));
}

void MainFrame::SetWaitCursor(bool wait)
{
    if (wait) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void MainFrame::ReportSaveFailure(const std::u16string& reason)
{
    ShowError(m_services.module, this,
              reason.empty() ? text(strings::kUnableToSave)
                             : text(strings::kUnableToSave) + '\n' + QString::fromStdU16String(reason));
}

void MainFrame::ReportSavedElsewhere(const std::u16string& message)
{
    if (m_unattended) {
        std::cerr << "talvodesk: " << platform::com::utf16ToUtf8(message) << '\n'; // Nobody is there to answer a box.
        return;
    }
    ShowError(m_services.module, this, QString::fromStdU16String(message));
}

Answer MainFrame::AskYesNoCancel(std::uint32_t textId)
{
    // Closing the box, or any answer other than Yes and No, counts as Cancel.
    switch (ResMessageBox(m_services.module, textId, MB_YESNOCANCEL | MB_ICONQUESTION, strings::kProgramTitle, this)) {
    case IDYES:
        return Answer::Yes;
    case IDNO:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

QString MainFrame::text(std::uint32_t id) const
{
    return ResText(m_services.module, id);
}

void MainFrame::createActions()
{
    for (const CommandInfo& command : CommandTable()) {
        const cmd::Id id = command.id;
        auto* action = new QAction(this);
        // The program's own practice icon takes precedence; otherwise the command table's theme
        // icon name is used, and a command with neither gets no icon.
        if (const QIcon own = PracticeCommandIcon(id); !own.isNull()) {
            action->setIcon(own);
        } else if (!command.icon.empty()) {
            action->setIcon(QIcon::fromTheme(QString::fromLatin1(command.icon.data(), command.icon.size())));
        }
        // F1 is not bound to Help as a shortcut: eventFilter takes F1 itself, so the help page can
        // follow the open menu or dialog.
        if (!command.key.empty() && id != cmd::Help) {
            action->setShortcut(QKeySequence(QString::fromLatin1(command.key.data(), command.key.size())));
        }
        action->setCheckable(std::find(std::begin(kCheckable), std::end(kCheckable), id) != std::end(kCheckable));
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        // Adding the action to the frame keeps its shortcut working while the menu bar is hidden
        // under a print preview. Language actions are not added and have no shortcut.
        addAction(action);
        m_actions[id] = action;
    }
    for (const LanguageCommand& language : LanguageMenu()) {
        auto* action = new QAction(this);
        action->setCheckable(true);
        const cmd::Id id = language.id;
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        m_actions[id] = action;
    }
    applyCommandTexts();
}

void MainFrame::applyCommandTexts()
{
    for (const CommandInfo& command : CommandTable()) {
        QAction* item = action(command.id);
        const QString label = text(command.text);
        // Only the text before the first line break becomes the menu label.
        item->setText(label.section(QLatin1Char('\n'), 0, 0));
        // The status-bar prompt is the hint part of the string stored under the command's own id.
        item->setStatusTip(platform::ui::qtext(SplitPrompt(m_services.module.LoadString(command.id)).hint));
        const auto [first, last] = m_buttons.equal_range(command.id);
        // Each tool-bar copy of the command is relabelled as well, so a language switch reaches
        // the buttons too.
        for (auto it = first; it != last; ++it) {
            applyButtonTexts(it->second, command.id);
        }
    }
    for (const LanguageCommand& language : LanguageMenu()) {
        action(language.id)->setText(platform::ui::qtext(language.name));
    }
    // The close button of the series pane reuses the ClosePane command's label as its tip.
    if (auto* close = findChild<QToolButton*>(QStringLiteral("ClosePane"))) {
        close->setToolTip(action(cmd::ClosePane)->text());
    }
}

void MainFrame::applyButtonTexts(QAction* button, cmd::Id id)
{
    const QAction* main = action(id);
    const std::u16string_view tip = SplitPrompt(m_services.module.LoadString(id)).tip;
    const QString shown = platform::ui::qtext(ToolButtonText(platform::ui::text16(main->text())));
    button->setText(shown);
    // A command whose prompt has no tip part shows its button text as the tip.
    button->setToolTip(tip.empty() ? shown : platform::ui::qtext(tip));
    button->setStatusTip(main->statusTip());
}

QAction* MainFrame::action(cmd::Id id) const
{
    const auto found = m_actions.find(id);
    // Null for an id with no action. refreshCommandStates checks for null; the menu builders and
    // panes rely on every listed command having one.
    return found == m_actions.end() ? nullptr : found->second;
}

void MainFrame::fillLanguageMenu(QMenu* menu)
{
    // The first language entry is set apart by a separator from the rest; the list is expected to
    // be non-empty.
    const auto items = LanguageMenu();
    menu->addAction(action(items.front().id));
    menu->addSeparator();
    for (const LanguageCommand& language : items.subspan(1)) {
        menu->addAction(action(language.id));
    }
}

void MainFrame::buildMenus()
{
    // Menus are rebuilt from scratch on each call. The actions survive because the frame owns
    // them, so the rebuild is only needed after a language switch or a mode change.
    menuBar()->clear();
    const bool trim = m_services.options.advancedMode == 0;
    for (const MenuPopup& popup : MainMenu()) {
        QMenu* menu = menuBar()->addMenu(text(popup.title));
        // Untrimmed, every item shows in table order: positions 0, 1, …, n-1.
        std::vector<std::size_t> positions(popup.items.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            positions[i] = i;
        }
        if (trim) {
            // Outside advanced mode, TrimmedPopup chooses which item positions remain.
            positions = TrimmedPopup(popup.items);
        }
        for (const std::size_t position : positions) {
            const cmd::Id id = popup.items[position];
            if (id == kSeparatorItem) {
                menu->addSeparator();
            } else if (id == kSubmenuItem) {
                QMenu* submenu = menu->addMenu(text(popup.submenuTitle));
                // A submenu whose first entry is the language placeholder lists the installed
                // languages instead of its table items.
                if (popup.submenu.front() == cmd::LanguagePlaceholder) {
                    fillLanguageMenu(submenu);
                } else {
                    for (const cmd::Id item : popup.submenu) {
                        submenu->addAction(action(item));
                    }
                }
            } else {
                menu->addAction(action(id));
            }
        }
    }
}

QToolBar* MainFrame::makeToolBar(const QString& name, std::initializer_list<cmd::Id> ids)
{
    auto* bar = new QToolBar(name, this);
    bar->setObjectName(name);
    bar->setMovable(false);
    for (const cmd::Id id : ids) {
        addButton(bar, id);
    }
    return bar;
}

void MainFrame::addButton(QToolBar* bar, cmd::Id id)
{
    // A button of its own, so hiding it leaves the menu item in place.
    QAction* main = action(id);
    // Button actions are kept in a multimap, because one command may sit on several bars: Print
    // has a button on both the main and the preview bar.
    auto* button = new QAction(main->icon(), main->text(), bar); // Without an icon the text shows.
    button->setCheckable(main->isCheckable());
    button->setData(id);
    connect(button, &QAction::triggered, this, [this, id] { runCommand(id); });
    bar->addAction(button);
    // Each button keeps its id both as data and in m_buttons, where refreshCommandStates and
    // applyExpertVisibility find every copy.
    m_buttons.emplace(id, button);
    applyButtonTexts(button, id);
}

QWidget* MainFrame::makeLeftPane()
{
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("ContentsFrame"));
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The pane container's title bar: the pane's title and its close button.
    auto* title = new QWidget(pane);
    title->setObjectName(QStringLiteral("PaneTitle"));
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(4, 1, 1, 1);
    m_paneCaption = new QLabel(title);
    m_paneCaption->setObjectName(QStringLiteral("PaneCaption"));
    titleLayout->addWidget(m_paneCaption, 1);
    auto* close = new QToolButton(title);
    close->setObjectName(QStringLiteral("ClosePane"));
    close->setAutoRaise(true);
    close->setToolTip(action(cmd::ClosePane)->text());
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    connect(close, &QToolButton::clicked, this, [this] { runCommand(cmd::ClosePane); });
    titleLayout->addWidget(close);
    layout->addWidget(title);
    m_displayToolBar = makeToolBar(QStringLiteral("DisplayToolBar"), {cmd::DisplayAllTraces, cmd::DisplaySightings});
    m_displayToolBar->setParent(pane);
    layout->addWidget(m_displayToolBar);
    const CTalvoAppModule& module = m_services.module;
    // The series view asks the frame for texts, runs commands through runCommand and reads enabled
    // states from the actions, so it must be built after createActions.
    m_seriesView = new CSeriesView({m_data, m_services.options, m_services.clock, this,
                                    [&module](std::uint32_t id) { return std::u16string(module.LoadString(id)); },
                                    [this](std::uint16_t id) { runCommand(static_cast<cmd::Id>(id)); },
                                    [this](std::uint16_t id) { return action(static_cast<cmd::Id>(id))->isEnabled(); }},
                                   pane);
    // The series view's logic joins the document's views to receive hints alongside the frame.
    m_data.AddView(&m_seriesView->logic());
    layout->addWidget(m_seriesView, 1);
    return pane;
}

QWidget* MainFrame::makeRightPane()
{
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("TabsViewFrame"));
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    m_viewsToolBar = new QToolBar(QStringLiteral("ViewsToolBar"), pane);
    m_viewsToolBar->setObjectName(QStringLiteral("ViewsToolBar"));
    // One button per view command; the bar appears only while the series pane is shown.
    for (const cmd::Id id : cmd::kViews) {
        addButton(m_viewsToolBar, id);
    }
    layout->addWidget(m_viewsToolBar);
    m_viewsToolBar->hide();
    m_views = new QStackedWidget(pane);
    for (const char* name : kViewNames) {
        QWidget* page = nullptr;
        // The trace view is matched by name first, then chart names, then Info; any other name
        // gets an empty placeholder page, which keeps the page indexes in step with cmd::kViews.
        if (std::string_view(name) == "TraceView") {
            m_traceView = new CTraceView({m_data, m_services.options, m_services.clock, this, m_tone.get()}, m_views);
            m_data.AddView(&m_traceView->logic());
            page = m_traceView;
        } else if (CChartView* chart = makeChartView(name)) {
            m_data.AddView(chart);
            page = chart;
        } else if (std::string_view(name) == "InfoView") {
            m_infoView = new CInfoView({m_services.module, m_services.options, m_services.clock,
                                        [this](std::uint16_t command) { PostCommand(command); }},
                                       m_views);
            m_data.AddView(&m_infoView->logic());
            page = m_infoView;
        } else {
            page = new QWidget(m_views);
        }
        page->setObjectName(QString::fromLatin1(name));
        m_views->addWidget(page);
    }
    layout->addWidget(m_views, 1);
    return pane;
}

CChartView* MainFrame::makeChartView(std::string_view name)
{
    const ChartServices services{m_data, m_services.options, &m_services.module, this};
    if (name == "DistanceView") {
        return new CDistanceView(services, m_views);
    }
    // The report prints the graphs it gets here.
    if (name == "CoordinationView") {
        // The report prints the graphs kept in m_reportCharts, so these pointers must be set
        // before the report sources are made.
        return m_reportCharts.coordination = new CCoordinationView(services, m_views);
    }
    if (name == "ProbabilityView") {
        return m_reportCharts.probability = new CProbabilityView(services, m_views);
    }
    if (name == "TimeShiftView") {
        return m_reportCharts.timeShift = new CTimeShiftView(services, m_views);
    }
    if (name == "SpeedView") {
        return m_reportCharts.speed = new CSpeedView(services, m_views);
    }
    if (name == "TimeIntervalsView") {
        return m_reportCharts.timeIntervals = new CTimeIntervalsView(services, m_views);
    }
    return nullptr;
}

FrameSnapshot MainFrame::snapshot()
{
    FrameSnapshot s;
    // Takes a single reading of everything the command states depend on, so ComputeCommandStates
    // works on one consistent picture.
    s.documentValid = m_data.IsValid();
    s.modelValid = m_data.IsModelValid();
    s.sightingShots = sightingShots();
    s.matchShots = matchShots();
    s.showSightings = m_data.ShowSightings();
    s.allTraces = m_seriesView->logic().displayTraces();
    s.hiddenShotsShown = m_data.IncludeHidden();
    platform::com::ComPtr<IShot> current;
    s.currentShot = m_data.GetCurrentShot(current) && current;
    // Event code, positions, replay state and ordered times are read only from a valid document;
    // otherwise the snapshot keeps its defaults.
    if (s.documentValid) {
        s.eventCode = static_cast<std::int32_t>(m_data.GetEventCode());
        s.threePositions = m_data.HasThreePositions();
        s.replayState = static_cast<std::int32_t>(m_data.GetReplayState());
        s.shotTimesAscending = m_data.HasOrderedShotTimes();
        platform::com::Bstr position;
        if (m_data.GetPosition(position)) {
            s.position = text16(position);
        }
    }
    s.device = m_lifecycle.HasDevice();
    s.imageSensor = m_lifecycle.ModelVersion() == PracticeLifecycle::kImageSensorModel;
    s.subTarget = static_cast<std::int32_t>(m_lifecycle.SubTarget());
    // Match mode counts only while a device is connected.
    s.matchMode = s.device && m_practice.MatchMode();
    s.continueOffered = m_rangeSteps.isWaitingForContinue();
    s.advancedMode = m_services.options.advancedMode != 0;
    s.bothPanesShown = m_leftPane->isVisibleTo(this);
    s.shotListMode = m_shotListMode;
    s.toolbarVisible = m_settings.toolBar;
    s.statusBarVisible = m_settings.statusBar;
    s.fullScreen = m_fullScreen;
    s.soundEnabled = m_services.options.soundEnabled != 0;
    s.replayAll = m_hints.flags.replayAll;
    s.aimingOpen = m_hints.flags.aimingOpen;
    s.previewOpen = m_printing->previewOpen();
    s.previewPage = m_printing->previewPage();
    s.previewPages = m_printing->previewPageCount();
    // m_mailAvailable is -1 until the first refresh has looked for xdg-email; 0 and 1 are the
    // cached answer.
    s.mailAvailable = m_mailAvailable == 1;
    s.currentView = m_currentView;
    s.uiLocale = m_services.module.m_lcid;
    return s;
}

void MainFrame::refreshCommandStates()
{
    if (m_mailAvailable < 0) {
        // The mail program is looked up once, on the first refresh, and the answer is kept for the
        // life of the frame.
        m_mailAvailable = QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty() ? 0 : 1;
    }
    const FrameSnapshot frameState = snapshot();
    updateShotListCaption();
    if (QAction* hide = action(cmd::HideShot)) {
        platform::com::ComPtr<IShot> current;
        VARIANT_BOOL hidden = VARIANT_FALSE;
        // The Hide Shot label changes to its restore form when the current shot is already hidden.
        const bool isHidden = frameState.currentShot && m_data.GetCurrentShot(current) && current &&
                              SUCCEEDED(current->get_Hidden(&hidden)) && hidden == VARIANT_TRUE;
        hide->setText(platform::ui::qtext(
            HideShotMenuText(m_services.module.LoadString(FindCommand(cmd::HideShot)->text), isHidden)));
    }
    // The preview shows page numbers from one: internal page 0 of 3 shows as 1 and 3. Without a
    // preview the label is empty.
    m_previewPageText->setText(
        frameState.previewOpen
            ? platform::ui::qtext(FormatResText(m_services.module, strings::kPreviewPageText,
                                                {platform::ui::text16(QString::number(frameState.previewPage + 1)),
                                                 platform::ui::text16(QString::number(frameState.previewPages))}))
            : QString());
    // Each computed state goes both to the action and to every tool-bar copy of it.
    for (const CommandState& state : ComputeCommandStates(frameState)) {
        if (QAction* item = action(state.id)) {
            item->setEnabled(state.enabled);
            item->setChecked(state.checked);
        }
        const auto [first, last] = m_buttons.equal_range(state.id);
        for (auto it = first; it != last; ++it) {
            it->second->setEnabled(state.enabled);
            it->second->setChecked(state.checked);
        }
    }
}

void MainFrame::applyExpertVisibility()
{
    const FrameSnapshot state = snapshot();
    // Only buttons are hidden for expert mode; the menu items are separate actions, and buildMenus
    // trims them instead.
    for (const ButtonVisibility& button : ComputeHiddenButtons(state)) {
        const auto [first, last] = m_buttons.equal_range(button.id);
        for (auto it = first; it != last; ++it) {
            it->second->setVisible(!button.hidden);
        }
    }
    m_displayToolBar->setVisible(!IsSeriesPaneToolbarHidden(state));
}

void MainFrame::refreshStatus()
{
    std::u16string started;
    if (matchShots() > 0) {
        // The start date appears only once the practice has match shots.
        FormatDate(started, m_data.FirstMatchEnterTime(), m_services.module.m_lcid);
    }
    platform::com::Bstr shooterName;
    platform::com::Bstr eventName;
    const std::u16string shooter = m_data.GetShooterName(shooterName) ? text16(shooterName) : std::u16string();
    const std::u16string event = m_data.GetEventShortName(eventName) ? text16(eventName) : std::u16string();
    const std::u16string untitled(m_services.module.LoadString(strings::kUntitled));
    const std::u16string title(m_services.module.LoadString(strings::kProgramTitle));
    // The practice's own strong signals, or the calibration dialog's while it runs.
    const std::int64_t lastSignal = std::max<std::int64_t>(m_lastDataTick, m_practice.LastStrongSignal());
    const auto since = m_services.clock.steadyNow() - std::chrono::milliseconds(lastSignal);
    const QString caption =
        platform::ui::qtext(FormatCaption({m_data.IsValid(), shooter, event, started, m_data.IsModified(),
                                           m_lifecycle.HasDevice(), since, untitled, title}));
    // The title is set only on a change, so repeated refreshes do not redraw the caption.
    if (windowTitle() != caption) {
        setWindowTitle(caption);
    }
}

void MainFrame::switchToView(cmd::Id view)
{
    // The page index is the view's position in cmd::kViews: the third view command shows the third
    // page.
    const auto index = std::find(std::begin(cmd::kViews), std::end(cmd::kViews), view) - std::begin(cmd::kViews);
    m_currentView = view;
    m_views->setCurrentIndex(static_cast<int>(index));
    if (view == cmd::ViewInfo && m_infoView) {
        // The Info view's logic is told to apply its pending update when its page is brought to
        // the front.
        m_infoView->logic().ApplyPendingUpdate();
    }
    refreshCommandStates();
}

void MainFrame::playSound(std::u16string_view name)
{
    // A sound that cannot play leaves the shot silent.
    (void)PlayLocalizedSound({m_services.options, m_soundReady ? &m_sound : nullptr, platform::fs::dataFolder("sounds"),
                              m_services.module.tableLanguageId()},
                             name);
}

void MainFrame::speakResult(IShot* shot)
{
    SpeakResult({m_services.options, m_soundReady ? &m_sound : nullptr, platform::fs::dataFolder("sounds"),
                 m_services.module.tableLanguageId()},
                shot);
}

void MainFrame::SetTargetZoom(int zoom)
{
    (void)m_seriesView->logic().SetTargetsZoom(static_cast<float>(zoom)); // false only without a practice
    if (m_infoView && m_data.IsValid()) {
        // The zoom also goes to the two targets of the Info page, and only while a practice is
        // open.
        for (const std::u16string_view id : {u"Target1", u"Target2"}) {
            if (ITarget* target = m_infoView->logic().page().target(id)) {
                (void)target->put_Zoom(static_cast<float>(zoom)); // A zoom out of range keeps the current one.
            }
        }
    }
}

void MainFrame::deliverHint(std::uint32_t hint)
{
    // The hint goes to every registered view, including this frame's own OnUpdate.
    m_data.UpdateAllViews(nullptr, static_cast<DocumentHint>(hint));
}

void MainFrame::armTimer()
{
    const auto deadline = m_timers.nextDeadline();
    if (!deadline) {
        m_timer.stop();
        return;
    }
    // A deadline already passed gives a 0 ms wait; one 250 ms ahead starts the timer for 250 ms.
    // With no deadline the timer is stopped.
    const auto wait = std::max(std::chrono::milliseconds(0), *deadline - m_services.clock.steadyNow());
    m_timer.start(static_cast<int>(wait.count()));
}

void MainFrame::onTimer()
{
    // Every timer that has come due is handed to m_hints with the current time before the next
    // deadline is armed.
    for (const int id : m_timers.due()) {
        m_hints.onTimer(id, m_services.clock.steadyNow());
    }
    armTimer();
}

void MainFrame::showStatusText(const QString& message)
{
    // Any saved pre-tip text is dropped, so a tip that ends later does not bring back stale text
    // over this message.
    m_textBeforeTip.reset();
    m_statusText->setText(message);
}

void MainFrame::showStatusTip(const QString& tip)
{
    if (tip.isEmpty()) {
        // An empty tip, sent when the pointer leaves a prompting item, restores the text that was
        // there before the first tip.
        if (m_textBeforeTip) {
            m_statusText->setText(*std::exchange(m_textBeforeTip, std::nullopt));
        }
        return;
    }
    // Only the first of a run of tips saves the label's text, so moving between menu items still
    // returns to the original.
    if (!m_textBeforeTip) {
        m_textBeforeTip = m_statusText->text();
    }
    m_statusText->setText(tip);
}

bool MainFrame::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // The prompt goes into the status line's own label: Qt's message drawn over a label it hides would show both
        // once a progress bar comes and goes beneath the prompt (the layout shows the label again).
        showStatusTip(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

QStatusBar* MainFrame::statusBarControl()
{
    return statusBar();
}

bool MainFrame::BeginProgress(std::uint32_t textId)
{
    // A bar already shown is removed first, so only one progress bar shows at a time.
    EndProgress();
    // Text id 0 clears the status line for the run of the bar.
    showStatusText(textId ? text(textId) : QString());
    m_progress = new QProgressBar(statusBar());
    m_progress->setFixedWidth(kProgressWidth);
    statusBar()->addWidget(m_progress);
    m_progress->show();
    return true;
}

void MainFrame::EndProgress()
{
    // Removes the bar and puts the idle text back.
    delete m_progress;
    showStatusText(text(strings::kIdleText));
}

bool MainFrame::GetDevice(ITalvoDevice** device)
{
    // A null out-pointer gives false; without a device, *device is set to null and false is
    // returned.
    if (!device) {
        return false;
    }
    *device = platform::com::ComPtr<ITalvoDevice>(m_lifecycle.Device()).detach();
    return *device != nullptr;
}

bool MainFrame::startPractice(const std::string& eventName, const std::string& shooterName)
{
    // The command-line names arrive as UTF-8 and are converted for the lifecycle.
    return m_lifecycle.OnStartPractice(platform::com::utf8ToUtf16(eventName), platform::com::utf8ToUtf16(shooterName));
}

platform::com::ComPtr<ITalvoDevice> MainFrame::CreateDevice()
{
    platform::com::ComPtr<ITalvoDevice> device;
    // A device that cannot be created gives a null pointer rather than a partly set one.
    if (FAILED(CoCreateInstance(talvolink::CLSID_TalvoDevice, nullptr, CLSCTX_ALL, ITalvoDevice::kIid,
                                device.putVoid()))) {
        device.reset();
    }
    return device;
}

std::optional<StartPracticeChoice> MainFrame::RunStartDialog(ITalvoDevice* device, const std::u16string& eventName,
                                                             const std::u16string& shooterName)
{
    return m_services.dialogs.startPractice(
        this, {device, eventName, shooterName, &m_services.options, m_root ? &*m_root : nullptr, &m_services.module});
}

void MainFrame::RunCalibrationDialog(ITalvoDevice* device)
{
    CalibrationRequest request{device, &m_data, m_root ? &*m_root : nullptr, {}, {}, &m_services.module};
    request.playSound = [this](std::u16string_view name) { playSound(name); };
    // Calibration signals are stored as a millisecond tick, which refreshStatus compares with the
    // practice's own last strong signal.
    request.signalSeen = [this] { m_lastDataTick = static_cast<std::uint32_t>(m_services.clock.steadyNow().count()); };
    m_services.dialogs.calibrate(this, request);
}

void MainFrame::FocusSeriesView()
{
    // Focus goes to the series view only while its pane is shown.
    if (m_leftPane->isVisibleTo(this)) {
        m_seriesView->setFocus();
    }
}

bool MainFrame::TraceViewKey(const KeyDown& key)
{
    // Keys with Control held are never offered to the trace view.
    return !key.control && m_traceView && m_traceView->logic().OnKey(key.virtualKey);
}

bool MainFrame::SeriesViewHasFocus()
{
    const QWidget* focus = QApplication::focusWidget();
    // The focus may sit on a child of the series view, which still counts as the view.
    return m_seriesView && focus && (focus == m_seriesView || m_seriesView->isAncestorOf(focus));
}

bool MainFrame::SeriesViewNavigate(const KeyDown& key)
{
    return m_seriesView && m_seriesView->logic().TranslateNavigationKey(key.virtualKey);
}

void MainFrame::RefreshExpertMode()
{
    applyExpertVisibility();
    refreshCommandStates();
}

void MainFrame::ClearAutoReplay()
{
    m_hints.flags.autoReplayPending = false;
    (void)m_practice.TakeAutoReplayPending(); // Only cleared here.
}

void MainFrame::ReleaseOpenAiming()
{
    m_hints.flags.aimingOpen = false;
    // Closing the aiming also drops the shot that was waiting to be spoken.
    m_hints.flags.shotToSpeak.reset();
}

void MainFrame::StartRangePacing(std::chrono::milliseconds period)
{
    (void)m_pacing.StartRangePacing(period); // One that cannot start leaves the practice without range commands.
}

void MainFrame::onMatch(cmd::Id)
{
    // Entering match mode ends any replay-all, then broadcasts hint 22 to the views.
    m_hints.flags.replayAll = false;
    m_practice.SetMatchMode(true);
    deliverHint(22);
}

void MainFrame::restoreBands()
{
    // Without a saved layout the bar order built in the constructor stays.
    const auto key = OpenSettingsSubkey(u"ReBar");
    if (!key) {
        return;
    }
    // Default bands before restoring: the menu band with a break before it, the main bar without
    // one, and the preview bar on a row of its own.
    std::vector<Band> bands = {{kFirstBandId, true, 0}, {kFirstBandId + 1, false, 0}, {kFirstBandId + 2, true, 0}};
    RestoreBandLayout(*key, bands);
    // The menu bar stays above the tool bars; the order and row breaks of the two tool bars follow the bands.
    for (const Band& band : bands) {
        QToolBar* bar = band.id == kFirstBandId + 1   ? m_mainToolBar
                        : band.id == kFirstBandId + 2 ? m_previewToolBar
                                                      : nullptr;
        if (!bar) {
            continue;
        }
        // Visibility is read before the bar is taken out, because removing it from the window
        // hides it.
        const bool visible = bar->isVisibleTo(this);
        removeToolBar(bar);
        if (band.breakBefore) {
            addToolBarBreak();
        }
        addToolBar(bar);
        bar->setVisible(visible);
    }
}

platform::Status MainFrame::saveBands()
{
    // Called only from shutDown and only while m_root exists.
    const auto key = m_root->createSubkey(u"ReBar");
    if (!key) {
        return key.error();
    }
    // The menu band comes first, with its current width.
    std::vector<Band> bands = {{kFirstBandId, true, static_cast<std::uint32_t>(menuBar()->width())}};
    std::vector<QToolBar*> bars = {m_mainToolBar, m_previewToolBar};
    // Bars are ordered by row, then column, as they lie on screen: a main bar at y 0 is saved
    // before a preview bar at y 30.
    std::stable_sort(bars.begin(), bars.end(),
                     [](QToolBar* a, QToolBar* b) { return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x()); });
    for (QToolBar* bar : bars) {
        bands.push_back({bar == m_mainToolBar ? kFirstBandId + 1 : kFirstBandId + 2, toolBarBreak(bar),
                         static_cast<std::uint32_t>(std::max(bar->width(), 0))});
    }
    return SaveBandLayout(*key, bands);
}

void MainFrame::showSeriesPane(bool hide)
{
    // The argument hides the pane when true; in either case the Info view is brought to the front.
    m_leftPane->setVisible(!hide);
    m_viewsToolBar->setVisible(!hide);
    switchToView(cmd::ViewInfo);
}

bool MainFrame::openFile(const std::filesystem::path& path)
{
    const bool wasOpen = m_data.IsValid();
    if (!m_data.Open(platform::com::Bstr(path.string()).get())) {
        return false;
    }
    m_hints.flags.replayAll = false;
    // The series pane first appears when a practice opens while none was open before.
    if (!wasOpen) {
        showSeriesPane(false);
    }
    FocusSeriesView();
    if (!m_services.options.advancedMode) {
        // Outside advanced mode, sighting shots are shown only when the practice has any.
        m_data.SetShowSightings(sightingShots() > 0, /*notify=*/true);
    }
    return true;
}

QString MainFrame::loadFailure(const std::filesystem::path& path) const
{
    // The document's own read error comes first; it is empty when the file could not be read at
    // all.
    QString reason = platform::ui::qtext(m_data.ReadError().view());
    if (reason.isEmpty()) {
        // The document names only damaged contents; say why a file could not be read at all.
        const auto start = platform::fs::readFileStart(path, 1);
        reason = start ? text(strings::kNotAPractice) : QString::fromStdString(start.error().detail);
    }
    return text(strings::kUnableToLoad) + QLatin1Char('\n') + reason;
}

void MainFrame::reportOpenFailure(const std::filesystem::path& path)
{
    ShowError(m_services.module, this, loadFailure(path), QString::fromStdString(path.string()));
}

void MainFrame::openChosenFile(const std::filesystem::path& path)
{
    // False when the user cancelled the save question or the save failed; the current practice
    // then stays open.
    if (!m_data.SaveModified()) {
        return;
    }
    m_lifecycle.OnStopPractice();
    m_data.Reset();
    // A failed open leaves the reset document, so the series pane is hidden again before the error
    // is shown.
    if (!openFile(path)) {
        showSeriesPane(true);
        reportOpenFailure(path);
    }
}

void MainFrame::onSave(cmd::Id)
{
    platform::com::ComPtr<IShotCollection> shots;
    // Nothing is saved without a valid, modified practice that has at least one shot.
    if (!m_data.IsValid() || !m_data.IsModified() || countIfFound(m_data.GetShots(shots), shots) == 0) {
        return;
    }
    (void)m_data.Save(); // the document reports a failure
}

void MainFrame::onOpenModel(cmd::Id)
{
    platform::com::Bstr eventName;
    platform::com::Bstr modelShooter;
    CatalogChoice choice{text(strings::kOpenModelCaption), {}, {}, {}, m_root ? &*m_root : nullptr, &m_services.module};
    if (m_data.GetEventName(eventName)) {
        // The model catalog lists only the current practice's event and opens on it.
        choice.eventFilter = text16(eventName);
        choice.event = choice.eventFilter;
    }
    // The model's shooter is preselected only when a model is already loaded.
    if (m_data.IsModelValid() && m_data.GetModelShooterName(modelShooter)) {
        choice.shooter = text16(modelShooter);
    }
    const auto path = m_services.dialogs.openFromCatalog(this, choice);
    if (path && !m_data.OpenModel(platform::com::Bstr(path->string()).get())) {
        ShowError(m_services.module, this, loadFailure(*path), QString::fromStdString(path->string()));
    }
}

void MainFrame::onHideShot(cmd::Id)
{
    platform::com::ComPtr<IShot> shot;
    VARIANT_BOOL hidden = VARIANT_FALSE;
    if (!m_data.GetCurrentShot(shot) || !shot || FAILED(shot->get_Hidden(&hidden))) {
        return;
    }
    const bool isHidden = hidden == VARIANT_TRUE;
    // Right-to-left languages get right-to-left reading in the box.
    const UINT reading = m_services.module.m_bRTL ? MB_RTLREADING : 0;
    // The question matches the shot's state: restore for a hidden shot, hide otherwise; Yes flips
    // it.
    if (ShowMessageBox(m_services.module, this,
                       text(isHidden ? strings::kRestoreShotQuestion : strings::kHideShotQuestion),
                       text(strings::kProgramTitle), MB_YESNO | MB_ICONQUESTION | reading) == IDYES) {
        (void)m_data.SetShotHidden(shot.get(), !isHidden); // always succeeds
    }
}

void MainFrame::onReplay(cmd::Id)
{
    m_hints.flags.replayAll = false;
    // A nonzero replay state means a replay is running, and the same command stops it.
    if (m_data.GetReplayState() != 0) {
        (void)m_data.StopReplay(); // the views answer the stop themselves
    } else {
        (void)m_data.StartReplay(); // a vetoed replay simply does not start
    }
}

void MainFrame::onOpen(cmd::Id)
{
    platform::com::Bstr eventName;
    platform::com::Bstr shooterName;
    CatalogChoice choice{text(strings::kOpenCaption), {}, {}, {}, m_root ? &*m_root : nullptr, &m_services.module};
    // Unlike the model catalog, no event filter is set, so the catalog lists every event and only
    // preselects the current one.
    if (m_data.GetEventName(eventName)) {
        choice.event = text16(eventName);
    }
    if (m_data.GetShooterName(shooterName)) {
        choice.shooter = text16(shooterName);
    }
    if (const auto path = m_services.dialogs.openFromCatalog(this, choice)) {
        openChosenFile(*path);
    }
}

void MainFrame::onSendToFolder(cmd::Id)
{
    const auto folder = m_services.dialogs.chooseFolder(this, text(strings::kChooseFolder));
    // The folder is asked for even without a practice; in that case the answer is ignored.
    if (!folder || !m_data.IsValid()) {
        return;
    }
    if (std::u16string reason; !m_data.SaveCopyToFolder(platform::com::Bstr(folder->string()).get(), reason)) {
        ReportSaveFailure(reason);
    }
}

void MainFrame::onSendMail(cmd::Id)
{
    platform::com::Bstr file;
    if (!m_data.IsValid()) {
        return;
    }
    // Whether the file must be saved before sending depends on the modified flag and the file
    // version, as MailNeedsSave decides.
    if (MailNeedsSave(m_data.IsModified(), static_cast<std::int32_t>(m_data.GetFileVersion())) && !m_data.Save()) {
        return; // The document reported the failure.
    }
    if (!m_data.GetFileName(file)) {
        return;
    }
    const auto [program, arguments] = programAndArguments(MailArguments(platform::com::utf16ToUtf8(file.view())));
    // QProcess::execute blocks until the mail program exits, and its exit code decides whether the
    // failure message shows.
    const int exitCode = QProcess::execute(program, arguments);
    if (MailResultMessage(exitCode)) {
        ShowError(m_services.module, this, text(strings::kMailFailed));
    }
}

void MainFrame::onDeleteShots(cmd::Id id)
{
    const bool sightingOnly = id == cmd::DeleteSightingShots;
    if (ResMessageBox(m_services.module, sightingOnly ? strings::kDeleteSightingQuestion : strings::kDeleteAllQuestion,
                      MB_YESNO | MB_ICONERROR, strings::kProgramTitle, this) != IDYES) {
        return;
    }
    if (sightingOnly) {
        (void)m_data.DeleteSightingShots(); // always succeeds
    } else {
        (void)m_data.ClearShots(); // fails only without a practice, which the command's state excludes
    }
    // After deleting every shot, or sighting shots when no shots remain, the frame returns to the
    // Info view.
    if (!sightingOnly || matchShots() + sightingShots() == 0) {
        switchToView(cmd::ViewInfo);
    }
}

void MainFrame::openHelp(std::uint32_t topic)
{
    // A language without a guide of its own reads the English one.
    const std::filesystem::path helpFile = m_services.module.m_szHelpFile;
    // The current language's guide folder is the help file's path without its extension; the
    // default guide is the fallback tried second.
    const std::filesystem::path guides[] = {helpFile.parent_path() / helpFile.stem(),
                                            helpFile.parent_path() / std::filesystem::path(kDefaultHelpFile).stem()};
    const auto page = HelpTopicPage(guides, topic);
    if (!page) {
        return;
    }
    // The callback gets the guide folder that was tried, so the message names where the pages are.
    m_services.dialogs.showHelpPage(this, *page, [this, guide = page->parent_path()] {
        ShowError(m_services.module, this,
                  platform::ui::qtext(FormatResText(m_services.module, strings::kNoHelpViewerText,
                                                    {platform::com::utf8ToUtf16(guide.string())})));
    });
}

std::uint32_t MainFrame::helpTopic() const
{
    // The key reaches the filter for the popup's window before its menu.
    if (const auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && menu->activeAction()) {
        for (const auto& [id, item] : m_actions) {
            if (item == menu->activeAction()) {
                return id;
            }
        }
    }
    // In a dialog, the page of the command that opened it.
    return QApplication::activeModalWidget() ? m_dialogCommand : 0;
}

void MainFrame::saveOptions()
{
    if (const auto root = OpenSettingsRoot()) {
        (void)m_services.options.Save(*root); // Written again at exit, where a failure is told.
    }
}

void MainFrame::onOptions(cmd::Id)
{
    const CTalvoAppModule& module = m_services.module;
    const auto changed =
        m_services.dialogs.editOptions(this, m_services.options, ModuleTexts(module), m_root ? &*m_root : nullptr);
    // Cancel leaves the options as they were and nothing is refreshed.
    if (!changed) {
        return;
    }
    // Print and shot-list changes alter the report, so the preview is laid out again.
    if (*changed & (kOptionsChangedPrint | kOptionsChangedShotList)) {
        refreshPrintPreview();
    }
    if (m_traceView) {
        m_traceView->logic().OptionsChanged(*changed);
    }
    if (*changed & kOptionsChangedShotList) {
        m_seriesView->logic().UpdateColumnVisibility();
        m_seriesView->logic().Rebuild();
    }
    if (*changed & kOptionsChangedColors) {
        m_seriesView->logic().ApplyBreachColors();
        if (m_infoView) {
            m_infoView->logic().ApplyBreachColors();
        }
    }
    // The tone keeps playing only while both sound and blindGen stay on after a sound change.
    if ((*changed & kOptionsChangedSound) && m_tone &&
        !(m_services.options.soundEnabled && m_services.options.blindGen)) {
        m_tone->stop();
    }
    if (ITalvoDevice* device = m_lifecycle.Device()) {
        // A connected device receives the changed options for the current event.
        ApplyOptionsToDevice(*device, m_services.options, *changed, static_cast<std::int32_t>(m_data.GetEventCode()));
    }
    // The status line reports the piezo reject interval now in force.
    showStatusText(platform::ui::qtext(PiezoRejectIntervalText(
        m_services.options.piezoRejectInterval, m_services.module.LoadString(strings::kPiezoRejectIntervalText))));
    saveOptions();
}

void MainFrame::onShotsParameters(cmd::Id)
{
    if (!m_data.IsValid()) {
        return;
    }
    ShotsParameters values;
    // The document's values fill the dialog; coincide is passed as 1 or 0.
    values.coincide = m_data.CentreGroup() ? 1 : 0;
    values.bulletDispersion = m_data.DispersionValue();
    values.shotMoment = m_data.RealBreachTime();
    values.fCoefficient = static_cast<std::int32_t>(m_data.FCoefficient());
    values.controlInterval = m_data.ControlInterval();
    values.controlInterval2 = static_cast<std::int32_t>(m_data.ControlInterval2());
    const auto edited = m_services.dialogs.editShotsParameters(
        this, values, static_cast<std::int32_t>(m_data.GetEventCode()), m_services.module);
    // Cancel leaves the practice's parameters untouched.
    if (edited) {
        // Fails only without a practice, excluded above.
        (void)m_data.SetShotParameters(edited->fCoefficient, edited->controlInterval, edited->controlInterval2,
                                       edited->shotMoment, edited->bulletDispersion, edited->coincide != 0);
    }
}

void MainFrame::onView(cmd::Id id)
{
    // Any view other than Trace ends replay-all.
    if (id != cmd::ViewTrace) {
        m_hints.flags.replayAll = false;
    }
    if (isExpertView(id) && !m_services.options.advancedMode) {
        return;
    }
    switchToView(id);
}

void MainFrame::onExpertMode(cmd::Id)
{
    // The mode flips between 0 and 1 and is saved at once, before the menus and buttons follow it.
    m_services.options.advancedMode = m_services.options.advancedMode ? 0 : 1;
    saveOptions();
    applyExpertMode();
    deliverHint(HintExpertMode);
}

void MainFrame::applyExpertMode()
{
    applyExpertVisibility();
    buildMenus();
    // Leaving expert mode forces the shot-list mode, shows sighting shots only when there are any,
    // and leaves any expert view for Info.
    if (!m_services.options.advancedMode) {
        m_shotListMode = true;
        m_seriesView->logic().SetShotListMode(true);
        if (m_data.IsValid()) {
            m_data.SetShowSightings(sightingShots() > 0, /*notify=*/true);
        }
        if (isExpertView(m_currentView)) {
            switchToView(cmd::ViewInfo);
        }
    }
    refreshCommandStates();
}

void MainFrame::onLanguage(LCID locale)
{
    // Choosing the language already in use does nothing.
    if (locale == m_services.module.m_lcid) {
        return;
    }
    const bool wasRightToLeft = m_services.module.m_bRTL;
    // A failed switch keeps the previous language, so the message shows in it.
    if (!m_services.module.SwitchLanguage(locale, m_services.environment)) {
        ShowError(m_services.module, this, text(strings::kUnableToSwitch));
        return;
    }
    useQtLanguage();
    // Texts are set before the menus are rebuilt, because menu titles and actions take their
    // labels at build time.
    applyCommandTexts();
    buildMenus();
    // The Hide Shot label and the preview page text are formatted again in the new language.
    refreshCommandStates();
    applyExpertVisibility();
    deliverHint(1);
    showStatusText(text(strings::kIdleText));
    // The layout is mirrored again only when the reading direction changed, for example from
    // English to a right-to-left language.
    if (wasRightToLeft != m_services.module.m_bRTL) {
        applyMirroredLayout();
    }
}

void MainFrame::useQtLanguage()
{
    (void)m_qtLanguage.use(m_services.module.m_lcid); // without Qt's translations its few texts stay English
    // The last translator installed is asked first: our key names go on top of Qt's.
    QCoreApplication::removeTranslator(m_keyNames);
    QCoreApplication::installTranslator(m_keyNames);
}

void MainFrame::applyMirroredLayout()
{
    // The frame's windows follow the frame; dialogs and message boxes, opened later as windows of their own, take
    // the application's direction.
    const bool rightToLeft = m_services.module.m_bRTL;
    QApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    ApplyRTLLayout(this, rightToLeft, /*redraw=*/true);
}

void MainFrame::onFullScreen(cmd::Id)
{
    if (!m_fullScreen) {
        // The normal geometry is kept so that leaving full screen, or saving while in it, returns
        // to the window's last normal place.
        m_normalGeometry = normalGeometry();
        m_fullScreen = true;
        showFullScreen();
    } else {
        m_fullScreen = false;
        showNormal();
        // The geometry is set after showNormal, which would otherwise keep Qt's own restored size.
        setGeometry(m_normalGeometry);
    }
}

void MainFrame::onSeriesPaneMode(cmd::Id id)
{
    const bool shotList = id == cmd::ShotList;
    // Choosing the mode already shown while the pane is visible hides the pane; any other choice
    // shows it in that mode.
    if (!m_leftPane->isVisible() || m_shotListMode != shotList) {
        m_leftPane->show();
        m_shotListMode = shotList;
        m_seriesView->logic().SetShotListMode(shotList);
    } else {
        m_leftPane->hide();
    }
}

void MainFrame::updateShotListCaption()
{
    const CTalvoAppModule& module = m_services.module;
    const QString caption = platform::ui::qtext(ShotListCaption(
        !m_seriesView->logic().shotListMode(), [&module](std::uint32_t id) { return module.LoadString(id); }));
    // The caption label is rewritten only when its text differs.
    if (m_paneCaption->text() != caption) {
        m_paneCaption->setText(caption);
    }
}

void MainFrame::runCommand(cmd::Id id)
{
    // The outer command is saved and restored, so a command run from inside a dialog hands the
    // help topic back to the command that opened that dialog.
    const cmd::Id outer = std::exchange(m_dialogCommand, id);
    // Language commands are recognised by their locale before the handler table is consulted; an
    // id in neither does nothing but still refreshes states.
    if (const auto locale = LanguageCommandLocale(id)) {
        onLanguage(*locale);
    } else if (const CommandHandler handler = FindCommandHandler(id)) {
        FrameCommandHandlers& handlers = *this;
        (handlers.*handler)(id);
    }
    m_dialogCommand = outer;
    // Every command ends by recomputing command states and re-arming the timer, since it may have
    // changed either.
    refreshCommandStates();
    armTimer();
    emit commandRan(id);
}

void MainFrame::onStartPractice(cmd::Id)
{
    (void)m_lifecycle.OnStartPractice({}, {}); // A start that did not happen has said why.
}

void MainFrame::onExit(cmd::Id)
{
    // Queued, so runCommand finishes its refresh before the window begins to close.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void MainFrame::onPrint(cmd::Id)
{
    m_printing->OnFilePrint();
}

void MainFrame::onPrintPreview(cmd::Id)
{
    m_printing->OnFilePrintPreview();
}

void MainFrame::onPrintSetup(cmd::Id)
{
    m_printing->OnFilePrintSetup();
}

void MainFrame::onShotPrint(cmd::Id)
{
    m_printing->OnShotPrint();
}

void MainFrame::onPrintTarget(cmd::Id)
{
    m_services.dialogs.printTarget(this, m_services.module);
}

void MainFrame::onPreviewPage(cmd::Id id)
{
    if (id == cmd::PreviewNextPage) {
        m_printing->NextPage();
    } else {
        // Any page command other than Next goes back one page.
        m_printing->PreviousPage();
    }
    refreshCommandStates(); // The step may have reached an end.
}

void MainFrame::onDisplayAllTraces(cmd::Id)
{
    m_seriesView->logic().SetDisplayTraces(!m_seriesView->logic().displayTraces());
}

void MainFrame::onClosePreview(cmd::Id)
{
    m_printing->OnClosePrintPreview();
}

void MainFrame::onReplayAll(cmd::Id)
{
    m_hints.flags.replayAll = ToggleReplayAll(m_data, m_hints.flags.replayAll, this);
}

void MainFrame::onCalibrate(cmd::Id)
{
    m_hints.flags.replayAll = false;
    m_lifecycle.OnCalibration();
}

void MainFrame::onResetTraceTarget(cmd::Id)
{
    // Without an open aiming the command does nothing, and the device is not asked.
    if (!m_hints.flags.aimingOpen) {
        return;
    }
    m_hints.flags.aimingOpen = false;
    if (ITalvoDevice* device = m_lifecycle.Device()) {
        (void)device->ConcludeCurrentAiming(1); // A device without an open aiming has nothing to conclude.
    }
}

void MainFrame::onPosition(cmd::Id id)
{
    const auto position = PositionOfCommand(id);
    if (!position || !m_data.IsValid()) {
        return;
    }
    // In biathlon, the position picks a sub-target, which goes to the lifecycle, the practice and
    // the device.
    if (m_data.GetEventCode() == kBiathlonEventCode) {
        m_lifecycle.SetSubTarget(position->subTarget);
        m_practice.SetSubTarget(position->subTarget);
        if (ITalvoDevice* device = m_lifecycle.Device()) {
            (void)device->put_SubTarget(1, position->subTarget); // a refused plate keeps the one in use
        }
        // The position hint is broadcast only between aimings, so an open aiming is not redrawn
        // for another plate.
        if (!m_hints.flags.aimingOpen) {
            m_data.UpdateAllViews(nullptr, HintPositionSet, PositionHint{position->subTarget});
        }
        return;
    }
    switch (RestartWithPosition(m_data, position->word)) {
    case PositionChange::Unchanged:
    case PositionChange::SaveFailed: // the document told the user why
        return;
    case PositionChange::Restarted:
        break;
    }
    // Once the practice has restarted in the new position, match mode ends, the auto-save count
    // starts over and the caption is refreshed.
    m_practice.SetMatchMode(false);
    m_practice.RestartAutoSaveCounter();
    refreshStatus();
}

void MainFrame::onResetHardware(cmd::Id)
{
    ITalvoDevice* device = m_lifecycle.Device();
    if (!device) {
        return;
    }
    // The wait cursor covers the whole reconnect; a failure's text is shown after the cursor is
    // restored.
    SetWaitCursor(true);
    const auto failure = ReconnectDevice(*device);
    SetWaitCursor(false);
    if (failure) {
        ShowError(m_services.module, this, platform::ui::qtext(*failure));
    }
}

void MainFrame::onToolbar(cmd::Id)
{
    // The setting is saved with the frame settings at shutdown.
    m_settings.toolBar = !m_settings.toolBar;
    m_mainToolBar->setVisible(m_settings.toolBar);
}

void MainFrame::onStatusBar(cmd::Id)
{
    m_settings.statusBar = !m_settings.statusBar;
    statusBar()->setVisible(m_settings.statusBar);
}

void MainFrame::onDisplayHiddenShots(cmd::Id)
{
    (void)m_data.SetIncludeHidden(!m_data.IncludeHidden()); // fails only without a practice
}

void MainFrame::onSound(cmd::Id)
{
    m_services.options.soundEnabled = m_services.options.soundEnabled ? 0 : 1;
    saveOptions();
    // Any tone playing stops whichever way sound was switched.
    if (m_tone) {
        m_tone->stop();
    }
}

void MainFrame::onWebPage(cmd::Id)
{
    openHelp(0); // No web address of the maker is configured: the guide's home page stands in.
}

void MainFrame::onAbout(cmd::Id)
{
    m_services.dialogs.about(this, m_services.module);
}

void MainFrame::replayNextShot()
{
    // When the replay does not go on, replay-all ends here.
    if (!ReplayNextAiming(m_data, this)) {
        m_hints.flags.replayAll = false; // Nothing more to replay: the check goes off with it.
    } else if (m_data.GetReplayState() == 0) {
        // A shot with no trace to replay (a missed shot) ends no replay; the next aiming follows after the pause.
        m_timers.start(FrameTimers::kReplayAllPause, std::chrono::seconds(m_services.options.replayAllPause));
    }
}

void MainFrame::addSensorCorrection(float dx, float dy)
{
    if (ITalvoDevice* device = m_lifecycle.Device()) {
        // A correction without a connected device is dropped.
        AddDeviceCorrection(*device, dx, dy);
    }
}

bool MainFrame::HasPrintPreview()
{
    return m_printing->previewOpen();
}

void MainFrame::refreshPrintPreview()
{
    m_printing->UpdatePrintPreview();
}

void MainFrame::showPrintPreview(QWidget* preview)
{
    // The preview takes the views' place; the splitter is kept aside, not deleted, meanwhile.
    if (preview != nullptr) {
        // The splitter is taken out, not deleted, so it can come back when the preview closes.
        takeCentralWidget();
        setCentralWidget(preview);
    } else {
        takeCentralWidget();
        setCentralWidget(m_splitter);
        m_splitter->show(); // Taking it out hid it.
    }
    // The menu bar hides under the preview; the main bar comes back only if the user had it shown.
    menuBar()->setVisible(preview == nullptr);
    m_mainToolBar->setVisible(preview == nullptr && m_settings.toolBar);
    m_previewToolBar->setVisible(preview != nullptr);
    refreshCommandStates();
}

void MainFrame::PostCommand(std::uint16_t command)
{
    // Queued, so a view's callback returns before the command runs and perhaps changes that view.
    QMetaObject::invokeMethod(
        this, [this, command] { runCommand(static_cast<cmd::Id>(command)); }, Qt::QueuedConnection);
}

void MainFrame::SetStatusText(const std::u16string& message)
{
    showStatusText(platform::ui::qtext(message));
}

bool MainFrame::preTranslateKey(QObject* receiver, const QKeyEvent& key)
{
    // The override travels up the focus widget's parents; the rules run once, at the first, and only for keys of
    // this window, not of a dialog over it.
    QWidget* focus = QApplication::focusWidget();
    QWidget* first = focus ? focus : this;
    if (receiver != first || first->window() != this) {
        return false;
    }
    // Control is the only modifier passed on; the key becomes a virtual-key code for the shared
    // key rules.
    return PreTranslateKey(KeyDown{VirtualKeyOf(key), (key.modifiers() & Qt::ControlModifier) != 0}, *this,
                           m_services.options);
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Plain Space, Return and Enter are commands in the frame but belong to any text entry
        // that has the focus.
        const bool plain = key->modifiers() == Qt::NoModifier &&
                           (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
        if (plain && isTextEntry(QApplication::focusWidget())) {
            // Accepting the override hands the key to the text entry instead of the accelerator.
            event->accept();
            return true;
        }
        if (preTranslateKey(watched, *key)) {
            // No shortcut runs, and the press that follows is dropped.
            m_consumedKey = key->key();
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && m_consumedKey != 0) {
        // Only the next key press is checked: after Space was consumed, a Space press is dropped,
        // while an X press passes and clears the mark.
        if (static_cast<QKeyEvent*>(event)->key() == std::exchange(m_consumedKey, 0)) {
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A plain, non-repeating F1 opens help for the current menu item or dialog, from anywhere
        // in the program.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat()) {
            openHelp(helpTopic());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag that carries URLs is accepted; the drop then decides.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void MainFrame::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first dropped item is opened, and only when it is a local file.
    if (urls.isEmpty() || !urls.front().isLocalFile()) {
        return;
    }
    event->acceptProposedAction();
    openChosenFile(localPath(urls.front().toLocalFile()));
}

void MainFrame::closeEvent(QCloseEvent* event)
{
    // With a preview open, the close is refused and the preview is closed instead; the frame stays
    // until closed again. An unattended close skips this and the save question.
    if (!m_unattended && m_previewToolBar->isVisible()) {
        event->ignore();
        QMetaObject::invokeMethod(
            this, [this] { runCommand(cmd::PreviewClose); }, Qt::QueuedConnection);
        return;
    }
    // Cancelling the save question keeps the frame open.
    if (!m_unattended && !m_data.SaveModified()) {
        event->ignore();
        return;
    }
    shutDown();
    event->accept();
}

void MainFrame::endSession()
{
    // A dialog's caller goes on once its dialog has returned, so the frame closes only after every one has.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialog->reject();
        QTimer::singleShot(0, this, &MainFrame::endSession);
        return;
    }
    if (m_closed) {
        return;
    }
    // Unattended, the close asks nothing, and messages about kept copies go to standard error.
    m_unattended = true;
    keepForSessionEnd();
    close();
}

void MainFrame::keepForSessionEnd()
{
    std::optional<KeptPractice> kept;
    std::u16string reason;
    // The reason is printed even when the copy succeeded, to report what happened during the save.
    const bool saved = m_data.KeepUnsavedCopy(SpareFolders(), kept, reason);
    if (!reason.empty()) {
        std::cerr << "talvodesk: " << platform::com::utf16ToUtf8(reason) << '\n';
    }
    if (!saved) {
        std::cerr << "talvodesk: the modified practice could not be kept\n";
        return;
    }
    // A successful run with nothing kept means there was no modified practice to keep.
    if (!kept) {
        return;
    }
    std::cerr << "talvodesk: the desktop session is ending; the modified practice was kept as \""
              << platform::com::utf16ToUtf8(kept->copy) << "\"\n";
    // The kept copy is noted in the settings, so the next start can tell the user about it.
    if (const platform::Status noted = m_root ? NoteKeptPractice(*m_root, *kept) : platform::Status(); !noted) {
        std::cerr << "talvodesk: the next start cannot tell of it: " << noted.error().detail << '\n';
    }
}

void MainFrame::shutDown()
{
    // Both closeEvent and the destructor's path may lead here; the flag makes the second call do
    // nothing.
    if (m_closed) {
        return;
    }
    m_closed = true;
    m_timer.stop();
    if (const auto& root = m_root) {
        m_settings.zoomed = isMaximized();
        const QRect normal = m_fullScreen ? m_normalGeometry : normalGeometry();
        // Qt's right and bottom are inclusive, so one is added: a window at x 0 that is 1024 wide
        // is stored with right 1024.
        m_settings.windowRect = WindowRect{normal.left(), normal.top(), normal.right() + 1, normal.bottom() + 1};
        const QList<int> sizes = m_splitter->sizes();
        // The splitter position is kept only while the left pane shows; a hidden pane would report
        // a width of 0.
        if (m_leftPane->isVisible() && !sizes.isEmpty()) {
            m_settings.splitterPos = static_cast<std::uint32_t>(sizes.front());
        }
        m_settingsWrites.note(SaveFrameSettings(*root, m_settings, {m_shown, m_fullScreen}));
        // The bar layout is saved only once the window has been shown, since unshown bars have no
        // real positions.
        if (m_shown) {
            m_settingsWrites.note(saveBands());
        }
    }
    m_lifecycle.OnStopPractice();
    qApp->removeEventFilter(this);
    // A lock count of 1 is the frame's own lock: no outside client holds the server, so its times
    // are set to zero.
    if (m_services.monitor.lockCount() == 1) {
        // No outside client holds the server: end at once.
        m_services.monitor.setTimes(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    }
    setAcceptDrops(false);
    m_services.monitor.unlock();
}

} // namespace talvodesk
