/*
 * Runs the desktop program end to end through RunProgram or RunProgramWith, with user folders in a
 * temporary folder and settings in the registry fixture. AnsweringDialogs replaces each dialog
 * with answers the test sets beforehand, and records what it was shown. The message box answerer
 * records every box, answers No to the save prompt and Yes to every other box. Each test writes a
 * practice file when it needs one and runs commands on the live MainFrame from a callback. It then
 * checks the frame, the recorded dialogs and boxes, the stored settings and the files left on
 * disk. The SaveBlocker classes break a practice's save place after it is opened, to exercise the
 * fallback save.
 */
#include "talvodesk/app/Program.h"
#include "talvodesk/app/FrameDialogs.h"
#include "talvodesk/app/MainFrame.h"
#include "talvodesk/app/MessageBoxes.h"
#include "talvodesk/app/tests/support/ProgramRun.h"
#include "talvodesk/core/frame/CommandTable.h"
#include "talvodesk/core/frame/FramePlacement.h"
#include "talvodesk/core/livedata/LiveDataMessage.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/core/options/Settings.h"
#include "talvodesk/core/testing/FakeTalvoDevice.h"
#include "talvowatch/tests/support/PracticeFile.h"

#include "talvodata/tests/support/Events.h"

#include "interfaces/talvolink/Guids.h"
#include "platform/com/ClassTable.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/tests/support/TemporaryFolder.h"
#include "platform/ipc/DatagramSocket.h"
#include "platform/registry/tests/support/RegistryFixture.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <linux/fs.h>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

using namespace talvodesk;
namespace fs = std::filesystem;

namespace {

/// Dialogs that answer at once: no file to open, the given folder to copy into.
class AnsweringDialogs final : public FrameDialogs {
public:
    // Choosing a file to open is always cancelled.
    std::optional<fs::path> openPractice(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    // Every catalog request is recorded, so tests can check its caption, event filter, event and
    // shooter. The answer is `chosen`, and nullopt means cancel.
    std::optional<fs::path> openFromCatalog(QWidget*, const CatalogChoice& choice) override
    {
        choices.push_back(choice);
        return chosen;
    }
    // Nullopt cancels the folder choice.
    std::optional<fs::path> chooseFolder(QWidget*, const QString&) override { return folder; }
    void about(QWidget*, const CTalvoAppModule&) override { ++abouts; }
    // Only the file name is kept, so the check holds wherever the help pages live. The callback is
    // not used.
    void showHelpPage(QWidget*, const fs::path& page, std::function<void()>) override
    {
        helpPages.push_back(page.filename().string());
    }
    // With no `options` set, the dialog counts as cancelled. Otherwise the live options take them,
    // and whatever Assign returns becomes the dialog's answer.
    std::optional<std::uint32_t> editOptions(QWidget*, COptions& live, const TextLookup&,
                                             const platform::registry::Key*) override
    {
        if (!options) {
            return std::nullopt;
        }
        return live.Assign(*options);
    }
    std::optional<ShotsParameters> editShotsParameters(QWidget*, const ShotsParameters& values, std::int32_t,
                                                       const CTalvoAppModule&) override
    {
        shownShots = values;
        return shots;
    }
    /// Connects the device and starts a practice of `practiceEvent`; cancelled without one.
    std::optional<StartPracticeChoice> startPractice(QWidget*, const StartPracticeRequest& request) override
    {
        // Without an event set, or if the device will not connect, starting a practice is
        // cancelled.
        if (!practiceEvent || FAILED(request.device->put_Connected(VARIANT_TRUE))) {
            return std::nullopt;
        }
        return StartPracticeChoice{practiceEvent, u"Ann", -1, u"FAKE-0001"};
    }

    // Where SendToFolder copies to; nullopt cancels.
    std::optional<fs::path> folder;
    int abouts = 0;
    std::vector<std::string> helpPages;
    std::vector<CatalogChoice> choices;
    std::optional<fs::path> chosen;
    /// The options OK gives; Cancel without.
    std::optional<COptions> options;
    std::optional<ShotsParameters> shots;
    // What the shots parameters dialog was last shown.
    ShotsParameters shownShots;
    platform::com::ComPtr<IEventParams> practiceEvent;
};

/// Runs the program with its user folders in a temporary folder and every message box answered and recorded.
class ProgramTest : public platform::registry::testing::RegistryFixture {
protected:
    ProgramTest()
    {
        setEnvironment("HOME", folder().c_str());
        setEnvironment("XDG_DATA_HOME", nullptr);
        // Only the "Document was changed" prompt gets No, so exiting never saves and never blocks.
        // Every confirmation gets Yes, and each box is recorded before it is answered.
        SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
            boxes.push_back(box);
            return box.text.startsWith(QStringLiteral("Document was changed")) ? IDNO : IDYES;
        });
    }
    // Clears the answerer so a later fixture does not inherit this one.
    ~ProgramTest() override { SetMessageBoxAnswerer({}); }

    /// Runs the program; `whileRunning` gets the frame once its loop runs.
    int run(std::vector<std::string> arguments, std::function<void(MainFrame&)> whileRunning = {})
    {
        // With a callback, RunProgramWith hands over the frame once the loop runs; without one,
        // the program runs on its arguments alone.
        if (whileRunning) {
            return testsupport::RunProgramWith(arguments, dialogs, whileRunning);
        }
        // The views point into `arguments`, which outlives the call.
        const std::vector<std::string_view> views(arguments.begin(), arguments.end());
        return RunProgram(views, dialogs);
    }

    fs::path practice(int matchShots, int sightingShots)
    {
        // Always the same path, so a second call in one test overwrites the first file.
        const fs::path path = folder() / "practice.talvo";
        talvowatch::testsupport::PracticeSpec spec;
        spec.matchShots = matchShots;
        spec.sightingShots = sightingShots;
        // EXPECT rather than ASSERT: a failed write marks the test failed, but the path is still
        // returned.
        EXPECT_TRUE(talvowatch::testsupport::writePractice(path, spec));
        return path;
    }

    AnsweringDialogs dialogs;
    std::vector<MessageBoxRequest> boxes;
};

TEST_F(ProgramTest, OpensThePracticeSwitchesEveryViewRunsTheCommandsAndSavesThePlacement)
{
    const fs::path file = practice(60, 2);
    const fs::path copies = folder() / "copies";
    fs::create_directories(copies);
    // SendToFolder copies into this folder; exactly one file is expected in it afterwards.
    dialogs.folder = copies;
    std::vector<cmd::Id> ran;
    const int code = run({file.string()}, [&](MainFrame& frame) {
        // Records every command the frame runs, including the ones it runs for itself. The count
        // is checked after exit.
        QObject::connect(&frame, &MainFrame::commandRan, &frame,
                         [&](int id) { ran.push_back(static_cast<cmd::Id>(id)); });
        EXPECT_TRUE(frame.isVisible());
        EXPECT_TRUE(frame.document().IsValid());
        EXPECT_EQ(frame.matchShots(), 60U);
        EXPECT_EQ(frame.sightingShots(), 2U);
        // The title starts with the shooter, then the event.
        EXPECT_EQ(frame.windowTitle().toStdString().find("Ann - AR10 - "), 0U) << frame.windowTitle().toStdString();
        for (const cmd::Id view : cmd::kViews) {
            frame.runCommand(view);
            EXPECT_EQ(frame.currentView(), view);
            EXPECT_TRUE(frame.action(view)->isChecked());
        }
        // Without expert mode the expert views are refused and the current one falls back to the info view.
        frame.runCommand(cmd::ExpertMode);
        EXPECT_EQ(frame.currentView(), cmd::ViewInfo);
        frame.runCommand(cmd::ViewProbability);
        EXPECT_EQ(frame.currentView(), cmd::ViewInfo);
        frame.runCommand(cmd::ExpertMode);

        // Toggles come in pairs, so each toggled state ends as it started; the full-screen state
        // is checked below. FileOpen goes to the catalog, which is cancelled because `chosen` is
        // empty, so the file name stays the practice's. SendToFolder copies into `copies`.
        for (const cmd::Id id : {cmd::FileSave,
                                 cmd::ViewToolbar,
                                 cmd::ViewToolbar,
                                 cmd::ViewStatusBar,
                                 cmd::ViewStatusBar,
                                 cmd::Series,
                                 cmd::ShotList,
                                 cmd::ShotList,
                                 cmd::DisplaySightings,
                                 cmd::DisplaySightings,
                                 cmd::FullScreen,
                                 cmd::FullScreen,
                                 cmd::Sound,
                                 cmd::Sound,
                                 cmd::About,
                                 cmd::Help,
                                 cmd::WebPage,
                                 cmd::FileOpen,
                                 cmd::SendToFolder,
                                 cmd::ClosePane,
                                 static_cast<cmd::Id>(0x8029)}) {
            frame.runCommand(id);
        }
        EXPECT_EQ(dialogs.abouts, 1);
        // Two help pages, both index.html, come from these commands.
        EXPECT_EQ(dialogs.helpPages, (std::vector<std::string>{"index.html", "index.html"}));
        EXPECT_FALSE(frame.isFullScreenMode());
        EXPECT_EQ(std::distance(fs::directory_iterator(copies), fs::directory_iterator()), 1);
        platform::com::Bstr name;
        EXPECT_TRUE(frame.document().GetFileName(name));
        EXPECT_EQ(platform::com::utf16ToUtf8(name.view()), file.string());

        // The deletion is confirmed with Yes (box 0). Exiting then prompts to save (box 1), and No
        // leaves the file on disk unchanged.
        frame.runCommand(cmd::DeleteSightingShots);
        EXPECT_EQ(frame.sightingShots(), 0U);
        EXPECT_TRUE(frame.document().IsModified());
        frame.runCommand(cmd::Exit);
    });
    EXPECT_EQ(code, 0);
    EXPECT_GE(ran.size(), 30U);
    // Exactly two boxes for the whole run: the deletion confirmation and the save prompt.
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[0].text.toStdString(), "Do you want to delete all sighting shots?");
    EXPECT_EQ(boxes[1].text.toStdString(), "Document was changed. Save changes to this file?");

    const auto root = OpenSettingsRoot();
    ASSERT_TRUE(root);
    // After exit, the settings hold the window placement, the Zoomed flag and the ReBar subkey's
    // value 60161.
    EXPECT_TRUE(LoadFrameSettings(*root).windowRect);
    EXPECT_TRUE(root->dword(u"Zoomed"));
    EXPECT_TRUE(OpenSettingsSubkey(u"ReBar")->dword(u"60161"));
}

TEST_F(ProgramTest, AFileThatCannotBeReadShowsTheReadErrorAndEnds)
{
    const fs::path broken = folder() / "broken.talvo";
    // Text that is not a practice.
    std::ofstream(broken) << "not a practice";
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {broken, "the file is not a practice"},
        {folder() / "missing.talvo", "No such file or directory"},
    };
    // Each case gets a fresh list of boxes and a run of its own. The whole message must be exactly
    // two lines: the fixed first line, then the reason.
    for (const auto& [file, reason] : cases) {
        boxes.clear();
        EXPECT_EQ(run({file.string()}), 0);
        ASSERT_EQ(boxes.size(), 1U);
        const QStringList lines = boxes[0].text.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << boxes[0].text.toStdString();
        EXPECT_EQ(lines[0].toStdString(), "Unable to load file.");
        EXPECT_NE(lines[1].toStdString().find(reason), std::string::npos) << lines[1].toStdString();
        EXPECT_EQ(boxes[0].caption.toStdString(), file.string());
        EXPECT_EQ(boxes[0].type & MB_ICONERROR, MB_ICONERROR);
        // No stored window rectangle shows the frame never saved its placement.
        EXPECT_FALSE(LoadFrameSettings(*OpenSettingsRoot()).windowRect); // Never shown as running.
    }
}

TEST_F(ProgramTest, OptionsAndShotsParametersTakeWhatTheirDialogsAnswer)
{
    const fs::path file = practice(10, 0);
    run({file.string()}, [&](MainFrame& frame) {
        auto* status = frame.statusBar()->findChild<QLabel*>();
        ASSERT_NE(status, nullptr);
        // With `options` unset, the dialog is cancelled and the status bar keeps its idle hint.
        frame.runCommand(cmd::Options); // Cancelled.
        EXPECT_EQ(status->text().toStdString(), "Press F1 for help");

        COptions edited;
        edited.piezoRejectInterval = 2.5F;
        dialogs.options = edited;
        frame.runCommand(cmd::Options);
        // After OK, the status bar names the changed option with its new value, and the stored
        // settings hold that value.
        EXPECT_EQ(status->text().toStdString(), "PiezoRejectInterval = 2.5");
        COptions stored;
        (void)stored.Load(*OpenSettingsRoot());
        EXPECT_FLOAT_EQ(stored.piezoRejectInterval, 2.5F);

        CTalvoData& data = frame.document();
        // The document's current values, in the order ShotsParameters takes them, with CentreGroup
        // as 1 or 0.
        const ShotsParameters before{data.CentreGroup() ? 1 : 0, data.DispersionValue(),
                                     data.RealBreachTime(),      static_cast<std::int32_t>(data.FCoefficient()),
                                     data.ControlInterval(),     static_cast<std::int32_t>(data.ControlInterval2())};
        frame.runCommand(cmd::ShotsParameters); // Cancelled.
        // A cancelled dialog is still shown the document's current values.
        EXPECT_EQ(dialogs.shownShots, before);
        // Each value differs from a default, so every one that is taken shows in the checks below.
        dialogs.shots = ShotsParameters{1, 12.5F, -0.25F, 40, 0.5F, 3};
        frame.runCommand(cmd::ShotsParameters);
        EXPECT_EQ(data.FCoefficient(), 40);
        EXPECT_FLOAT_EQ(data.ControlInterval(), 0.5F);
        EXPECT_EQ(data.ControlInterval2(), 3);
        EXPECT_FLOAT_EQ(data.RealBreachTime(), -0.25F);
        EXPECT_FLOAT_EQ(data.DispersionValue(), 12.5F);
        EXPECT_TRUE(data.CentreGroup());
        frame.close();
    });
}

TEST_F(ProgramTest, OpenAndOpenModelAskTheCatalogForTheDocumentsEventAndOpenItsAnswer)
{
    const fs::path file = practice(10, 0);
    const fs::path model = folder() / "model.talvo";
    talvowatch::testsupport::PracticeSpec spec;
    spec.shooter = u"Bob";
    ASSERT_TRUE(talvowatch::testsupport::writePractice(model, spec));
    run({file.string()}, [&](MainFrame& frame) {
        dialogs.chosen = model;
        // The first OpenModel happens with no model open, so the catalog gets no shooter. It opens
        // `chosen`, which stays set for the later requests.
        frame.runCommand(cmd::OpenModel);
        EXPECT_TRUE(frame.document().IsModelValid());
        frame.runCommand(cmd::OpenModel);
        // FileOpen also opens `chosen`, so the document's file name becomes the model's path.
        frame.runCommand(cmd::FileOpen);
        platform::com::Bstr name;
        EXPECT_TRUE(frame.document().GetFileName(name));
        EXPECT_EQ(platform::com::utf16ToUtf8(name.view()), model.string());
        frame.close();
    });
    // Three catalog requests: two from OpenModel and one from FileOpen.
    ASSERT_EQ(dialogs.choices.size(), 3U);
    const auto fields = [](const CatalogChoice& choice) {
        return std::vector<std::string>{choice.caption.toStdString(), platform::com::utf16ToUtf8(choice.eventFilter),
                                        platform::com::utf16ToUtf8(choice.event),
                                        platform::com::utf16ToUtf8(choice.shooter)};
    };
    // The model's shooter is selected once a model is open; Open lists every event.
    EXPECT_EQ(fields(dialogs.choices[0]),
              (std::vector<std::string>{"Open model", "Air Rifle 10 Meters", "Air Rifle 10 Meters", ""}));
    EXPECT_EQ(fields(dialogs.choices[1]),
              (std::vector<std::string>{"Open model", "Air Rifle 10 Meters", "Air Rifle 10 Meters", "Bob"}));
    EXPECT_EQ(fields(dialogs.choices[2]), (std::vector<std::string>{"Open", "", "Air Rifle 10 Meters", "Ann"}));
}

/// The share of an icon's drawn pixels in colour: a button drawn pale or grey reads as one that cannot be pressed.
double colouredShare(const QIcon& icon, QIcon::Mode mode)
{
    // The icon is drawn at 24x24 in the given mode, as 32-bit ARGB so each pixel's colour can be
    // read.
    const QImage image = icon.pixmap(QSize(24, 24), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Pixels under half opacity are not counted as drawn.
            if (pixel.alpha() < 128) {
                continue;
            }
            ++drawn;
            // A pixel counts as coloured when its HSL saturation exceeds 100 of 255. For example,
            // 300 coloured out of 400 drawn gives 0.75.
            coloured += pixel.hslSaturation() > 100 ? 1 : 0;
        }
    }
    // An icon with no drawn pixels gives 0, so it fails the colour check for an enabled button.
    return drawn == 0 ? 0 : static_cast<double>(coloured) / drawn;
}

TEST_F(ProgramTest, ThePracticeButtonsAreInColourWhenEnabledAndGreyWhenNot)
{
    run({}, [&](MainFrame& frame) {
        // Each practice button must be over half coloured in normal mode and under a tenth
        // coloured when disabled.
        for (const cmd::Id id : {cmd::StartPractice, cmd::StopPractice, cmd::Continue}) {
            SCOPED_TRACE(id);
            const QIcon icon = frame.action(id)->icon();
            EXPECT_GT(colouredShare(icon, QIcon::Normal), 0.5);
            EXPECT_LT(colouredShare(icon, QIcon::Disabled), 0.1);
        }
        frame.runCommand(cmd::Exit);
    });
}

TEST_F(ProgramTest, ToolBarButtonsTakeTheirIconsFromTheIconThemeOrShowTheirTexts)
{
    // A theme of two icons stands in for the desktop's.
    const fs::path themes = folder() / "icons";
    // The theme declares one folder of fixed 16-pixel icons and holds PNGs for only two names.
    fs::create_directories(themes / "desktop" / "16x16" / "actions");
    std::ofstream(themes / "desktop" / "index.theme")
        << "[Icon Theme]\nName=desktop\nDirectories=16x16/actions\n[16x16/actions]\nSize=16\nType=Fixed\n";
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::darkGreen);
    for (const char* name : {"document-open", "media-playback-start"}) {
        ASSERT_TRUE(picture.save(QString::fromStdString((themes / "desktop" / "16x16" / "actions").string()) +
                                 QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
    }
    // The theme search paths, theme name and fallback name are process-wide, so they are saved
    // here and restored after the run for the tests that follow.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    const QString fallback = QIcon::fallbackThemeName();
    QIcon::setThemeSearchPaths({QString::fromStdString(themes.string())});
    QIcon::setThemeName(QStringLiteral("desktop"));
    QIcon::setFallbackThemeName(QStringLiteral("desktop"));
    run({}, [&](MainFrame& frame) {
        auto* bar = frame.findChild<QToolBar*>(QStringLiteral("MainToolBar"));
        ASSERT_NE(bar, nullptr);
        struct Case {
            cmd::Id id;
            const char* text;
            bool icon;
        };
        // Open and Start Practice find icons in the theme; Match finds none.
        for (const Case& c : {Case{cmd::FileOpen, "Open", true}, Case{cmd::StartPractice, "Start Practice", true},
                              Case{cmd::Match, "Match", false}}) {
            SCOPED_TRACE(c.text);
            const auto actions = bar->actions();
            // A toolbar button carries its command id in data().
            const auto found = std::find_if(actions.begin(), actions.end(),
                                            [&](const QAction* a) { return a->data().toInt() == c.id; });
            ASSERT_NE(found, actions.end());
            EXPECT_EQ(c.icon, !(*found)->icon().isNull());
            EXPECT_EQ(c.text, (*found)->text().toStdString()); // Shown when there is no icon, else the tip.
        }
        frame.runCommand(cmd::Exit);
    });
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(theme);
    QIcon::setFallbackThemeName(fallback);
}

TEST_F(ProgramTest, ARegisteredLiveDataClientHearsThePracticeStop)
{
    // The program's live data socket is made under this folder, in talvo/kLiveDataSocketName,
    // where the client sends to.
    setEnvironment("XDG_RUNTIME_DIR", folder().c_str());
    dialogs.practiceEvent = talvodata::testsupport::shippedEvent("AR10");
    auto client = platform::ipc::DatagramSocket::bindAnonymous();
    ASSERT_TRUE(client);
    std::vector<LiveDataPacket> heard;
    run({}, [&](MainFrame& frame) {
        // Over the program's own device class, which needs a sensor.
        platform::com::ClassTable::instance().registerClass(
            {talvolink::CLSID_TalvoDevice, "Test.TalvoDevice.1", "Test.TalvoDevice", [](REFIID riid, void** object) {
                 return platform::com::makeComObject<testsupport::FakeTalvoDevice>()->QueryInterface(riid, object);
             }});
        const LiveDataDatagram registration(LiveDataMessage::Register, 1, 0);
        (void)(*client)->sendTo((folder() / "talvo" / kLiveDataSocketName).string(), registration.bytes());
        // The wait gives the frame's socket notifier time to take the registration before the
        // stop.
        QTest::qWait(50); // The frame's socket notifier takes the registration.
        frame.runCommand(cmd::StopPractice);
        // A stop with no practice running sends nothing.
        EXPECT_FALSE((*client)->receive()) << "no practice ran";
        frame.runCommand(cmd::StartPractice);
        ASSERT_TRUE(frame.devicePresent());
        frame.runCommand(cmd::StopPractice);
        EXPECT_FALSE(frame.devicePresent());
        // Drains every datagram waiting; ones that do not decode are skipped.
        while (const auto datagram = (*client)->receive()) {
            if (const auto packet = decodeLiveData(datagram->bytes)) {
                heard.push_back(*packet);
            }
        }
        frame.close();
    });
    // The whole start-and-stop produces exactly one State packet, with wParam 5.
    ASSERT_EQ(heard.size(), 1U);
    EXPECT_EQ(heard[0].message, LiveDataMessage::State);
    EXPECT_EQ(heard[0].wParam, 5U);
}

// The path of every entry below `folder`, relative to it, kept as a sorted set so two listings
// compare whatever the order of the walk.
std::set<std::string> tree(const fs::path& folder)
{
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        entries.insert(fs::relative(entry.path(), folder).string());
    }
    return entries;
}

TEST_F(ProgramTest, RegisterThenUnregisterCreateNoWindowAndLeaveTheDataFolderAsBefore)
{
    const fs::path data = folder() / "data";
    // Only the applications folder exists beforehand, so anything Register adds beyond it must go
    // again on unregistering.
    fs::create_directories(data / "applications");
    setEnvironment("XDG_DATA_HOME", data.c_str());
    const auto before = tree(data);
    // Register and unregister are given in different argument spellings, and both must exit with
    // 0.
    EXPECT_EQ(run({"/Register"}), 0);
    EXPECT_TRUE(fs::exists(data / "applications" / "talvodesk.desktop"));
    EXPECT_TRUE(fs::exists(data / "mime" / "packages" / "talvo-practice.xml"));
    EXPECT_EQ(run({"-Unregserver"}), 0);
    // Unregistering removes both files and every folder Register created.
    EXPECT_EQ(tree(data), before);
    // Neither run left a window behind.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(ProgramTest, StartClearsWhatKilledSavesLeftInTheFoldersItSavesIntoUnasked)
{
    // The suffix of a partial save made by this program.
    const std::string partial = ".~talvo-partial.0123456789abcdef";
    const fs::path catalog = folder() / "Talvo catalog";
    // Partial saves in folders the program saves into without asking: the catalog's root and the
    // folder of the user hive.
    const fs::path removed[] = {
        catalog / (".ann.talvo" + partial),
        userHive().parent_path() / (".user.reg" + partial),
    };
    const fs::path kept[] = {
        catalog / "ann.talvo",
        catalog / ".ann.talvo.1f3a.0.18c2d4e5f6.0",          // Not of this program's making.
        catalog / "Ann" / "AR10" / (".bob.talvo" + partial), // Goes with the next save there: no tree is walked.
    };
    // Every file is aged two hours, so only its place and its name decide whether startup removes
    // it.
    for (const auto& list : {std::span<const fs::path>(removed), std::span<const fs::path>(kept)}) {
        for (const fs::path& path : list) {
            fs::create_directories(path.parent_path());
            writeText(path, "partial");
            // Killed over an hour ago: a younger one may be a save in progress on another machine.
            ASSERT_TRUE(platform::fs::testing::setChangedAt(path, -std::chrono::hours(2)));
        }
    }
    // The program only starts and ends; the clean-up happens at start.
    EXPECT_EQ(0, run({}, [](MainFrame&) {}));
    for (const fs::path& path : removed) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    for (const fs::path& path : kept) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }
}

/// What keeps a practice's own file from being saved, made after the practice was opened and undone at the end.
class SaveBlocker {
public:
    virtual ~SaveBlocker() = default;
    /// False when this machine or user cannot make it.
    virtual bool block(const fs::path& practice) = 0;
};

/// The practice's disk has no byte left: a small file system of its own, filled up (root only).
class FullDisk final : public SaveBlocker {
public:
    // The folder must exist already. Mounting happens before the practice is written, so the
    // practice lives on the small disk.
    explicit FullDisk(fs::path folder) : m_folder(std::move(folder)) {}
    // A lazy detach unmounts even while something still holds a file open there.
    ~FullDisk() override { (void)::umount2(m_folder.c_str(), MNT_DETACH); }
    // Needs the right to mount; when it fails, the caller skips the case.
    bool mount() { return ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=256k") == 0; }
    bool block(const fs::path&) override
    {
        // Writes 4 KiB chunks until a write fails, which leaves the file system full. The path is
        // not used.
        std::ofstream filler(m_folder / "filler", std::ios::binary);
        const std::string chunk(4096, 'x');
        while (filler.write(chunk.data(), chunk.size())) {
        }
        return true;
    }

private:
    fs::path m_folder;
};

/// The practice is read-only and its mark cannot be lifted: immutable for root, in a read-only folder for others.
class ReadOnlyPractice final : public SaveBlocker {
public:
    ~ReadOnlyPractice() override
    {
        // The immutable flag is cleared and the folder made writable again, so the fixture can
        // remove the temporary folder.
        if (m_descriptor >= 0) {
            int flags = 0;
            (void)::ioctl(m_descriptor, FS_IOC_SETFLAGS, &flags); // Back to a file the folder's removal can take.
            ::close(m_descriptor);
        }
        if (!m_folder.empty()) {
            fs::permissions(m_folder, fs::perms::owner_all);
        }
    }
    bool block(const fs::path& practice) override
    {
        // Write bits are dropped for everyone.
        fs::permissions(practice, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        // Without root, the folder loses its write bits too, so no file can be made or replaced in
        // it.
        if (::geteuid() != 0) {
            m_folder = practice.parent_path();
            fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec);
            return true;
        }
        // As root, the immutable flag is set through a descriptor that stays open so the
        // destructor can clear it. Returns false when the file cannot be opened or the flag cannot
        // be set.
        m_descriptor = ::open(practice.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = FS_IMMUTABLE_FL;
        return m_descriptor >= 0 && ::ioctl(m_descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }

private:
    int m_descriptor = -1;
    fs::path m_folder;
};

/// The practice's folder was removed while it was open.
class VanishedFolder final : public SaveBlocker {
public:
    // Removes the folder with the practice in it; true when anything was removed.
    bool block(const fs::path& practice) override { return fs::remove_all(practice.parent_path()) > 0; }
};

TEST_F(ProgramTest, ASaveThatFailsWhereThePracticeLivesSaysWhyAndWhereItsCopyWent)
{
    const fs::path catalog = folder() / "Talvo catalog";
    struct Case {
        const char* name;
        const char* cause;
    };
    for (const Case c : {Case{"full disk", "the disk is full"}, Case{"read-only practice", "the file is read-only"},
                         Case{"vanished folder", "the folder no longer exists"}}) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder named after it, so the cases do not share a disk or permissions.
        const fs::path own = folder() / c.name / "ann.talvo";
        fs::create_directories(own.parent_path());
        std::unique_ptr<SaveBlocker> blocker;
        // Compared as string_view because c.name is a const char*, and == on two pointers would
        // compare addresses.
        if (c.name == std::string_view("full disk")) {
            auto disk = std::make_unique<FullDisk>(own.parent_path());
            if (!disk->mount()) {
                std::cerr << "no disk of its own to fill without root: " << c.name << " left out\n";
                // Without a mount the full-disk case cannot be set up, so it is reported and
                // skipped.
                continue;
            }
            blocker = std::move(disk);
        } else if (c.name == std::string_view("read-only practice")) {
            blocker = std::make_unique<ReadOnlyPractice>();
        } else {
            blocker = std::make_unique<VanishedFolder>();
        }
        talvowatch::testsupport::PracticeSpec spec;
        spec.matchShots = 3;
        spec.sightingShots = 1;
        ASSERT_TRUE(talvowatch::testsupport::writePractice(own, spec));
        boxes.clear();
        platform::com::Bstr name;
        EXPECT_EQ(0, run({own.string()}, [&](MainFrame& frame) {
                      // Deleting the sighting shots makes the document modified, so FileSave has
                      // something to write.
                      frame.runCommand(cmd::DeleteSightingShots);
                      ASSERT_TRUE(blocker->block(own));
                      frame.runCommand(cmd::FileSave);
                      // After the fallback save the document counts as saved, and its file name
                      // now points at the copy.
                      EXPECT_FALSE(frame.document().IsModified());
                      EXPECT_TRUE(frame.document().GetFileName(name));
                  }));
        const fs::path copy = platform::com::utf16ToUtf8(name.view());
        EXPECT_EQ(catalog, copy.parent_path());
        EXPECT_TRUE(fs::exists(copy));
        ASSERT_FALSE(boxes.empty());
        // The last box must say where the save failed, why, and the path of the copy, exactly as
        // written here.
        EXPECT_EQ("The practice could not be saved to \"" + own.string() + "\": " + c.cause + ".\nIt was saved as \"" +
                      copy.string() + "\" instead.",
                  boxes.back().text.toStdString());
        if (c.name == std::string_view("read-only practice")) {
            EXPECT_TRUE(*platform::fs::isReadOnly(own)) << "the read-only mark is kept";
        }
        // The copy is removed so the next case's copy is the only one in the catalog.
        fs::remove(copy);
    }
}

TEST_F(ProgramTest, PlainKeysStayWithTextEntryAndEscapeNeverEntersFullScreen)
{
    std::vector<int> ran;
    run({}, [&](MainFrame& frame) {
        QObject::connect(&frame, &MainFrame::commandRan, &frame, [&](int id) { ran.push_back(id); });
        QApplication::setActiveWindow(&frame);
        auto* entry = new QLineEdit(&frame);
        entry->show();
        entry->setFocus();
        // Replay is enabled by hand, since no practice is open to enable it.
        frame.action(cmd::Replay)->setEnabled(true);
        // With a line edit focused, Space types a space and runs no command.
        QTest::keyClick(entry, Qt::Key_Space);
        EXPECT_EQ(entry->text().toStdString(), " ");
        entry->clearFocus();
        frame.setFocus();
        QTest::keyClick(&frame, Qt::Key_Space);
        // On the frame itself, Space runs Replay and nothing else.
        EXPECT_EQ(ran, std::vector<int>{cmd::Replay});

        // Escape outside full screen must not enter it.
        QTest::keyClick(&frame, Qt::Key_Escape);
        QCoreApplication::processEvents(); // The key rules post their commands.
        EXPECT_FALSE(frame.isFullScreenMode());
        frame.runCommand(cmd::FullScreen);
        EXPECT_TRUE(frame.isFullScreenMode());
        // Escape leaves full screen.
        QTest::keyClick(&frame, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(frame.isFullScreenMode());
        frame.close();
    });
}

TEST_F(ProgramTest, EscapeClosesThePrintPreviewBeforeItLeavesFullScreen)
{
    run({practice(10, 0).string()}, [&](MainFrame& frame) {
        QApplication::setActiveWindow(&frame);
        auto* preview = frame.findChild<QToolBar*>(QStringLiteral("PreviewToolBar"));
        ASSERT_NE(preview, nullptr);
        // Keys typed in a focused child of the frame meet the rules too.
        auto* button = new QPushButton(&frame);
        button->show();
        button->setFocus();
        // Full screen is entered first, then the preview opens on top of it.
        frame.runCommand(cmd::FullScreen);
        frame.runCommand(cmd::PrintPreview);
        EXPECT_TRUE(preview->isVisible());
        // The first Escape closes only the preview and keeps full screen; the second Escape leaves
        // full screen.
        QTest::keyClick(button, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(preview->isVisible());
        EXPECT_TRUE(frame.isFullScreenMode());
        QTest::keyClick(button, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(frame.isFullScreenMode());
        frame.close();
    });
}

TEST_F(ProgramTest, HideShotAsksFirstAndItsItemOffersToRestoreAHiddenShot)
{
    const fs::path file = practice(3, 0);
    run({file.string()}, [&](MainFrame& frame) {
        QAction* item = frame.action(cmd::HideShot);
        EXPECT_EQ(item->text().toStdString(), "Hide shot");
        // With hidden shots displayed, the shot hidden stays current.
        frame.runCommand(cmd::DisplayHiddenShots);
        frame.runCommand(cmd::HideShot);
        EXPECT_EQ(item->text().toStdString(), "Restore shot");
        frame.runCommand(cmd::DisplayHiddenShots);
        // With the display off, the hidden shot is not counted: 3 shots give 2.
        EXPECT_EQ(frame.matchShots(), 2U);
        frame.runCommand(cmd::DisplayHiddenShots);
        // With the display on again, HideShot asks to restore, and the Yes answer brings the count
        // back to 3.
        frame.runCommand(cmd::HideShot);
        EXPECT_EQ(item->text().toStdString(), "Hide shot");
        EXPECT_EQ(frame.matchShots(), 3U);
        frame.runCommand(cmd::DisplayAllTraces);
        EXPECT_TRUE(frame.action(cmd::DisplayAllTraces)->isChecked());
        frame.close();
    });
    ASSERT_GE(boxes.size(), 2U);
    EXPECT_EQ(boxes[0].text.toStdString(), "Do you want to hide this shot?");
    EXPECT_EQ(boxes[1].text.toStdString(), "Do you want to restore this hidden shot?");
    // The hide confirmation is a Yes/No question with no error icon.
    EXPECT_EQ(boxes[0].type & (MB_YESNO | MB_ICONERROR | MB_ICONQUESTION), MB_YESNO | MB_ICONQUESTION);
}

} // namespace

namespace {

/// The texts of a popup's items, separators left out.
std::vector<std::string> itemTexts(const QMenu* menu)
{
    std::vector<std::string> texts;
    // Only non-separator items, in menu order.
    for (const QAction* item : menu->actions()) {
        if (!item->isSeparator()) {
            texts.push_back(item->text().toStdString());
        }
    }
    return texts;
}

std::string toolTipOf(MainFrame& frame, cmd::Id id)
{
    // Returns the tip of the first main toolbar button that carries the id, or empty when none
    // does.
    for (const QAction* button : frame.findChild<QToolBar*>(QStringLiteral("MainToolBar"))->actions()) {
        if (button->data().toInt() == id) {
            return button->toolTip().toStdString();
        }
    }
    return {};
}

} // namespace

TEST_F(ProgramTest, SwitchingToGermanAndBackReloadsTheMenusTipsAndHints)
{
    run({}, [&](MainFrame& frame) {
        const auto fileMenu = [&frame] { return frame.menuBar()->actions().front(); };
        // The switch must show no box. The failure message prints the first box's text, which is
        // read only when the check fails.
        frame.runCommand(0x8070);
        ASSERT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
        EXPECT_EQ(fileMenu()->text().toStdString(), "&Datei");
        // Every item of the File menu is reloaded, with its accelerator mark in the new place.
        EXPECT_EQ(itemTexts(fileMenu()->menu()),
                  (std::vector<std::string>{"Training &starten...", "Ö&ffnen...", "&Speichern", "&Vergleich öffnen...",
                                            "Vergleich schl&ießen", "&Drucken...", "Seiten&ansicht",
                                            "Drucker&einrichtung...", "Se&nden an", "&Beenden"}));
        EXPECT_EQ(toolTipOf(frame, cmd::FileOpen), "Öffnen");
        EXPECT_EQ(frame.action(cmd::StartPractice)->statusTip().toStdString(),
                  "Ein neues Training mit dem Sensor beginnen");
        // In the German menus, this item still reads "English".
        EXPECT_EQ(frame.action(0x8029)->text().toStdString(), "English");
        EXPECT_TRUE(frame.action(0x8070)->isChecked());
        EXPECT_EQ(frame.statusBar()->findChild<QLabel*>()->text().toStdString(), "F1 drücken für Hilfe");

        // Switching back restores the English menus, tips and status hint.
        frame.runCommand(0x8029);
        EXPECT_EQ(fileMenu()->text().toStdString(), "&File");
        EXPECT_EQ(itemTexts(fileMenu()->menu()),
                  (std::vector<std::string>{"&Start Practice...", "&Open...", "&Save", "Open &model...", "Cl&ose model",
                                            "&Print...", "Print Pre&view", "P&rint Setup...", "Sen&d to", "E&xit"}));
        EXPECT_EQ(toolTipOf(frame, cmd::FileOpen), "Open");
        EXPECT_EQ(frame.action(cmd::StartPractice)->statusTip().toStdString(), "Start a new practice with the sensor");
        EXPECT_EQ(frame.statusBar()->findChild<QLabel*>()->text().toStdString(), "Press F1 for help");
    });
}
