/*
 * Runs the whole program on a generated practice file and checks how keys, the options dialog and
 * the send-to-folder chooser act on the main frame, its views and their targets. Before each test
 * the fixture writes a practice with twelve match shots and two sighting shots, points HOME at its
 * temporary folder, and answers every message box. run() starts the program with DrivenDialogs,
 * makes the frame the active window and calls the test body inside the running program.
 * DrivenDialogs either edits a copy of the options directly (change) or lets the real dialog open
 * and drives it from a zero-delay timer (drive), and keeps the returned flags.
 */
#include "talvodesk/app/FrameDialogs.h"
#include "talvodesk/app/MainFrame.h"
#include "talvodesk/app/MessageBoxes.h"
#include "talvodesk/app/tests/support/OptionsDialogDriver.h"
#include "talvodesk/app/tests/support/ProgramRun.h"
#include "talvodesk/core/frame/CommandIds.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/views/SeriesView.h"
#include "talvodesk/views/TraceView.h"
#include "talvowatch/tests/support/PracticeFile.h"

#include "platform/registry/tests/support/RegistryFixture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <vector>

using namespace talvodesk;
namespace fs = std::filesystem;
using platform::com::ComPtr;

namespace {

/// A move of the pointer with no button held, delivered as the window system would.
void moveMouse(QWidget* widget, QPoint at)
{
    // Both the local and the global position are given; sendEvent delivers the event at once to
    // this widget alone, so a cursor the widget sets in response can be read right after the call.
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

/// The real dialogs, except that the options dialog may be driven by the test, or answered with a changed copy.
class DrivenDialogs final : public FrameDialogs {
public:
    std::optional<std::uint32_t> editOptions(QWidget* owner, COptions& live, const TextLookup& texts,
                                             const platform::registry::Key* root) override
    {
        // With change set no dialog appears: a copy of live is edited and assigned back, and what
        // Assign returns becomes the flags, as the real dialog would report them after OK.
        if (change) {
            COptions copy = live;
            change(copy);
            flags = live.Assign(copy);
            return flags;
        }
        // The real dialog runs its own modal loop inside editOptions, so the driver is queued with
        // a zero timeout and runs only once that loop spins and the dialog is the active modal
        // widget.
        QTimer::singleShot(0, qApp, [this] {
            auto* dialog = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(nullptr, dialog);
            drive(*dialog);
        });
        // Returns only after the dialog closes, so drive must accept or reject it itself.
        flags = FrameDialogs::editOptions(owner, live, texts, root);
        return flags;
    }

    // Used only when change is empty.
    std::function<void(COptionsDlg&)> drive;
    std::function<void(COptions&)> change;
    // What the last editOptions call returned; empty until one is made.
    std::optional<std::uint32_t> flags;
};

class FrameViewsProgramTest : public platform::registry::testing::RegistryFixture {
protected:
    FrameViewsProgramTest()
    {
        // Settings and default folders then resolve under the fixture's temporary folder;
        // XDG_DATA_HOME is passed null so a value from the outer environment does not override
        // HOME.
        setEnvironment("HOME", folder().c_str());
        setEnvironment("XDG_DATA_HOME", nullptr);
        // The answerer stands in for every box, so no test waits on a modal prompt: no for one
        // starting "Document was changed", yes for all others.
        SetMessageBoxAnswerer([](const MessageBoxRequest& box) {
            return box.text.startsWith(QStringLiteral("Document was changed")) ? IDNO : IDYES;
        });
        // The series test expects exactly two match blocks from this practice.
        talvowatch::testsupport::PracticeSpec spec;
        spec.matchShots = 12;
        spec.sightingShots = 2;
        EXPECT_TRUE(talvowatch::testsupport::writePractice(file, spec));
    }
    // The answerer is global, so it is cleared before the next test builds its own.
    ~FrameViewsProgramTest() override { SetMessageBoxAnswerer({}); }

    /// Runs the program on the practice with the frame active.
    void run(const std::function<void(MainFrame&)>& whileRunning)
    {
        // Stays false when the program ends without calling the body, or when an ASSERT inside the
        // body returns from it early.
        bool ran = false;
        EXPECT_EQ(0, testsupport::RunProgramWith({file.string()}, dialogs, [&](MainFrame& frame) {
                      // Keys go to the focus widget, which only the active window has.
                      QApplication::setActiveWindow(&frame);
                      ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
                      whileRunning(frame);
                      ran = true;
                  }));
        EXPECT_TRUE(ran);
    }

    // The views have no meta-objects of their own: they are found by name.
    static CTraceView* traceView(MainFrame& frame)
    {
        // findChild takes the first widget of that name; dynamic_cast gives null if it is not of
        // the view type.
        return dynamic_cast<CTraceView*>(frame.findChild<QWidget*>(QStringLiteral("TraceView")));
    }
    static CSeriesView* seriesView(MainFrame& frame)
    {
        return dynamic_cast<CSeriesView*>(frame.findChild<QWidget*>(QStringLiteral("SeriesView")));
    }

    /// The targets of the series view's match blocks.
    static std::vector<ITarget*> matchTargets(MainFrame& frame)
    {
        std::vector<ITarget*> targets;
        for (const auto& serie : seriesView(frame)->logic().group(1).series) {
            // One target per series of the group, in the group's order.
            targets.push_back(serie->window->target());
        }
        return targets;
    }

    /// Types a key where the keyboard focus is, as a user would.
    static void press(MainFrame& frame, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* focus = QApplication::focusWidget();
        // Falls back to the frame when nothing has focus, so the key is still delivered.
        QTest::keyClick(focus != nullptr ? focus : &frame, key, modifiers);
    }

    // Member initialisers run before the constructor body, so the path exists when the practice is
    // written.
    const fs::path file = folder() / "practice.talvo";
    DrivenDialogs dialogs;
};

TEST_F(FrameViewsProgramTest, DigitsZoomTheTraceTargetAndSpacePausesAndResumesTheReplay)
{
    run([&](MainFrame& frame) {
        frame.runCommand(cmd::ViewTrace);
        auto* trace = traceView(frame);
        ITarget* target = trace->target();
        ASSERT_NE(nullptr, target);
        // The key stores zoom 4 at once, but the target receives it later, hence the wait of up to
        // five seconds.
        press(frame, Qt::Key_4);
        EXPECT_EQ(4.0F, trace->logic().storedZoom());
        float zoom = 0;
        EXPECT_TRUE(QTest::qWaitFor([&] { return SUCCEEDED(target->get_Zoom(&zoom)) && zoom == 4.0F; }, 5000));
        // The 0 key stores 10, not 0.
        press(frame, Qt::Key_0);
        EXPECT_EQ(10.0F, trace->logic().storedZoom());

        CTalvoData& document = frame.document();
        // Replay state starts at 0; each Space then moves it 0 to 2, 2 to 1 and 1 to 2, and the
        // target's paused flag is true only in state 1.
        ASSERT_EQ(0, document.GetReplayState());
        VARIANT_BOOL paused = VARIANT_FALSE;
        struct Step {
            long state;
            VARIANT_BOOL paused;
        };
        // Start, pause, resume.
        for (const Step step : {Step{2, VARIANT_FALSE}, Step{1, VARIANT_TRUE}, Step{2, VARIANT_FALSE}}) {
            press(frame, Qt::Key_Space);
            EXPECT_EQ(step.state, document.GetReplayState());
            EXPECT_EQ(S_OK, target->get_ReplayPaused(&paused));
            EXPECT_EQ(step.paused, paused);
        }
        // The Replay command stops the replay, whatever its state, back to 0.
        frame.runCommand(cmd::Replay);
        EXPECT_EQ(0, document.GetReplayState());
    });
}

TEST_F(FrameViewsProgramTest, CtrlDigitZoomsTheSeriesTargetsAndNewBreachColoursReachThemAtOnce)
{
    run([&](MainFrame& frame) {
        const std::vector<ITarget*> targets = matchTargets(frame);
        ASSERT_EQ(2U, targets.size());
        // Ctrl+3 reaches every series target before press returns, so no wait is needed, unlike
        // the trace zoom.
        press(frame, Qt::Key_3, Qt::ControlModifier);
        for (ITarget* target : targets) {
            float zoom = 0;
            EXPECT_EQ(S_OK, target->get_Zoom(&zoom));
            EXPECT_EQ(3.0F, zoom);
        }

        // Skips the real dialog: only the two breach colours change.
        dialogs.change = [](COptions& options) {
            options.breachColor = 0x00FF00;
            options.selectedBreachColor = 0x123456;
        };
        frame.runCommand(cmd::Options);
        // Only colours changed, so the flags hold the colours flag alone, and both targets must
        // show the new colours as soon as runCommand returns.
        EXPECT_EQ(kOptionsChangedColors, dialogs.flags);
        for (ITarget* target : targets) {
            OLE_COLOR breach = 0;
            OLE_COLOR selected = 0;
            EXPECT_EQ(S_OK, target->get_BreachColor(&breach));
            EXPECT_EQ(S_OK, target->get_SelectedBreachColor(&selected));
            EXPECT_EQ(0x00FF00U, breach);
            EXPECT_EQ(0x123456U, selected);
        }
    });
}

TEST_F(FrameViewsProgramTest, TheWindowHasItsIconAndTheSeriesPaneItsTitleFocusAndCloseButton)
{
    run([&](MainFrame& frame) {
        EXPECT_FALSE(frame.windowIcon().isNull());
        EXPECT_FALSE(frame.windowIcon().pixmap(32).isNull());
        // A plain dialog owned by the frame gets the frame's icon; equal cache keys mean the same
        // icon.
        const QDialog dialog(&frame); // The start and calibration dialogs among them.
        EXPECT_EQ(frame.windowIcon().cacheKey(), dialog.windowIcon().cacheKey());

        auto* caption = frame.findChild<QLabel*>(QStringLiteral("PaneCaption"));
        ASSERT_NE(nullptr, caption);
        EXPECT_EQ(QStringLiteral("Shot list"), caption->text());
        // The caption follows the pane shown: Series, then back to Shot list.
        frame.runCommand(cmd::Series);
        EXPECT_EQ(QStringLiteral("Series"), caption->text());
        frame.runCommand(cmd::ShotList);
        EXPECT_EQ(QStringLiteral("Shot list"), caption->text());

        // Focus starts on the frame, so opening the file must move it to the series view.
        frame.setFocus();
        ASSERT_TRUE(frame.openFile(file));
        EXPECT_EQ(seriesView(frame), QApplication::focusWidget());

        QWidget* pane = frame.findChild<QWidget*>(QStringLiteral("ContentsFrame"));
        ASSERT_TRUE(pane->isVisible());
        // The pane's close button hides the whole contents frame.
        QTest::mouseClick(frame.findChild<QToolButton*>(QStringLiteral("ClosePane")), Qt::LeftButton);
        EXPECT_FALSE(pane->isVisible());
    });
}

TEST_F(FrameViewsProgramTest, EnterInAnOptionFieldCommitsTheEditAndOkTakesItWithItsFlag)
{
    // Blank is neither expected shape, so if drive never runs both checks after run fail.
    Qt::CursorShape overValue = Qt::BlankCursor;
    Qt::CursorShape overText = Qt::BlankCursor;
    dialogs.drive = [&](COptionsDlg& dialog) {
        // The cursor over a value of an item that is not open, then over its text.
        const auto pause = testsupport::findOptionItem(dialog.model().tree(), u"Pause between shots");
        ASSERT_TRUE(pause);
        CTalvoOptionsTreeViewCtr* tree = dialog.tree();
        QWidget* row = tree->itemWidget(tree->itemOf(*pause), 0);
        const auto labels = row->findChildren<QLabel*>();
        const auto at = [tree](const QLabel* label) { return label->mapTo(tree->viewport(), label->rect().center()); };
        const auto value = std::find_if(labels.begin(), labels.end(),
                                        [](const QLabel* label) { return label->property("talvoField").isValid(); });
        ASSERT_NE(labels.end(), value);
        // The cursor the viewport shows over the value, and then over the item's first label.
        moveMouse(tree->viewport(), at(*value));
        overValue = tree->viewport()->cursor().shape();
        moveMouse(tree->viewport(), at(labels.front()));
        overText = tree->viewport()->cursor().shape();

        testsupport::selectOptionItem(dialog, u"Trace replay speed");
        // 350 is typed, but the field must show 300 after Return, so the stored value is held at
        // 300; Return commits the edit and leaves the dialog open.
        testsupport::typeIntoOption(dialog, 0, "350");
        QWidget* editor = tree->editors().at(0);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        // Stored within its limits, and shown as stored.
        EXPECT_EQ(QStringLiteral("300"), editor->findChild<QLineEdit*>()->text());
        // Clicking the button whose object name is 1 must close the dialog with the replay speed
        // flag and the new speed reaching the trace target.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    };
    run([&](MainFrame& frame) {
        frame.runCommand(cmd::Options);
        EXPECT_EQ(kOptionsChangedReplaySpeed, dialogs.flags);
        LONG speed = 0;
        EXPECT_EQ(S_OK, traceView(frame)->target()->get_ReplaySpeed(&speed));
        EXPECT_EQ(300, speed);
    });
    // Checked after run, because drive ran inside the program and only recorded the shapes.
    EXPECT_EQ(Qt::PointingHandCursor, overValue);
    EXPECT_EQ(Qt::ArrowCursor, overText);
}

TEST_F(FrameViewsProgramTest, SendToFolderStartsInTheHomeFolder)
{
    QString started;
    run([&](MainFrame& frame) {
        // The chooser is modal, so the timer reads its starting folder and rejects it, which lets
        // runCommand return.
        QTimer::singleShot(0, qApp, [&started] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(nullptr, chooser);
            started = chooser->directory().absolutePath();
            chooser->reject();
        });
        frame.runCommand(cmd::SendToFolder);
    });
    // The start folder must be HOME, which the fixture set to folder().
    EXPECT_EQ(QDir(QString::fromStdString(folder().string())).absolutePath(), started);
}

} // namespace
