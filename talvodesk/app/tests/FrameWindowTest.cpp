/*
 * Builds a MainFrame directly, without running the program, and checks language switching and
 * layout direction, expert mode, dropped files, and the status bar's prompts and progress bar. The
 * fixture makes an empty lang folder in its temporary folder, records every message box and
 * answers OK, initialises the module with locale 0x409 and lang and help folders there, then
 * builds the frame from these services. The destructor destroys the frame before clearing the
 * answerer, so any box the frame raises on closing is still recorded.
 */
#include "talvodesk/app/FrameDialogs.h"
#include "talvodesk/app/MainFrame.h"
#include "talvodesk/app/MessageBoxes.h"
#include "talvodesk/app/Program.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/core/program/ServerLockMonitor.h"
#include "talvowatch/tests/support/PracticeFile.h"

#include "platform/registry/tests/support/RegistryFixture.h"
#include "platform/time/Clock.h"

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QUrl>

#include <vector>

using namespace talvodesk;
namespace fs = std::filesystem;

namespace {

/// One frame over a temporary settings folder, with its own language folder and recorded message boxes.
class FrameWindowTest : public platform::registry::testing::RegistryFixture {
protected:
    FrameWindowTest()
    {
        fs::create_directories(folder() / "lang");
        SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
            boxes.push_back(box);
            return IDOK;
        });
        (void)module.Init(environment);
        frame = std::make_unique<MainFrame>(
            MainFrame::Services{module, environment, options, monitor, clock, dialogs, {}, NewShotCollection});
    }
    ~FrameWindowTest() override
    {
        frame.reset();
        SetMessageBoxAnswerer({});
    }

    // Writes a practice with the given number of match shots under the fixture folder; a failed
    // write fails the test but still returns the path.
    fs::path practice(const char* name, int matchShots)
    {
        talvowatch::testsupport::PracticeSpec spec;
        spec.matchShots = matchShots;
        const fs::path path = folder() / name;
        EXPECT_TRUE(talvowatch::testsupport::writePractice(path, spec));
        return path;
    }

    // Looks up the action whose data is the command id on the named tool bar; a missing bar or
    // button fails the test and yields false. For an action, isVisible says whether its button is
    // shown, not whether it is enabled.
    bool buttonShown(const char* toolBar, cmd::Id id)
    {
        auto* bar = frame->findChild<QToolBar*>(QString::fromLatin1(toolBar));
        for (QAction* button : bar ? bar->actions() : QList<QAction*>()) {
            if (button->data().toInt() == id) {
                return button->isVisible();
            }
        }
        ADD_FAILURE() << "no button " << id;
        return false;
    }

    platform::time::SystemClock clock;
    CTalvoAppModule module;
    CTalvoAppModule::Environment environment{nullptr, 0x409, folder() / "lang", folder() / "help"};
    COptions options;
    // The callback does nothing.
    ServerLockMonitor monitor{clock, [] {}};
    FrameDialogs dialogs;
    std::unique_ptr<MainFrame> frame;
    std::vector<MessageBoxRequest> boxes;
};

/// The direction of a dialog opened over the frame now, a window of its own.
Qt::LayoutDirection dialogDirection(QWidget* owner)
{
    // A dialog takes the direction in force when it is built, so this reads what a dialog opened
    // now would have.
    const QDialog later(owner);
    return later.layoutDirection();
}

TEST_F(FrameWindowTest, LanguageSwitchMirrorsForArabicAndKeepsTheLanguageWhenAFileFails)
{
    // A one-line language file in the lang folder is enough for the switch below to succeed.
    writeText(folder() / "lang" / "talvoara.lang", "128\tArabic title\n");
    // After this command the module must be at locale 1025, the frame and a new dialog right to
    // left, and the command's action checked.
    frame->runCommand(0x806C);
    EXPECT_EQ(module.m_lcid, 1025U);
    EXPECT_EQ(frame->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(dialogDirection(frame.get()), Qt::RightToLeft);
    EXPECT_TRUE(frame->action(0x806C)->isChecked());

    // The switch fails, one error box appears, and the previous locale and direction stay.
    frame->runCommand(0x8070); // German: no file
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].text.toStdString(),
              "Unable to switch language. Please make sure all the files were installed properly.");
    // The box reads right to left because the language in force is still the one at locale 1025.
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_RTLREADING);
    EXPECT_EQ(module.m_lcid, 1025U);
    EXPECT_EQ(frame->layoutDirection(), Qt::RightToLeft);

    // Back to locale 1033, and both the frame and new dialogs return to left to right.
    frame->runCommand(0x8029);
    EXPECT_EQ(module.m_lcid, 1033U);
    EXPECT_EQ(frame->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(dialogDirection(frame.get()), Qt::LeftToRight);
}

TEST_F(FrameWindowTest, AFrameMadeInTheLanguageInForceStartsInItsDirection)
{
    writeText(folder() / "lang" / "talvoara.lang", "128\tArabic title\n");
    const struct {
        LCID locale;
        Qt::LayoutDirection direction;
    } starts[] = {{1025, Qt::RightToLeft}, {1033, Qt::LeftToRight}}; // English after Arabic: back to left to right
    for (const auto& start : starts) {
        SCOPED_TRACE(start.locale);
        // The old frame goes first, so the new one is built only under the newly set language.
        frame.reset();
        module.SetLanguage(start.locale, environment);
        frame = std::make_unique<MainFrame>(
            MainFrame::Services{module, environment, options, monitor, clock, dialogs, {}, NewShotCollection});
        EXPECT_EQ(frame->layoutDirection(), start.direction);
        EXPECT_EQ(frame->findChild<QStatusBar*>()->layoutDirection(), start.direction);
        EXPECT_EQ(dialogDirection(frame.get()), start.direction);
    }
}

TEST_F(FrameWindowTest, ExpertModeHidesButtonsWithoutDisablingThemAndF7DoesNothing)
{
    ASSERT_TRUE(frame->openFile(practice("practice.talvo", 10)));
    EXPECT_TRUE(buttonShown("ViewsToolBar", cmd::ViewCoordination));
    // After this command advancedMode is false, the coordination button is hidden but its action
    // stays enabled, and the display tool bar is not visible.
    frame->runCommand(cmd::ExpertMode);
    EXPECT_FALSE(options.advancedMode);
    EXPECT_FALSE(buttonShown("ViewsToolBar", cmd::ViewCoordination));
    EXPECT_TRUE(frame->action(cmd::ViewCoordination)->isEnabled());
    EXPECT_TRUE(buttonShown("ViewsToolBar", cmd::ViewTrace));
    EXPECT_FALSE(frame->findChild<QToolBar*>(QStringLiteral("DisplayToolBar"))->isVisibleTo(frame.get()));
    // The hidden view's command leaves the current view at ViewInfo.
    frame->runCommand(cmd::ViewCoordination);
    EXPECT_EQ(frame->currentView(), cmd::ViewInfo);
}

TEST_F(FrameWindowTest, DroppingFilesOpensOnlyTheFirst)
{
    // Different match shot counts tell which file was opened: 3 means the first one.
    const fs::path first = practice("first.talvo", 3);
    const fs::path second = practice("second.talvo", 5);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(first.string())),
                  QUrl::fromLocalFile(QString::fromStdString(second.string()))});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window: the application routes drops only to the target of a running drag.
    static_cast<QObject*>(frame.get())->event(&drop);
    EXPECT_EQ(frame->matchShots(), 3U);
    // No box appears, not even about the second file.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FrameWindowTest, APromptTakesTheStatusLineAloneEvenWhileAProgressComesAndGoes)
{
    // Shown so that label visibility in the status bar is what a user would see.
    frame->show();
    QStatusTipEvent prompt(QStringLiteral("Opens a practice to compare this one with"));
    QApplication::sendEvent(frame->findChild<QToolBar*>(), &prompt);
    // A progress begins and ends while the prompt is up.
    EXPECT_TRUE(frame->BeginProgress(0));
    frame->EndProgress();
    QApplication::processEvents();
    std::vector<std::string> shown;
    // Collects the texts of the visible labels; exactly one, the idle text, must remain.
    for (const QLabel* label : frame->statusBar()->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            shown.push_back(label->text().toStdString());
        }
    }
    // The progress's end says the idle text; the prompt no longer stands over it.
    EXPECT_EQ(shown, std::vector<std::string>{"Press F1 for help"});
    EXPECT_TRUE(frame->statusBar()->currentMessage().isEmpty());

    // A second prompt shows again in the first label, and an empty tip brings the idle text back.
    QApplication::sendEvent(frame->findChild<QToolBar*>(), &prompt);
    EXPECT_EQ(frame->statusBar()->findChild<QLabel*>()->text(), prompt.tip());
    QStatusTipEvent away{QString()};
    QApplication::sendEvent(frame->findChild<QToolBar*>(), &away);
    EXPECT_EQ(frame->statusBar()->findChild<QLabel*>()->text().toStdString(), "Press F1 for help");
}

TEST_F(FrameWindowTest, ProgressBarSitsInTheStatusBarUntilEnded)
{
    // The bar is created 150 pixels wide and removed by EndProgress, so progressBar returns null.
    EXPECT_TRUE(frame->BeginProgress(0));
    ASSERT_NE(frame->progressBar(), nullptr);
    EXPECT_EQ(frame->progressBar()->width(), 150);
    frame->EndProgress();
    EXPECT_EQ(frame->progressBar(), nullptr);

    // What the status bar says when each progress bar of loading and saving appears.
    struct BarSpy final : QObject {
        // On each child added to the status bar it reads the text of the bar's first label;
        // returning false lets the event reach the status bar as usual.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::ChildAdded) {
                std::string text = static_cast<QWidget*>(watched)->findChild<QLabel*>()->text().toStdString();
                if (texts.empty() || texts.back() != text) { // A bar comes with more than one child.
                    texts.push_back(std::move(text));
                }
            }
            return false;
        }
        std::vector<std::string> texts;
    } spy;
    frame->statusBar()->installEventFilter(&spy);
    ASSERT_TRUE(frame->openFile(practice("practice.talvo", 2)));
    // Marked modified so that FileSave has changes to save.
    frame->document().SetModified();
    frame->runCommand(cmd::FileSave);
    // Removed before spy, a local object, goes out of scope while the status bar lives on.
    frame->statusBar()->removeEventFilter(&spy);
    EXPECT_EQ(spy.texts, (std::vector<std::string>{"Opening document...", "Saving document..."}));
    EXPECT_EQ(frame->statusBar()->findChild<QLabel*>()->text().toStdString(), "Press F1 for help");
}

} // namespace
