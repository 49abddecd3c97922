/*
 * Runs the whole program against a catalog folder that an in-process watcher indexes, with a
 * simulated serial sensor and settings kept under the fixture's folder. Commands that open a modal
 * dialog block in that dialog's own loop. Each test therefore first calls `onDialog`, which polls
 * for the dialog and drives it from inside that loop; the test then runs the command. A drive that
 * returns false rejects the dialog, so the command returns without acting. Message boxes are
 * recorded so each test can check which ones were shown and with what text, including the
 * localised catalog errors and the case of a full runtime folder.
 */
#include "talvodesk/app/CatalogDlg.h"
#include "talvodesk/app/FrameDialogs.h"
#include "talvodesk/app/MainFrame.h"
#include "talvodesk/app/MessageBoxes.h"
#include "talvodesk/app/StartPracticeDlg.h"
#include "talvodesk/app/tests/support/ProgramRun.h"
#include "talvodesk/app/tests/support/ShippedLanguages.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/core/options/Settings.h"
#include "talvowatch/CatalogServer.h"
#include "talvowatch/TrayModel.h"
#include "talvowatch/tests/support/PracticeFile.h"

#include "catalogcache/CatalogReader.h"
#include "platform/com/Bstr.h"
#include "platform/fs/tests/support/FullFolder.h"
#include "platform/registry/tests/support/RegistryFixture.h"
#include "talvoshell/TalvoView.h"
#include "tools/sensorsim/SensorSimulator.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace talvodesk;
namespace fs = std::filesystem;

namespace {

// Upper bound in milliseconds for waiting on the watcher's index and on a practice added while the
// dialog is open.
constexpr int kPatienceMs = 60000;

QTreeWidgetItem* childNamed(QTreeWidget& tree, QTreeWidgetItem* parent, const QString& name)
{
    // A null parent searches the top-level items; only direct children are searched, and the first
    // whose column 0 matches is returned.
    const int count = parent ? parent->childCount() : tree.topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : tree.topLevelItem(i);
        if (item->text(0) == name) {
            return item;
        }
    }
    return nullptr;
}

/// The practices list of the folder the dialog shows, once its posted browse has run.
QTreeView* shownList(CCatalogDlg& dialog)
{
    // Lets the browse posted by changing the tree's current item run before the list is read.
    QApplication::processEvents();
    platform::shell::HWND window = nullptr;
    // Returns null when there is no view or its window cannot be obtained.
    if (!dialog.View() || FAILED(dialog.View()->GetWindow(&window))) {
        return nullptr;
    }
    return static_cast<talvoshell::TalvoViewWidget*>(window)->List();
}

/// Runs `drive` on the modal dialog of type T that the next command opens, once `ready` says it runs its own
/// loop; a failed drive cancels it.
template <typename T>
void onDialog(
    std::function<bool(T&)> drive, std::function<bool(T&)> ready = [](T&) { return true; })
{
    // Parented to the application so it outlives this call; it deletes itself once it has found
    // its dialog.
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    // `drive` and `ready` are captured by value, so they stay alive after `onDialog` returns.
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, drive, ready] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        // Keeps polling until a visible modal dialog of type T exists and `ready` accepts it; a
        // modal dialog of any other type is ignored.
        if (dialog == nullptr || !dialog->isVisible() || !ready(*dialog)) {
            return;
        }
        // Stopping before driving matters because a drive that spins the event loop, as `qWaitFor`
        // does, would otherwise re-enter this handler.
        poll->stop();
        poll->deleteLater();
        if (!drive(*dialog)) {
            // Rejecting ends the dialog's loop so the blocked command returns.
            dialog->reject();
        }
    });
    poll->start();
}

/// The program on a catalog of two shooters that a watcher (running in this process, at the user's usual
/// places) has indexed, with the simulated sensor on COM7.
class ProgramCatalogTest : public platform::registry::testing::RegistryFixture {
protected:
    ProgramCatalogTest()
    {
        // Points home, cache and runtime folders into the fixture folder, so the catalog cache and
        // its shared state live there; the data home is unset.
        setEnvironment("HOME", folder().c_str());
        setEnvironment("XDG_DATA_HOME", nullptr);
        setEnvironment("XDG_CACHE_HOME", (folder() / "cache").c_str());
        setEnvironment("XDG_RUNTIME_DIR", (folder() / "run").c_str());
        SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
            boxes.push_back(box.text.toStdString());
            // Every box is recorded and answered No; the tests expect the list to stay empty.
            return IDNO;
        });
        fs::create_directories(catalog);
        talvowatch::testsupport::PracticeSpec ann;
        talvowatch::testsupport::PracticeSpec bob;
        // Bob differs from Ann's default practice by name and by 7 match shots, which the open
        // test checks.
        bob.shooter = u"Bob";
        bob.matchShots = 7;
        EXPECT_TRUE(talvowatch::testsupport::writePractice(catalog / "ann.talvo", ann).hasValue());
        EXPECT_TRUE(talvowatch::testsupport::writePractice(catalog / "bob.talvo", bob).hasValue());

        const auto location = catalogcache::defaultCatalogLocation();
        EXPECT_TRUE(location.hasValue());
        auto server = talvowatch::CatalogServer::start(location.value(), catalog, tray, {});
        EXPECT_TRUE(server.hasValue());
        // Held until the destructor, so the watcher keeps indexing for the whole test.
        watcher = std::move(server).value();
        const auto reader = catalogcache::CatalogReader::create(location.value()).value();
        // Blocks until the reader sees both practices, so dialogs opened later list both shooters.
        EXPECT_TRUE(QTest::qWaitFor([&] { return reader->refresh() && reader->records().size() == 2; }, kPatienceMs));

        sensor = std::move(sensorsim::SensorSimulator::create(300)).value();
        // The program finds the simulated sensor as COM7 through this variable.
        setEnvironment("TALVO_SERIAL_PORTS", ("COM7=" + sensor->programPath()).c_str());
        COptions options;
        // Serial input is switched on in the saved options so the start dialog lists devices.
        options.enableRS232 = 1;
        EXPECT_TRUE(options.Save(*OpenSettingsRoot()).hasValue());
    }
    ~ProgramCatalogTest() override
    {
        // The watcher stops before the answerer is cleared.
        watcher.reset();
        SetMessageBoxAnswerer({});
    }

    /// Runs the program with no arguments; `whileRunning` gets the frame once its loop runs, and closes it.
    void run(const std::function<void(MainFrame&)>& whileRunning)
    {
        // No arguments, so the program starts without a practice; exit code 0 is expected.
        EXPECT_EQ(0, testsupport::RunProgramWith({}, dialogs, whileRunning));
    }

    const fs::path catalog = folder() / "Talvo catalog";
    talvowatch::TrayModel tray;
    std::unique_ptr<talvowatch::CatalogServer> watcher;
    std::unique_ptr<sensorsim::SensorSimulator> sensor;
    FrameDialogs dialogs;
    std::vector<std::string> boxes;
};

TEST_F(ProgramCatalogTest, TheStartDialogListsTheCatalogsShooters)
{
    QStringList shooters;
    run([&](MainFrame& frame) {
        // Reads the shooter list and returns false, so the dialog is rejected and no practice
        // starts.
        onDialog<CStartPracticeDlg>(
            [&](CStartPracticeDlg& dialog) {
                auto* box = dialog.findChild<QComboBox*>(QStringLiteral("1006"));
                if (box == nullptr) {
                    return false;
                }
                box->showPopup();
                box->hidePopup();
                for (int row = 0; row < box->count(); ++row) {
                    shooters << box->itemText(row);
                }
                return false;
            },
            [](CStartPracticeDlg& dialog) {
                // Devices are listed while the dialog shows, before it runs its loop.
                auto* devices = dialog.findChild<QComboBox*>(QStringLiteral("1002"));
                // Waits until the device list is filled, which happens before the dialog runs its
                // loop.
                return devices != nullptr && devices->count() > 0;
            });
        frame.runCommand(cmd::StartPractice);
        EXPECT_FALSE(frame.practiceRun().IsRunning());
    });
    EXPECT_EQ((QStringList{"Ann", "Bob"}), shooters);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(ProgramCatalogTest, OpenShowsTheCatalogByEventNamesOpensTheChosenPracticeAndFollowsTheWatcher)
{
    const QString event = QStringLiteral("Air Rifle 10 Meters (4.5 mm)");
    bool sawNewShooter = false;
    run([&](MainFrame& frame) {
        onDialog<CCatalogDlg>([&](CCatalogDlg& dialog) {
            QTreeWidget& tree = *dialog.Tree();
            QTreeWidgetItem* eventItem = childNamed(tree, nullptr, event);
            // A missing event folder is a failure; a missing Bob only cancels, and the checks
            // after the command then fail.
            if (eventItem == nullptr) {
                ADD_FAILURE() << "no event folder";
                return false;
            }
            eventItem->setExpanded(true);
            QTreeWidgetItem* bob = childNamed(tree, eventItem, QStringLiteral("Bob"));
            if (bob == nullptr) {
                return false;
            }
            tree.setCurrentItem(bob);
            QTreeView* list = shownList(dialog);
            // Bob's folder must show exactly his one practice.
            if (list == nullptr || list->model()->rowCount() != 1) {
                return false;
            }
            list->selectionModel()->select(list->model()->index(0, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            QTest::mouseClick(dialog.OpenButton(), Qt::LeftButton);
            // Returning true leaves the dialog closed by the Open click instead of rejected.
            return true;
        });
        frame.runCommand(cmd::FileOpen);
        platform::com::Bstr shooter;
        EXPECT_TRUE(frame.document().GetShooterName(shooter));
        EXPECT_EQ(u"Bob", shooter.view());
        EXPECT_EQ(7U, frame.matchShots());

        // A practice that lands in the catalog while the dialog is open shows up in it.
        onDialog<CCatalogDlg>([&](CCatalogDlg& dialog) {
            talvowatch::testsupport::PracticeSpec cy;
            cy.shooter = u"Cy";
            // Written while the dialog is open; the watcher has to index it and the dialog must
            // refresh.
            EXPECT_TRUE(talvowatch::testsupport::writePractice(catalog / "cy.talvo", cy).hasValue());
            sawNewShooter = QTest::qWaitFor(
                [&] {
                    QTreeWidgetItem* eventItem = childNamed(*dialog.Tree(), nullptr, event);
                    if (eventItem != nullptr) {
                        // Expanded on every poll so its children are searched.
                        eventItem->setExpanded(true);
                    }
                    return eventItem != nullptr && childNamed(*dialog.Tree(), eventItem, QStringLiteral("Cy"));
                },
                kPatienceMs);
            // Cancels the dialog once the wait ends, whether or not Cy appeared.
            return false;
        });
        frame.runCommand(cmd::FileOpen);
    });
    EXPECT_TRUE(sawNewShooter);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(ProgramCatalogTest, ACatalogThatCannotBeReadIsToldInTheUsersLanguageUnderTheProgramsName)
{
    const auto russian = testsupport::shippedTable(1049);
    ASSERT_TRUE(russian);
    // Switches the program's language through the settings.
    ASSERT_TRUE(OpenSettingsRoot()->setDword(u"Locale", 1049).hasValue());
    // Without its cache file the catalog cannot be read.
    fs::remove(catalogcache::defaultCatalogLocation().value().cacheFile);
    std::vector<QString> told;
    // Records caption and text together, so the test can check the caption carries the program's
    // name.
    SetMessageBoxAnswerer([&told](const MessageBoxRequest& box) {
        told.push_back(box.caption + QLatin1Char('|') + box.text);
        return IDOK;
    });
    run([&](MainFrame& frame) {
        // Cancels the catalog dialog if it appears at all.
        onDialog<CCatalogDlg>([](CCatalogDlg&) { return false; });
        frame.runCommand(cmd::FileOpen);
    });
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front().toStdString(),
              (QStringLiteral("Talvo Professional|") + testsupport::tableText(*russian, 37122)).toStdString());
}

TEST_F(ProgramCatalogTest, ADamagedCacheIsToldWithItsCauseInTheUsersLanguage)
{
    const auto russian = testsupport::shippedTable(1049);
    ASSERT_TRUE(russian);
    ASSERT_TRUE(OpenSettingsRoot()->setDword(u"Locale", 1049).hasValue());
    const fs::path cache = catalogcache::defaultCatalogLocation().value().cacheFile;
    {
        // Opened for reading and writing, so nothing is truncated and only the first byte is
        // overwritten.
        std::fstream file(cache, std::ios::in | std::ios::out | std::ios::binary);
        file.put(6); // A version the readers do not know.
    }
    run([&](MainFrame& frame) {
        onDialog<CCatalogDlg>([](CCatalogDlg&) { return false; });
        frame.runCommand(cmd::FileOpen);
    });
    QString cause = testsupport::tableText(*russian, 37131);
    // The cause names the cache file in place of its `%s`.
    cause.replace(QStringLiteral("%s"), QString::fromStdString(cache.string()));
    ASSERT_FALSE(boxes.empty());
    // The first box holds the general message, a newline, then the cause.
    EXPECT_EQ((testsupport::tableText(*russian, 37128) + QLatin1Char('\n') + cause).toStdString(), boxes.front());
}

/// The program with a runtime folder that has no room for the catalog's shared page.
class ProgramFullFolderTest : public platform::registry::testing::RegistryFixture {};

TEST_F(ProgramFullFolderTest, OpenTellsOfTheFullFolderAndTheProgramGoesOnWithItsPractice)
{
    platform::fs::testing::FullFolder full;
    // Skips the test where a full folder cannot be made.
    if (!full.skipReason().empty()) {
        GTEST_SKIP() << full.skipReason();
    }
    setEnvironment("HOME", folder().c_str());
    setEnvironment("XDG_DATA_HOME", nullptr);
    setEnvironment("XDG_CACHE_HOME", (folder() / "cache").c_str());
    // The runtime folder has no room, so the catalog's shared page cannot be created there.
    setEnvironment("XDG_RUNTIME_DIR", full.path().c_str());
    std::vector<std::string> boxes;
    SetMessageBoxAnswerer([&boxes](const MessageBoxRequest& box) {
        boxes.push_back(box.text.toStdString());
        return IDOK;
    });
    talvowatch::testsupport::PracticeSpec practice;
    practice.matchShots = 7;
    const fs::path path = folder() / "ann.talvo";
    ASSERT_TRUE(talvowatch::testsupport::writePractice(path, practice).hasValue());
    FrameDialogs dialogs;
    bool dialogShown = false;
    EXPECT_EQ(0, testsupport::RunProgramWith({path.string()}, dialogs, [&](MainFrame& frame) {
                  // The practice given on the command line is open before any catalog use.
                  ASSERT_EQ(7U, frame.matchShots());
                  onDialog<CCatalogDlg>([&dialogShown](CCatalogDlg&) {
                      dialogShown = true;
                      return false;
                  });
                  frame.runCommand(cmd::FileOpen);
                  // After the failed catalog, the open practice is still Ann's with its 7 shots.
                  EXPECT_EQ(7U, frame.matchShots());
                  platform::com::Bstr shooter;
                  EXPECT_TRUE(frame.document().GetShooterName(shooter));
                  EXPECT_EQ(u"Ann", shooter.view());
              }));
    SetMessageBoxAnswerer({});
    EXPECT_TRUE(dialogShown);
    // Exactly one box is expected: the full-folder message, naming the "talvo" folder inside the
    // full one.
    ASSERT_EQ(1U, boxes.size());
    EXPECT_EQ("Unable to init catalog\nThe folder " + (full / "talvo").string() +
                  " is full: the catalog cannot be kept",
              boxes[0]);
}

} // namespace
