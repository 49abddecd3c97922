/*
 * Tests the options dialog end to end against a registry fixture, either building a COptionsDlg
 * directly or running EditOptions through `edit`. A zero-delay timer drives the modal dialog from
 * inside its loop. The tests then check the returned change flags and the resulting COptions.
 * Helpers find tree items, type into an item's editors, click buttons by object name and send
 * mouse events to the tree's viewport. Among the rules covered are clamping of out-of-range
 * values, Escape undoing only one item's edit, keyboard navigation between editors, interval drag
 * and delete, window-rectangle persistence, and rows fitting without horizontal scrolling in
 * translated texts.
 */
#include "talvodesk/app/OptionsDlg.h"

#include "talvodesk/app/ChildColorPickerButton.h"
#include "talvodesk/app/ChildEdit.h"
#include "talvodesk/app/TalvoOptionsTreeViewCtr.h"
#include "talvodesk/app/tests/support/OptionsDialogDriver.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/core/options/Settings.h"
#include "talvodesk/core/options/StringTable.h"

#include "platform/fs/ProgramFolder.h"
#include "platform/registry/Key.h"
#include "platform/registry/tests/support/RegistryFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <variant>
#include <vector>

using namespace talvodesk;

namespace {

using testsupport::findOptionItem;
using testsupport::selectOptionItem;
using testsupport::typeIntoOption;

// Passed wherever a TextLookup is needed, so labels and item names match the English strings the
// tests search for.
constexpr auto english = testsupport::englishText;

// Buttons are found by object name; the tests accept with "1", and the test that expects no change
// clicks "2".
void click(QDialog& dialog, const char* button)
{
    QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

class OptionsDlgTest : public platform::registry::testing::RegistryFixture {
protected:
    // Every dialog in a test shares this settings key, so a rectangle saved by one dialog is read
    // by the next.
    OptionsDlgTest() : root(*OpenSettingsRoot()) {}

    /// Runs the options command's dialog step, driven by `drive` once the dialog is up.
    std::optional<std::uint32_t> edit(COptions& live, const std::function<void(COptionsDlg&)>& drive)
    {
        // The zero-delay timer is queued before EditOptions enters its modal loop, so it fires
        // only once the dialog is the active modal widget. An ASSERT failure inside the lambda
        // returns only from the lambda. Each `drive` here ends by clicking a dialog button so that
        // EditOptions can return.
        QTimer::singleShot(0, qApp, [&] {
            auto* dialog = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(nullptr, dialog);
            drive(*dialog);
        });
        // Returns the change flags on acceptance; the cancel test expects an empty optional here.
        return EditOptions(live, english, &root, nullptr);
    }

    platform::registry::Key root;
};

TEST_F(OptionsDlgTest, OpensWithTheCurrentOptions)
{
    COptions options;
    options.replaySpeed = 150;
    options.targetLen = 1;
    options.traceHeading = 0;
    COptionsDlg dialog(options, english, &root, nullptr);
    // Returns the first label of the item's row widget that has a style sheet, which the test
    // treats as the colour swatch. Returns an empty string if there is none.
    const auto swatchOf = [&dialog](std::u16string_view prefix) {
        const auto id = findOptionItem(dialog.model().tree(), prefix);
        for (const QLabel* label : dialog.tree()->itemWidget(dialog.tree()->itemOf(*id), 0)->findChildren<QLabel*>()) {
            if (!label->styleSheet().isEmpty()) {
                return label->styleSheet();
            }
        }
        return QString();
    };
    EXPECT_TRUE(swatchOf(u"Selected breach color").startsWith(QStringLiteral("background-color: #ff00ff")));
    // An unchecked heading greys its colour and keeps it.
    EXPECT_FALSE(swatchOf(u"Enable trace heading").contains(QStringLiteral("#ff0000")));
    // Greying is only visual: the stored heading colour stays 0x0000FF.
    EXPECT_EQ(0x0000FFU, options.headingColor);
    const auto speed = findOptionItem(dialog.model().tree(), u"Trace replay speed");
    QStringList texts;
    for (const QLabel* label : dialog.tree()->itemWidget(dialog.tree()->itemOf(*speed), 0)->findChildren<QLabel*>()) {
        texts << label->text();
    }
    // The row's labels joined by '|' give the prefix text, the current value and the unit suffix,
    // here "Trace replay speed ", "150" and " %".
    EXPECT_EQ(QStringLiteral("Trace replay speed |150| %"), texts.join(QLatin1Char('|')));
    EXPECT_TRUE(dialog.model().tree().isChecked(*findOptionItem(dialog.model().tree(), u"Display trace length")));
    EXPECT_EQ(QStringLiteral("1087"), dialog.tree()->objectName());
}

TEST_F(OptionsDlgTest, AnEditTypedIntoAFieldAndOkGiveTheOptionsAndFlags)
{
    struct Case {
        std::u16string item;
        QString typed;
        std::uint32_t flags;
        std::function<bool(const COptions&)> check;
    };
    // Typed values are clamped on OK. "0" for replay speed is stored as 10 and "99" for Store as
    // 60. Items such as the click interval and the pause change the options but raise no flag.
    const std::vector<Case> cases = {
        {u"Firing Point", "7", kOptionsChangedFiringPoint, [](const COptions& o) { return o.firingPoint == 7; }},
        {u"Trace replay speed", "0", kOptionsChangedReplaySpeed, [](const COptions& o) { return o.replaySpeed == 10; }},
        {u"Ignore clicks", "2.5", 0, [](const COptions& o) { return o.piezoRejectInterval == 2.5F; }},
        {u"Store", "99", kOptionsChangedTraceTimes, [](const COptions& o) { return o.saveSecBeforeShot == 60; }},
        {u"Pause between", "3", 0, [](const COptions& o) { return o.replayAllPause == 3; }},
    };
    for (const Case& c : cases) {
        // Tags each failure with the typed text so the failing case can be told apart.
        SCOPED_TRACE(c.typed.toStdString());
        COptions live;
        const auto flags = edit(live, [&](COptionsDlg& dialog) {
            selectOptionItem(dialog, c.item);
            typeIntoOption(dialog, 0, c.typed);
            click(dialog, "1");
        });
        EXPECT_EQ(c.flags, flags);
        EXPECT_TRUE(c.check(live));
    }
}

TEST_F(OptionsDlgTest, CancelChangesNothing)
{
    COptions live;
    live.firingPoint = 4;
    const COptions before = live;
    const auto flags = edit(live, [](COptionsDlg& dialog) {
        selectOptionItem(dialog, u"Firing Point");
        typeIntoOption(dialog, 0, "9");
        QTest::keyClick(dialog.tree(), Qt::Key_Space);
        click(dialog, "2");
    });
    // An empty optional, and `live` compares equal to the copy taken before the edits, Space
    // toggle and "2" click.
    EXPECT_FALSE(flags);
    EXPECT_EQ(before, live);
}

TEST_F(OptionsDlgTest, EscapeInAnEditorUndoesOnlyThatItemsEditAndKeepsTheDialogOpen)
{
    struct Case {
        std::u16string item;
        std::size_t editor;
        QString typed;
        std::function<bool(const COptions&)> unchanged;
        // The line edit must be at least this text's advance plus 4 pixels wide, so no value the
        // field can take is clipped.
        QString widest; // Of the values the field takes.
    };
    const std::vector<Case> cases = {
        {u"Trace replay speed", 0, "250", [](const COptions& o) { return o.replaySpeed == 100; }, "300"},
        {u"Enable trace heading", 1, "0.5", [](const COptions& o) { return o.traceHeadingLength == 0.1F; }, "0.000"},
        {u"Ignore clicks", 0, "7", [](const COptions& o) { return o.piezoRejectInterval == 1.0F; }, "10.000"},
        {u"Firing Point", 0, "1000", [](const COptions& o) { return o.firingPoint == 1; }, "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        COptions live;
        const auto flags = edit(live, [&](COptionsDlg& dialog) {
            selectOptionItem(dialog, u"Store");
            // Edits Store first to show that Escape on a later item leaves this earlier edit in
            // place.
            typeIntoOption(dialog, 0, "7"); // An earlier item's edit stays.
            selectOptionItem(dialog, c.item);
            typeIntoOption(dialog, c.editor, c.typed);
            QWidget* editor = dialog.tree()->editors().at(c.editor);
            const auto* typed = editor->findChild<QLineEdit*>();
            ASSERT_NE(nullptr, typed);
            EXPECT_GE(typed->width(), typed->fontMetrics().horizontalAdvance(c.widest) + 4) << "not clipped";
            QTest::keyClick(editor, Qt::Key_Escape);
            EXPECT_TRUE(dialog.isVisible());
            // Escape must not close the dialog; it hands focus back to the tree.
            EXPECT_EQ(dialog.tree(), dialog.focusWidget());
            click(dialog, "1");
        });
        // Only the Store edit's flag appears, so the escaped item contributed no change.
        EXPECT_EQ(kOptionsChangedTraceTimes, flags);
        EXPECT_EQ(7U, live.saveSecBeforeShot);
        EXPECT_TRUE(c.unchanged(live));
    }
}

TEST_F(OptionsDlgTest, KeysToggleMoveBetweenEditorsAndDeleteAnInterval)
{
    COptions options;
    std::vector<COLORREF> offered;
    // Records the colour it is offered and always picks 0x123456, standing in for the platform
    // colour dialog.
    const ColourChooser chooser = [&offered](QWidget*, COLORREF initial) -> std::optional<COLORREF> {
        offered.push_back(initial);
        return 0x123456;
    };
    COptionsDlg dialog(options, english, &root, nullptr, chooser);
    dialog.show();

    selectOptionItem(dialog, u"Display trace length");
    // The dialog writes into `options` as keys are pressed, without waiting for OK, so changes are
    // visible at once.
    QTest::keyClick(dialog.tree(), Qt::Key_Space);
    EXPECT_EQ(1U, options.targetLen);

    selectOptionItem(dialog, u"Enable trace heading");
    const auto editors = dialog.tree()->editors();
    ASSERT_EQ(2U, editors.size());
    // Right moves focus from the tree into the item's first editor. Tab then moves to the next
    // editor, and Tab from the last one returns to the tree.
    QTest::keyClick(dialog.tree(), Qt::Key_Right);
    EXPECT_EQ(editors[0], dialog.focusWidget());
    QTest::keyClick(editors[0], Qt::Key_Down);
    EXPECT_EQ(std::vector<COLORREF>{0x0000FF}, offered);
    EXPECT_EQ(0x123456U, options.headingColor);
    QTest::keyClick(editors[0], Qt::Key_Tab);
    EXPECT_EQ(editors[1], dialog.focusWidget());
    // Up steps the length by 0.01, from the default 0.1 to 0.11.
    QTest::keyClick(editors[1], Qt::Key_Up);
    EXPECT_FLOAT_EQ(0.11F, options.traceHeadingLength);
    QTest::keyClick(editors[1], Qt::Key_Tab);
    EXPECT_EQ(dialog.tree(), dialog.focusWidget());

    // Selecting "Add..." appends an interval at once. The new item opens three editors, and the
    // third receives "1.5" below.
    selectOptionItem(dialog, u"Add...");
    ASSERT_EQ(2U, options.additionalIntervals.size());
    ASSERT_EQ(3U, dialog.tree()->editors().size());
    typeIntoOption(dialog, 2, "1.5");
    QTest::keyClick(dialog.tree(), Qt::Key_Delete);
    // The deletion is checked only after `flush`, after which selection falls back to the
    // intervals group.
    dialog.tree()->flush();
    EXPECT_EQ(1U, options.additionalIntervals.size());
    EXPECT_EQ(dialog.model().intervalsGroup(), dialog.model().selected());
    dialog.reject();
}

/// Sends a mouse event of `type` with the left button to the tree's viewport over the item.
void mouseOver(CTalvoOptionsTreeViewCtr& tree, QEvent::Type type, OptionsTree::ItemId id)
{
    // Flushed first so item rectangles reflect pending changes before the centre point is taken.
    tree.flush();
    const QPoint position = tree.visualItemRect(tree.itemOf(id)).center();
    // On release the held-buttons state is NoButton, since no button is down once the left one is
    // let go.
    QMouseEvent event(type, position, tree.viewport()->mapToGlobal(position), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &event);
}

TEST_F(OptionsDlgTest, ADragMovesAnIntervalAndADoubleClickTogglesALeaf)
{
    COptions options;
    // The intervals begin at -1, -2 and -3, so the new order can be read from `begin`.
    options.additionalIntervals = {{0x0000FF, -1.0F, 0.0F}, {0x00FF00, -2.0F, 0.0F}, {0xFF0000, -3.0F, 0.0F}};
    COptionsDlg dialog(options, english, &root, nullptr);
    dialog.show();
    CTalvoOptionsTreeViewCtr& tree = *dialog.tree();
    const std::vector<OptionsTree::ItemId> intervals = dialog.model().tree().children(*dialog.model().intervalsGroup());

    // Pressing on the third interval and releasing over the first moves it to the front, ahead of
    // the one that began at -1.
    mouseOver(tree, QEvent::MouseButtonPress, intervals[2]);
    mouseOver(tree, QEvent::MouseMove, intervals[0]);
    mouseOver(tree, QEvent::MouseButtonRelease, intervals[0]);
    tree.flush();
    EXPECT_EQ(-3.0F, options.additionalIntervals[0].begin);
    EXPECT_EQ(-1.0F, options.additionalIntervals[1].begin);

    const auto length = findOptionItem(dialog.model().tree(), u"Display trace length");
    // A double click toggles the leaf just like Space, turning the default trace length option on.
    mouseOver(tree, QEvent::MouseButtonDblClick, *length);
    EXPECT_EQ(1U, options.targetLen);
    mouseOver(tree, QEvent::MouseButtonDblClick, *findOptionItem(dialog.model().tree(), u"Sound generator"));
    EXPECT_EQ(0U, options.blindGen);
}

TEST_F(OptionsDlgTest, FrequenciesOfAnUncheckedGeneratorOpenNoEditor)
{
    COptions options;
    COptionsDlg dialog(options, english, &root, nullptr);
    selectOptionItem(dialog, u"Frequency while in 3");
    // While the generator is unchecked, its frequency items open no editors; checking it with
    // Space gives them one.
    EXPECT_TRUE(dialog.tree()->editors().empty());
    selectOptionItem(dialog, u"Sound generator");
    QTest::keyClick(dialog.tree(), Qt::Key_Space);
    selectOptionItem(dialog, u"Frequency while in 3");
    EXPECT_EQ(1U, dialog.tree()->editors().size());
}

TEST_F(OptionsDlgTest, TheRectangleIsSavedAndRestored)
{
    COptions options;
    {
        COptionsDlg dialog(options, english, &root, nullptr);
        dialog.setGeometry(100, 120, 520, 460);
        dialog.reject();
    }
    // The saved rectangle holds right and bottom edges, so left 100 plus width 520 gives 620, and
    // top 120 plus height 460 gives 580.
    EXPECT_EQ((WindowRect{100, 120, 620, 580}), LoadWindowRect(root, u"WindowRectOptions"));
    COptionsDlg again(options, english, &root, nullptr);
    EXPECT_EQ(QRect(100, 120, 520, 460), again.geometry());

    // Spanning the whole int32 range, this rectangle's width cannot be held in an int; the dialog
    // must still open with a positive width.
    const WindowRect vast{std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::max(), 600};
    ASSERT_TRUE(SaveWindowRect(root, u"WindowRectOptions", vast));
    COptionsDlg hostile(options, english, &root, nullptr);
    EXPECT_GT(hostile.width(), 0);
}

/// Every item of the tree whose values open editors now, parents before their children.
std::vector<OptionsTree::ItemId> editableItems(const OptionsTree& tree, OptionsTree::ItemId parent = OptionsTree::kRoot)
{
    // Walks the tree depth-first and collects, parents before children, each item whose values are
    // editable and that has at least one field segment.
    std::vector<OptionsTree::ItemId> items;
    for (const OptionsTree::ItemId child : tree.children(parent)) {
        const auto& segments = tree.segments(child);
        if (tree.areValuesEditable(child) &&
            std::any_of(segments.begin(), segments.end(),
                        [](const OptionSegment& segment) { return std::holds_alternative<OptionField>(segment); })) {
            items.push_back(child);
        }
        const std::vector<OptionsTree::ItemId> below = editableItems(tree, child);
        items.insert(items.end(), below.begin(), below.end());
    }
    return items;
}

TEST_F(OptionsDlgTest, EveryRowFitsTheDialogInGermanAndSpanishAlsoWhileItsValuesAreEdited)
{
    for (const char* file : {"talvodeu.lang", "talvoesp.lang"}) {
        SCOPED_TRACE(file);
        // Ids missing from a table fall back to the English text, so every item still has a label.
        const auto table = StringTable::load(platform::fs::dataFolder("lang") / file);
        ASSERT_TRUE(table) << table.error().detail;
        const TextLookup texts = [&table](std::uint32_t id) {
            const std::u16string* text = table->find(id);
            return text != nullptr ? std::u16string_view(*text) : english(id);
        };
        COptions options;
        // Turns on the options whose dependent values would otherwise stay read-only, so their
        // editors are included in the walk.
        options.traceHeading = options.autoReplay = options.enableAutoSaveAfterShot = 1;
        COptionsDlg dialog(options, texts, &root, nullptr);
        dialog.show();
        CTalvoOptionsTreeViewCtr& tree = *dialog.tree();
        QApplication::processEvents();
        // A horizontal scroll-bar maximum of 0 means no row is wider than the viewport.
        EXPECT_EQ(0, tree.horizontalScrollBar()->maximum()) << "as it opens";
        for (const OptionsTree::ItemId id : editableItems(dialog.model().tree())) {
            // Selecting an item opens its editors. After flush and layout, the row is measured
            // again while it is being edited.
            tree.setCurrentItem(tree.itemOf(id));
            tree.flush();
            tree.doItemsLayout();
            EXPECT_EQ(0, tree.horizontalScrollBar()->maximum())
                << QString::fromStdU16String(std::u16string(dialog.model().tree().text(id))).toStdString();
        }
    }
}

TEST_F(OptionsDlgTest, HandEditedValuesNeverUpsetTheDialog)
{
    COptions live;
    // Each value lies outside what the dialog accepts. Opening and leaving every item clamps or
    // resets it, so OK reports changes.
    live.replaySpeed = 5000;
    live.firingPoint = 0;
    live.piezoRejectInterval = std::numeric_limits<float>::quiet_NaN();
    live.traceHeadingLength = -std::numeric_limits<float>::infinity();
    live.blindGen = 3;
    live.blindGenFrequency[4] = 0xFFFFFFFF;
    live.additionalIntervals = {{0xFF000000, std::numeric_limits<float>::quiet_NaN(), 1e30F}};
    const auto flags = edit(live, [](COptionsDlg& dialog) {
        // Every item opened and left once.
        for (int pass = 0; pass < 80; ++pass) {
            QTest::keyClick(dialog.tree(), Qt::Key_Down);
            dialog.tree()->flush();
        }
        click(dialog, "1");
    });
    ASSERT_TRUE(flags);
    // 5000 is clamped to 300, 0 is raised to 1, NaN and -infinity become 0, and generator 3
    // becomes 1.
    EXPECT_EQ(300U, live.replaySpeed);
    EXPECT_EQ(1U, live.firingPoint);
    EXPECT_EQ(0.0F, live.piezoRejectInterval);
    EXPECT_EQ(0.0F, live.traceHeadingLength);
    EXPECT_EQ(1U, live.blindGen);
    EXPECT_EQ(0U, live.blindGenFrequency[4]);
    // The interval's colour drops to 0, its NaN begin becomes -60 and its huge end becomes 2.
    EXPECT_EQ((std::vector<TraceInterval>{{0, -60.0F, 2.0F}}), live.additionalIntervals);
}

} // namespace
