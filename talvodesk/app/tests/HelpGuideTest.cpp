/*
 * Checks the installed user's guide against the program: every command of the command table and
 * language menu has a page, every link and picture in the guide resolves on the machine, and F1
 * and the help commands ask for the expected page or say where the guide lies. guide() finds the
 * English guide under TALVO_DATA_DIR when it is set, else in the data folder beside the tests.
 * ProgramHelpTest runs the program with HelpDialogs, which record the file names asked for instead
 * of opening a browser, with HOME in the fixture's folder.
 */
#include "platform/fs/ProgramFolder.h"
#include "talvodesk/app/FrameDialogs.h"
#include "talvodesk/app/MainFrame.h"
#include "talvodesk/app/MessageBoxes.h"
#include "talvodesk/app/tests/support/ProgramRun.h"
#include "talvodesk/core/frame/CommandTable.h"
#include "talvodesk/core/frame/HelpPages.h"
#include "talvodesk/core/frame/LanguageCommands.h"
#include "talvodesk/core/options/AppModule.h"

#include "platform/registry/tests/support/RegistryFixture.h"

#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using namespace talvodesk;
namespace fs = std::filesystem;

namespace {

// 200 shifted left by 10 is 204800 bytes, the largest size allowed for a picture.
constexpr std::uintmax_t kLargestPicture = 200U << 10;

/// The English guide of the installed data folder (`TALVO_DATA_DIR`), else of the one beside the tests.
fs::path guide()
{
    const char* installed = std::getenv("TALVO_DATA_DIR");
    const fs::path help = installed ? fs::path(installed) / "help" : platform::fs::dataFolder("help");
    // The folder inside help is named after the stem of kDefaultHelpFile.
    return help / fs::path(kDefaultHelpFile).stem();
}

std::string contents(const fs::path& file)
{
    // Reads the file whole in binary; a file that cannot be opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HelpGuideTest, EveryCommandLeadsToAnInstalledPage)
{
    std::vector<cmd::Id> commands;
    for (const CommandInfo& command : CommandTable()) {
        commands.push_back(command.id);
    }
    for (const LanguageCommand& language : LanguageMenu()) {
        commands.push_back(language.id);
    }
    for (const cmd::Id id : commands) {
        const auto page = HelpPageOf(id);
        // A command without a page stops the test; a page whose file is missing only fails it.
        ASSERT_TRUE(page) << "command 0x" << std::hex << id << " has no page";
        EXPECT_TRUE(fs::is_regular_file(guide() / *page)) << *page;
    }
    EXPECT_TRUE(fs::is_regular_file(guide() / kHelpHomePage));
}

TEST(HelpGuideTest, NoLinkIsBrokenEveryPictureIsThereAndEveryPageIsReachedFromTheHome)
{
    // Captures the attribute name and its quoted value of each href or src; anchor matches the id
    // attributes that fragments may point to.
    const std::regex reference(R"((href|src)="([^"]*)\")");
    const std::regex anchor(R"(id="([^"]*)\")");
    std::set<fs::path> pages;
    // The home page counts as linked from the start, since no page has to link to it.
    std::set<fs::path> linked{guide() / kHelpHomePage};
    for (const auto& entry : fs::recursive_directory_iterator(guide())) {
        if (entry.path().extension() == ".html") {
            pages.insert(entry.path());
        }
    }
    ASSERT_FALSE(pages.empty()) << guide();
    for (const fs::path& page : pages) {
        const std::string text = contents(page);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), reference); it != std::sregex_iterator(); ++it) {
            const std::string target = (*it)[2];
            SCOPED_TRACE(page.filename().string() + " -> " + target);
            EXPECT_EQ(target.find("://"), std::string::npos) << "the guide stays on the machine";
            const auto hash = target.find('#');
            // A target starting with # points into its own page; otherwise the part before # is
            // taken relative to the page, so "a/b.html#x" gives parent/a/b.html and the anchor x,
            // and with no # substr(0, npos) takes the whole target.
            const fs::path file = hash == 0 ? page : (page.parent_path() / target.substr(0, hash)).lexically_normal();
            ASSERT_TRUE(fs::is_regular_file(file));
            if (hash != std::string::npos) {
                const std::string wanted = target.substr(hash + 1);
                const std::string other = contents(file);
                bool found = false;
                for (auto id = std::sregex_iterator(other.begin(), other.end(), anchor); id != std::sregex_iterator();
                     ++id) {
                    found = found || (*id)[1] == wanted;
                }
                EXPECT_TRUE(found) << "no anchor " << wanted;
            }
            // Pictures must begin with the PNG signature and stay within kLargestPicture; any
            // other target that is an HTML page counts as reached.
            if ((*it)[1] == "src") {
                EXPECT_EQ(contents(file).substr(0, 8), "\x89PNG\r\n\x1a\n");
                EXPECT_LE(fs::file_size(file), kLargestPicture);
            } else if (file.extension() == ".html") {
                linked.insert(file);
            }
        }
    }
    // Equal sets mean every page of the guide is the target of some link, or is the home page.
    EXPECT_EQ(linked, pages);
}

/// Records the pages the program opens instead of starting a browser.
class HelpDialogs final : public FrameDialogs {
public:
    // Keeps only the file name; the callback is never called.
    void showHelpPage(QWidget*, const fs::path& page, std::function<void()>) override
    {
        pages.push_back(page.filename().string());
    }
    // Opens a modal dialog and presses F1 in it, so the page asked for is the one for a dialog
    // opened from the Options command; no options are changed.
    std::optional<std::uint32_t> editOptions(QWidget* owner, COptions&, const TextLookup&,
                                             const platform::registry::Key*) override
    {
        QDialog dialog(owner);
        dialog.setModal(true);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_F1);
        return std::nullopt;
    }

    std::vector<std::string> pages;
};

class ProgramHelpTest : public platform::registry::testing::RegistryFixture {
protected:
    ProgramHelpTest()
    {
        setEnvironment("HOME", folder().c_str());
        setEnvironment("XDG_DATA_HOME", nullptr);
    }
    HelpDialogs dialogs;
};

TEST_F(ProgramHelpTest, FOneOpensThePageOfTheMenuItemOrDialogAndTheHelpMenuTheHomePage)
{
    // Five pages are expected: F1 on the frame, the Help and WebPage commands, F1 in the options
    // dialog, and F1 on the highlighted Options menu item.
    testsupport::RunProgramWith({}, dialogs, [&](MainFrame& frame) {
        QApplication::setActiveWindow(&frame);
        QTest::keyClick(&frame, Qt::Key_F1);
        EXPECT_TRUE(frame.action(cmd::Help)->isEnabled());
        frame.runCommand(cmd::Help);
        frame.runCommand(cmd::WebPage);
        frame.runCommand(cmd::Options);

        // The real menu: Tools opened from the menu bar, Options highlighted with the arrow keys, F1 through the
        // popup's window as the desktop delivers it.
        QMenuBar* bar = frame.menuBar();
        // The fifth menu of the bar is taken as Tools.
        QAction* tools = bar->actions().at(4);
        QApplication::setActiveWindow(&frame);
        QTest::qWait(50); // The frame active again after the dialog, so that it does not close the menu.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(tools).center());
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_EQ(popup, tools->menu());
        // At most five Down keys, stopping as soon as Options is highlighted.
        for (int i = 0; i < 5 && popup->activeAction() != frame.action(cmd::Options); ++i) {
            QTest::keyClick(popup->windowHandle(), Qt::Key_Down);
        }
        ASSERT_EQ(popup->activeAction(), frame.action(cmd::Options));
        QTest::keyClick(popup->windowHandle(), Qt::Key_F1);
        popup->close();
    });
    EXPECT_EQ(dialogs.pages,
              (std::vector<std::string>{"index.html", "index.html", "index.html", "options.html", "options.html"}));
}

TEST_F(ProgramHelpTest, WithoutABrowserFOneSaysWhereTheGuideLies)
{
    // No opener at all, and the desktop's opener finding no browser.
    const fs::path bare = folder() / "bare";
    const fs::path opener = folder() / "opener";
    fs::create_directories(bare);
    fs::create_directories(opener);
    std::ofstream(opener / "xdg-open") << "#!/bin/sh\nexit 3\n";
    // owner_all makes the script executable, so the desktop opener is found and run.
    fs::permissions(opener / "xdg-open", fs::perms::owner_all);
    FrameDialogs desktop;
    for (const fs::path& path : {bare, opener}) {
        SCOPED_TRACE(path.filename().string());
        setEnvironment("PATH", path.c_str());
        std::vector<QString> boxes;
        SetMessageBoxAnswerer([&boxes](const MessageBoxRequest& box) {
            boxes.push_back(box.caption + QLatin1Char('|') + box.text);
            return IDOK;
        });
        testsupport::RunProgramWith({}, desktop, [&](MainFrame& frame) {
            frame.runCommand(cmd::Help);
            // The box may come after runCommand returns, so the test waits for it.
            EXPECT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.empty(); }));
        });
        SetMessageBoxAnswerer({});
        // Each time exactly one box must appear, and it must give the path of the guide's folder.
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes.front().toStdString(), "Talvo Professional|No program on this computer can show the user's "
                                               "guide. The guide lies in \"" +
                                                   guide().string() + "\".");
    }
}

} // namespace
