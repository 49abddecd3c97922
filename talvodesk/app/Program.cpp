#include "talvodesk/app/Program.h"

#include "platform/fs/ProgramFolder.h"
#include "talvodesk/app/CatalogFolder.h"
#include "talvodesk/app/MainFrame.h"
#include "talvodesk/app/MessageBoxes.h"
#include "talvodesk/app/MessageLoop.h"
#include "talvodesk/app/SessionEnd.h"
#include "talvodesk/app/WindowHelpers.h"
#include "talvodesk/core/document/KeptPractice.h"
#include "talvodesk/core/document/SaveFailure.h"
#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/core/options/Settings.h"
#include "talvodesk/core/options/StringIds.h"
#include "talvodesk/core/options/TextFormat.h"
#include "talvodesk/core/program/AppCommandLine.h"
#include "talvodesk/core/program/DesktopRegistration.h"
#include "talvodesk/core/program/ServerLockMonitor.h"
#include "talvodesk/views/FrameServices.h"

#include "talvoboard/Register.h"
#include "talvodata/CatalogPath.h"
#include "talvodata/Register.h"
#include "talvodata/ShotCollection.h"
#include "talvolink/Register.h"

#include "platform/com/Bstr.h"
#include "platform/com/ClassTable.h"
#include "platform/fs/AtomicWrite.h"
#include "platform/registry/Key.h"
#include "platform/time/Clock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>

#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

namespace talvodesk {

namespace {

/// Everything the program registers before its window, for the whole run: the one place where the program's
/// classes and services are made known, so that a test of the program runs on exactly what the program runs on.
struct ProgramServices {
    ProgramServices()
    {
        platform::com::ClassTable& classes = platform::com::ClassTable::instance();
        talvodata::registerClasses(classes);
        talvoboard::registerClasses(classes);
        talvolink::registerClasses(classes);
    }
};

/// Clears the frame-services pointer when the run loop ends, whichever way.
struct FrameServicesScope {
    explicit FrameServicesScope(CMainFrameBase* frame) { SetFrameServices(frame); }
    ~FrameServicesScope() { SetFrameServices(nullptr); }
    FrameServicesScope(const FrameServicesScope&) = delete;
    FrameServicesScope& operator=(const FrameServicesScope&) = delete;
};

/// The program's icon as SVG text, built into the program.
std::string ProgramIcon()
{
    QFile icon(QStringLiteral(":/icons/talvodesk.svg"));
    return icon.open(QIODevice::ReadOnly) ? icon.readAll().toStdString() : std::string();
}

void quitFromMonitor()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { app::CMessageLoop2::Quit(0); }, Qt::QueuedConnection);
}

/// Clears, in the background, what saves killed in an earlier run left in the folders the program saves into
/// unasked: the catalog folder and the spare folders. Nothing waits for it: a catalog on a network share may list
/// slowly, and every save clears its own folder as well, so no folder tree is walked.
std::jthread clearInterruptedSaves()
{
    std::vector<std::filesystem::path> folders = SpareFolders();
    folders.insert(folders.begin(), platform::com::utf16ToUtf8(talvodata::catalogPath()));
    return std::jthread([folders = std::move(folders)] {
        for (const std::filesystem::path& folder : folders) {
            platform::fs::removeInterruptedSaves(folder);
        }
    });
}

/// Tells, once, of the practices kept as an earlier session was ending.
void tellKeptPractices(const CTalvoAppModule& module, const platform::registry::Key& root, QWidget* owner)
{
    std::u16string text;
    for (const KeptPractice& kept : TakeKeptPractices(root)) {
        text += (text.empty() ? u"" : u"\n\n") + KeptPracticeText(&module, kept);
    }
    if (!text.empty()) {
        ShowWarning(module, owner, QString::fromStdU16String(text));
    }
}

/// What the end of the run wrote of the settings, and whether someone closed the program who can read a message.
struct SettingsAtExit {
    SettingsWrites writes;
    bool attended = true;
};

/// Tells of settings the end of the run could not write: in a message box after a close the user made, else on
/// standard error (the desktop ended the session and nobody is there).
void reportUnwrittenSettings(const CTalvoAppModule& module, const SettingsAtExit& exit)
{
    const platform::Status& written = exit.writes.status();
    if (written) {
        return;
    }
    const auto hive = platform::registry::hiveFile(platform::registry::Hive::CurrentUser);
    const std::filesystem::path file = hive ? *hive : std::filesystem::path();
    const std::u16string text =
        FormatResText(module, strings::kSettingsUnwritten,
                      {platform::com::utf8ToUtf16(file.string()), SaveFailureCause(&module, written.code(), file)});
    if (exit.attended) {
        ShowError(module, nullptr, QString::fromStdU16String(text));
    } else {
        std::cerr << "talvodesk: " << platform::com::utf16ToUtf8(text) << '\n';
    }
}

/// The frame's run: create, act on the command line, show, loop, save the options.
int Run(const CAppCommandLine& line, CTalvoAppModule& module, const CTalvoAppModule::Environment& environment,
        ServerLockMonitor& monitor, FrameDialogs& dialogs, const SoundOutput& soundOutput, SettingsAtExit& exit)
{
    app::CMessageLoop2 loop;
    const std::jthread clearing = clearInterruptedSaves();
    const auto catalog = RegisterCatalogFolder(module); // Browsed by the open and start-practice dialogs.
    UseDesktopIconTheme();
    QApplication::setWindowIcon(ProgramWindowIcon()); // Every window of the program, its dialogs too.
    platform::time::SystemClock clock;
    COptions options;
    const auto root = OpenSettingsRoot();
    if (root) {
        (void)options.Load(*root); // values that cannot be read keep their defaults
    }
    MainFrame frame({module, environment, options, monitor, clock, dialogs, soundOutput, NewShotCollection});
    const FrameServicesScope scope(&frame);
    const FrameSettings placement = root ? LoadFrameSettings(*root) : FrameSettings{};
    if (placement.windowRect) {
        const WindowRect& r = *placement.windowRect;
        frame.setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    const auto show = [&] {
        if (placement.zoomed) {
            frame.showMaximized();
        } else {
            frame.show();
        }
        frame.raise();
        frame.activateWindow();
    };

    if (line.m_action == CAppCommandLine::NewPractice && !frame.startPractice(line.m_eventName, line.m_shooterName)) {
        return 0;
    }
    if (line.m_action == CAppCommandLine::OpenFile) {
        show();
        std::error_code error;
        const std::filesystem::path path = std::filesystem::absolute(line.m_filePath, error);
        if (!frame.openFile(path)) {
            frame.reportOpenFailure(path);
            return 0;
        }
    }
    monitor.lock(); // This lock stands for the open frame.
    show();
    frame.markShown();
    const SessionEnd sessionEnd([&frame] { frame.endSession(); }, [&frame] { frame.commitData(); });
    if (root) {
        tellKeptPractices(module, *root, &frame);
    }
    const int code = loop.Run();
    exit.writes.note(frame.settingsWritten());
    exit.attended = !frame.closedUnattended();
    if (root) {
        exit.writes.note(options.Save(*root));
    }
    return code;
}

} // namespace

std::vector<std::filesystem::path> SpareFolders()
{
    std::vector<std::filesystem::path> folders;
    if (const auto data = UserDataFolder()) {
        folders.push_back(*data / "talvo");
    }
    if (const auto settings = platform::registry::hiveFile(platform::registry::Hive::CurrentUser)) {
        std::error_code error;
        // A linked settings file is saved beside the file it leads to.
        if (const auto file = std::filesystem::weakly_canonical(*settings, error); !error) {
            folders.push_back(file.parent_path());
        }
    }
    return folders;
}

platform::com::ComPtr<IShotCollection> NewShotCollection(platform::com::ComPtr<IEventParams> event)
{
    auto shots = talvodata::CShotCollection::create();
    shots->setEvent(std::move(event));
    return shots;
}

int RunProgram(std::span<const std::string_view> arguments, FrameDialogs& dialogs, const SoundOutput& soundOutput)
{
    const ProgramServices services;
    const auto root = OpenSettingsRoot();
    const CTalvoAppModule::Environment environment = CTalvoAppModule::programEnvironment(root ? &*root : nullptr);
    CTalvoAppModule module;
    (void)module.Init(environment); // always succeeds; an unusable language falls back to English
    SettingsAtExit exit;
    if (!IsBrowserInstalled()) {
        ResMessageBox(module, strings::kBrowserMissing, MB_OK | MB_ICONERROR, strings::kProgramTitle, nullptr);
        exit.writes.note(module.Term(root ? &*root : nullptr));
        reportUnwrittenSettings(module, exit);
        return 1;
    }

    const CAppCommandLine line(arguments);
    int code = 0;
    if (line.m_action == CAppCommandLine::Register || line.m_action == CAppCommandLine::Unregister) {
        const auto data = UserDataFolder();
        const auto done = !data ? platform::Result<std::vector<std::string>>(data.error())
                          : line.m_action == CAppCommandLine::Register
                              ? RegisterDesktopEntry(*data, platform::fs::programFolder() / "talvodesk", ProgramIcon())
                              : UnregisterDesktopEntry(*data);
        if (!done) {
            std::cerr << "talvodesk: " << done.error().detail << '\n';
        } else {
            for (const std::string& note : done.value()) {
                std::cerr << "talvodesk: " << note << '\n';
            }
        }
        code = done ? 0 : 1;
    } else {
        platform::time::SystemClock clock;
        ServerLockMonitor monitor(clock, quitFromMonitor);
        monitor.start();
        if (line.m_bServer) {
            // No outside client can reach the server here: the process ends after one quiet time-out.
            monitor.lock();
            monitor.unlock();
            code = app::CMessageLoop2().Run();
        } else {
            code = Run(line, module, environment, monitor, dialogs, soundOutput, exit);
        }
        std::this_thread::sleep_for(monitor.pause());
    }
    exit.writes.note(module.Term(root ? &*root : nullptr));
    reportUnwrittenSettings(module, exit);
    return code;
}

} // namespace talvodesk
