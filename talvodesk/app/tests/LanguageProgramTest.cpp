/*
 * Runs the whole program in a switched user language and checks what the user then sees. It
 * compares menu, tool-bar, view and dialog texts read from the running MainFrame against the
 * shipped string tables, and checks right-to-left mirroring and bidi order under Arabic, Qt's own
 * translated buttons and number formats, menu mnemonics, script fonts, and whether dialog texts
 * fit their widgets. Each fixture test runs the program through RunProgramWith with RealDialogs,
 * switches language by running a language command, and then inspects widgets; whileModal catches
 * modal windows by polling for the active modal widget, hands it to a look callback and closes it.
 * DrawnText captures the text runs a widget paints, so tests can see where shaping splits words
 * and which key names are drawn.
 */
#include "talvodesk/app/FrameDialogs.h"
#include "talvodesk/app/MainFrame.h"
#include "talvodesk/app/MenuLayout.h"
#include "talvodesk/app/MessageBoxes.h"
#include "talvodesk/app/ResText.h"
#include "talvodesk/app/tests/support/ProgramRun.h"
#include "talvodesk/app/tests/support/ShippedLanguages.h"
#include "talvodesk/core/frame/CommandTable.h"
#include "talvodesk/core/frame/LanguageCommands.h"
#include "talvodesk/core/frame/MenuTrimming.h"
#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/DialogStrings.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/core/options/Settings.h"
#include "talvodesk/core/options/StringTable.h"
#include "talvodesk/core/testing/FakeTalvoDevice.h"
#include "talvodesk/views/DistanceView.h"
#include "talvodesk/views/InfoView.h"
#include "talvodesk/views/SeriesView.h"
#include "talvoshell/CatalogBrowser.h"
#include "talvoshell/CatalogWindow.h"
#include "talvowatch/CatalogServer.h"
#include "talvowatch/TrayModel.h"
#include "talvowatch/app/SystemTray.h"
#include "talvowatch/tests/support/PracticeFile.h"
#include "tools/sensorsim/SensorSimulator.h"

#include "talvodata/tests/support/Events.h"

#include "catalogcache/CatalogEnglish.h"
#include "catalogcache/CatalogLocation.h"
#include "interfaces/talvolink/Guids.h"
#include "platform/com/ClassTable.h"
#include "platform/registry/tests/support/RegistryFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGlyphRun>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace talvodesk;
namespace fs = std::filesystem;

namespace {

// LCID values that select a language through languageCommand and shippedTable; other tests write
// further LCIDs inline.
constexpr LCID kArabic = 1025;
constexpr LCID kGerman = 1031;

using testsupport::kEnglish;
using testsupport::languageCommand;
using testsupport::screenshotFolder;
using testsupport::shippedTable;
using testsupport::tableText;

// Walks the first menu-bar popup and counts only non-separator actions, so index 0 is the first
// real item even after a leading separator; past the end it returns a marker naming the index,
// which then shows up in a failed comparison.
QString fileMenuItem(MainFrame& frame, int index)
{
    int at = 0;
    for (const QAction* item : frame.menuBar()->actions().front()->menu()->actions()) {
        if (!item->isSeparator() && at++ == index) {
            return item->text();
        }
    }
    return QStringLiteral("(no item %1)").arg(index);
}

// Matches the tool-bar action by the command id stored in its data; the frame must hold a tool bar
// named "MainToolBar", because the lookup result is used without a check.
QString toolTipOf(MainFrame& frame, cmd::Id id)
{
    for (const QAction* button : frame.findChild<QToolBar*>(QStringLiteral("MainToolBar"))->actions()) {
        if (button->data().toInt() == id) {
            return button->toolTip();
        }
    }
    return QStringLiteral("(no button)");
}

/// The text the main tool bar's button of `id` shows.
QString buttonTextOf(MainFrame& frame, cmd::Id id)
{
    auto* bar = frame.findChild<QToolBar*>(QStringLiteral("MainToolBar"));
    for (QAction* button : bar->actions()) {
        if (button->data().toInt() == id) {
            // The text is read from the QToolButton the bar made for the action, not from the
            // action itself, because that widget's text is what is drawn; an action with no tool
            // button yields a marker instead.
            const auto* widget = qobject_cast<QToolButton*>(bar->widgetForAction(button));
            return widget != nullptr ? widget->text() : QStringLiteral("(no tool button)");
        }
    }
    return QStringLiteral("(no button)");
}

/// A paint device that keeps the text a widget draws, run by run as Qt shapes and draws it.
class DrawnText final : public QPaintDevice {
public:
    // Filled by Engine::drawTextItem in paint order, one entry per text item Qt hands the engine;
    // each render appends, so every render needs a fresh DrawnText.
    std::vector<QString> runs;

    // m_engine is mutable so this const override can hand out a non-const engine.
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // Reports a 2000 by 2000 pixel surface at 96 dpi and 32-bit depth, so a widget rendered here
    // lays out as it would on an ordinary screen and is not clipped by the device; any other
    // metric answers 1.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 500;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatioScaled:
            // The scaled ratio is the scale factor itself, which means a device-pixel ratio of 1.
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    // Claims every feature so QPainter hands it text items directly instead of emulating them with
    // other draw calls; every call except drawTextItem is discarded.
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(std::vector<QString>& runs) : QPaintEngine(AllFeatures), m_runs(runs) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        // item.text() holds the characters of one shaped run, which wordsCut later locates in the
        // shown string.
        void drawTextItem(const QPointF&, const QTextItem& item) override { m_runs.push_back(item.text()); }
        // Nothing but text is kept.
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawRects(const QRectF*, int) override {}
        void drawLines(const QLineF*, int) override {}

    private:
        std::vector<QString>& m_runs;
    };
    // Declared after runs, so runs already exists when the engine binds its reference to it.
    mutable Engine m_engine{runs};
};

/// Where a drawn run starts or ends between two characters of a word of `shown`, marked with "|". Qt shapes each
/// run apart, so letters on either side of such a cut lose the forms that join them.
std::set<std::string> wordsCut(const QString& shown, const std::vector<QString>& runs)
{
    // Combining marks count as part of a word, so a run edge between a letter and its mark counts
    // as a cut.
    const auto inWord = [](QChar c) { return c.isLetterOrNumber() || c.isMark(); };
    std::set<std::string> cuts;
    for (const QString& run : runs) {
        // Each run is placed at its first occurrence in shown; a run not found gives -1, and the
        // start >= 0 test skips it.
        const qsizetype start = shown.indexOf(run);
        // Both edges of the run are checked. For example, with shown "ab cd" and run "a", edge 1
        // falls between 'a' and 'b' and is recorded as "a|b cd"; with run "ab", edge 2 falls
        // before the space and is not a cut.
        for (const qsizetype edge : {start, start + run.size()}) {
            if (start >= 0 && edge > 0 && edge < shown.size() && inWord(shown[edge - 1]) && inWord(shown[edge])) {
                cuts.insert((shown.left(edge) + QLatin1Char('|') + shown.mid(edge)).toStdString());
            }
        }
    }
    return cuts;
}

/// Every menu of the menu bar as the string-table numbers of its items: the bar's own titles, each popup with the
/// titles of its submenus, and each submenu.
std::vector<std::vector<std::uint32_t>> menuTexts()
{
    // Each inner vector is one menu whose items compete for mnemonic keys; a popup without a
    // submenu still adds an empty list, and the bar's own titles are added last.
    std::vector<std::vector<std::uint32_t>> menus;
    std::vector<std::uint32_t> bar;
    for (const MenuPopup& popup : MainMenu()) {
        bar.push_back(popup.title);
        std::vector<std::uint32_t> items;
        for (const cmd::Id id : popup.items) {
            // kSubmenuItem marks the submenu entry, whose text number is the popup's submenuTitle
            // and not a command.
            if (id == kSubmenuItem) {
                items.push_back(popup.submenuTitle);
            } else if (const CommandInfo* command = FindCommand(id)) {
                items.push_back(command->text);
            }
        }
        menus.push_back(items);
        std::vector<std::uint32_t> submenu;
        for (const cmd::Id id : popup.submenu) {
            if (const CommandInfo* command = FindCommand(id)) {
                submenu.push_back(command->text);
            }
        }
        menus.push_back(submenu);
    }
    menus.push_back(bar);
    return menus;
}

/// The pairs of items of `menu` whose texts give Qt the same mnemonic key.
std::set<std::pair<std::uint32_t, std::uint32_t>> sharedMnemonics(const StringTable& table,
                                                                  const std::vector<std::uint32_t>& menu)
{
    // Groups item numbers by their mnemonic's key string; a text with no "&" letter gives an empty
    // key and is left out.
    std::map<QString, std::vector<std::uint32_t>> byKey;
    for (const std::uint32_t number : menu) {
        const std::u16string* text = table.find(number);
        // A number missing from the table is measured as an empty string, which has no mnemonic.
        const QKeySequence key = QKeySequence::mnemonic(text ? QString::fromStdU16String(*text) : QString());
        if (!key.isEmpty()) {
            byKey[key.toString()].push_back(number);
        }
    }
    std::set<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (const auto& [key, numbers] : byKey) {
        // Every pair i < j within one key group, so three items on one key give three pairs; the
        // pairs keep menu order, which lets them be compared with the English pairs built from the
        // same menu.
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            for (std::size_t j = i + 1; j < numbers.size(); ++j) {
                pairs.emplace(numbers[i], numbers[j]);
            }
        }
    }
    return pairs;
}

/// Over the program's own device class, which needs a sensor.
void registerFakeDevice()
{
    // Adds a factory for the device's CLSID to the process class table, so that creating the class
    // yields a FakeTalvoDevice with lookupFinds set; the tests call it inside the running program
    // before the start-practice command.
    platform::com::ClassTable::instance().registerClass(
        {talvolink::CLSID_TalvoDevice, "Test.TalvoDevice.1", "Test.TalvoDevice", [](REFIID riid, void** object) {
             auto device = platform::com::makeComObject<testsupport::FakeTalvoDevice>();
             device->lookupFinds = true;
             return device->QueryInterface(riid, object);
         }});
}

/// Runs `open`, which should show one window modally; `look` sees it once it is up, and then it is closed. False when
/// no window came.
bool whileModal(const std::function<void()>& open, const std::function<void(QWidget&)>& look)
{
    // Set on the first tick that finds a visible modal widget; it stays false when open returns
    // without ever showing one.
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    // The timer fires only while an event loop runs, which in practice is the nested loop of the
    // window's exec() inside open, checked every 20 ms.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Ticks before the window is shown, or after it has gone, do nothing.
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        // look runs only once, on the first visible window, while later ticks only close.
        if (!seen) {
            seen = true;
            look(*modal);
        }
        // Until `open` returns: a window shown again by its exec() after an early close is closed again.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            // A QDialog is rejected, so its exec() returns as if cancelled; any other modal widget
            // is closed.
            dialog->reject();
        } else {
            modal->close();
        }
    });
    // Started before open, so the timer is already running when open enters its nested loop; it
    // stops when poll is destroyed on return.
    poll.start();
    open();
    return seen;
}

/// Where each character of `shown` is drawn in a right-to-left paragraph, as a list item of an Arabic window draws
/// it: the middle of the cursor positions before and after it.
QList<qreal> drawnRightToLeft(const QString& shown, const QFont& font)
{
    // Lays the whole text out as one line with no width limit, so each cursor position maps to a
    // single x.
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    QList<qreal> x;
    for (int at = 0; at < shown.size(); ++at) {
        // The middle of the two cursor edges stands for the character's position. A character
        // whose edges are at 10 and 18 gets 14, so comparing two of these values tells which
        // character is drawn further left.
        x.append((line.cursorToX(at) + line.cursorToX(at + 1)) / 2);
    }
    return x;
}

/// A text the user reads in the running program and the table number it comes from.
struct Shown {
    // Label used in SCOPED_TRACE output.
    std::string what;
    // The string-table number whose text is expected.
    std::uint32_t number;
    int line;
    // Reads the text back from the running frame.
    std::function<QString(MainFrame&)> read;
};

std::vector<Shown> shownTexts()
{
    // Each reader finds its widget by object name and uses the result without a null check, so
    // these entries need the views a loaded practice file gives, as in the German test.
    std::vector<Shown> shown{
        {"File menu", 35100, 0, [](MainFrame& frame) { return frame.menuBar()->actions().front()->text(); }},
        {"Open button's tip", cmd::FileOpen, 1, [](MainFrame& frame) { return toolTipOf(frame, cmd::FileOpen); }},
        {"info page title", 34305, 0,
         [](MainFrame& frame) {
             auto* view = dynamic_cast<CInfoView*>(frame.findChild<QWidget*>(QStringLiteral("InfoView")));
             // The title label is looked up by its element id in the info view.
             auto* title = qobject_cast<QLabel*>(view->element(QStringLiteral("idAdditionalInfoTitle")));
             return title ? title->text() : QStringLiteral("(no title)");
         }},
        {"series header", 62101, 0,
         [](MainFrame& frame) {
             auto* view = dynamic_cast<CSeriesView*>(frame.findChild<QWidget*>(QStringLiteral("SeriesView")));
             // The result cell of the header of the first series of group 1, as UTF-16 text.
             return QString::fromStdU16String(
                 std::u16string(view->logic().group(1).series.front()->header.cells[ColumnResult].text));
         }},
        {"catalog dialog's Cancel button", strings::kCancelText, 0,
         [](MainFrame& frame) {
             // The Cancel text is taken as the last non-default push button of the catalog dialog;
             // the dialog is opened through the File Open command and closed again by whileModal.
             QString cancel = QStringLiteral("(no dialog)");
             whileModal([&] { frame.runCommand(cmd::FileOpen); },
                        [&](QWidget& dialog) {
                            for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
                                if (!button->isDefault()) {
                                    cancel = button->text();
                                }
                            }
                        });
             return cancel;
         }},
        {"distance chart's title", 61500, 0,
         [](MainFrame& frame) {
             auto* view = dynamic_cast<CDistanceView*>(frame.findChild<QWidget*>(QStringLiteral("DistanceView")));
             return QString::fromStdU16String(view->graph().distance().m_xTitle);
         }},
    };
    // The table numbers expected for the first ten non-separator File items, in order; the index i
    // is captured by value for fileMenuItem.
    const std::uint32_t fileItems[] = {35000, 35001, 35002, 35003, 35004, 35005, 35006, 35007, 35106, 35013};
    for (int i = 0; i < static_cast<int>(std::size(fileItems)); ++i) {
        shown.push_back({"File menu item " + std::to_string(i + 1), fileItems[i], 0,
                         [i](MainFrame& frame) { return fileMenuItem(frame, i); }});
    }
    return shown;
}

/// The program's own dialogs; the start-practice dialog is skipped, its device connected, while `connect` is set.
class RealDialogs final : public FrameDialogs {
public:
    // With connect set, it shows no dialog, connects the request's device itself and returns a
    // fixed choice built on the shipped "AR10" event; if the connection fails it returns no
    // choice.
    std::optional<StartPracticeChoice> startPractice(QWidget* owner, const StartPracticeRequest& request) override
    {
        if (!connect) {
            return FrameDialogs::startPractice(owner, request);
        }
        if (FAILED(request.device->put_Connected(VARIANT_TRUE))) {
            return std::nullopt;
        }
        return StartPracticeChoice{talvodata::testsupport::shippedEvent("AR10"), u"Ann", -1, u"FAKE-0001"};
    }

    // Set only around a single StartPractice run, so every other start opens the real dialog.
    bool connect = false;
};

class LanguageProgramTest : public platform::registry::testing::RegistryFixture {
protected:
    // Points the home, cache and runtime variables into the fixture's folder, so what the program
    // and the catalog server write stays with this test.
    LanguageProgramTest()
    {
        setEnvironment("HOME", folder().c_str());
        setEnvironment("XDG_DATA_HOME", nullptr);
        setEnvironment("XDG_CACHE_HOME", (folder() / "cache").c_str());
        setEnvironment("XDG_RUNTIME_DIR", (folder() / "run").c_str());
        fs::create_directories(folder() / "Talvo catalog");
        // Every message box is answered No, so prompts raised while commands run do not wait for a
        // user.
        SetMessageBoxAnswerer([](const MessageBoxRequest&) { return IDNO; });
        // The catalog dialog starts the installed watcher when none runs; one in this process is stopped with it.
        const auto location = catalogcache::defaultCatalogLocation();
        // EXPECT rather than ASSERT, because a constructor cannot return early the way ASSERT
        // needs.
        EXPECT_TRUE(location.hasValue());
        auto server = talvowatch::CatalogServer::start(location.value(), folder() / "Talvo catalog", tray, {});
        EXPECT_TRUE(server.hasValue());
        // The fixture owns the server, so the catalog dialog and tray find it running for the
        // whole test.
        watcher = std::move(server).value();
    }
    ~LanguageProgramTest() override
    {
        // The server is stopped first, before the message-box answerer is restored to its default.
        watcher.reset();
        SetMessageBoxAnswerer({});
    }

    // Writes a fresh practice file into the watched catalog folder on each call and returns its
    // path; a failed write is only reported.
    fs::path practice()
    {
        const fs::path path = folder() / "Talvo catalog" / "practice.talvo";
        EXPECT_TRUE(talvowatch::testsupport::writePractice(path, {}));
        return path;
    }

    RealDialogs dialogs;
    talvowatch::TrayModel tray;
    std::unique_ptr<talvowatch::CatalogServer> watcher;
};

TEST_F(LanguageProgramTest, GermanFromTheLanguageMenuReadsFromTheGermanTableAndEnglishComesBack)
{
    const std::optional<StringTable> german = shippedTable(kGerman);
    ASSERT_TRUE(german) << "the German table ships";
    const std::vector<Shown> shown = shownTexts();
    std::vector<QString> inGerman;
    // The practice file is opened at start, so the series, info and distance views have something
    // to show.
    const int code = testsupport::RunProgramWith({practice().string()}, dialogs, [&](MainFrame& frame) {
        frame.runCommand(languageCommand(kGerman));
        for (const Shown& text : shown) {
            SCOPED_TRACE("German " + text.what);
            const QString expected = tableText(*german, text.number, text.line);
            // Guards against a missing entry, whose empty text could match an empty widget.
            EXPECT_FALSE(expected.isEmpty());
            inGerman.push_back(text.read(frame));
            EXPECT_EQ(inGerman.back().toStdString(), expected.toStdString());
        }
        // The same readers are run again after switching back to English.
        frame.runCommand(languageCommand(kEnglish));
        for (std::size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE("English " + shown[i].what);
            const QString english = shown[i].read(frame);
            EXPECT_EQ(english.toStdString(),
                      tableText(StringTable::english(), shown[i].number, shown[i].line).toStdString());
            // Each English text must differ from its German reading, which shows that the switch
            // really changed every widget.
            EXPECT_NE(english, inGerman[i]);
        }
    });
    EXPECT_EQ(code, 0);
}

TEST_F(LanguageProgramTest, TheLanguageItemsKeepTheirOwnNamesInEveryLanguage)
{
    // A user lost in a script they cannot read still finds the way back.
    const QStringList fixed = {QStringLiteral("English"),
                               QStringLiteral("Arabic"),
                               QStringLiteral("Chinese (Simplified)"),
                               QStringLiteral("Chinese (Traditional)"),
                               QStringLiteral("Deutsch"),
                               QStringLiteral("French"),
                               QStringLiteral("Hungarian"),
                               QStringLiteral("Italian"),
                               QStringLiteral("Japanese"),
                               QStringLiteral("Korean"),
                               QStringLiteral("Norwegian (Bokmal)"),
                               QStringLiteral("Polish"),
                               QStringLiteral("Portuguese (Brazil)"),
                               QStringLiteral("Russian"),
                               QStringLiteral("Spanish"),
                               QStringLiteral("Thai"),
                               QStringLiteral("Turkish"),
                               QStringLiteral("Vietnamese")};
    // The Tools menu is taken as menu-bar index 4, and the language submenu as its last action.
    const auto languageItems = [](MainFrame& frame) {
        QStringList items;
        const QMenu* tools = frame.menuBar()->actions().at(4)->menu();
        for (const QAction* item : tools->actions().back()->menu()->actions()) {
            if (!item->isSeparator()) {
                items.append(item->text());
            }
        }
        return items;
    };
    const int code = testsupport::RunProgramWith({}, dialogs, [&](MainFrame& frame) {
        // Three switches in turn, including one to Arabic and the last back to English; after
        // each, the language items must equal the fixed names in their fixed order.
        for (const LCID locale : {LCID{1054}, kArabic, kEnglish}) {
            SCOPED_TRACE(locale);
            frame.runCommand(languageCommand(locale));
            EXPECT_EQ(languageItems(frame).join(QStringLiteral(", ")).toStdString(),
                      fixed.join(QStringLiteral(", ")).toStdString());
        }
    });
    EXPECT_EQ(code, 0);
}

TEST_F(LanguageProgramTest, QtsOwnButtonsSpeakTheLanguageWhereQtShipsIt)
{
    // The last two cases expect Qt's English "&Yes".
    const struct {
        LCID locale;
        const char* yes;
    } cases[] = {{1034, "&S\u00ed"}, {kGerman, "&Ja"}, {1049, "&\u0414\u0430"}, {1054, "&Yes"}, {kEnglish, "&Yes"}};
    const int code = testsupport::RunProgramWith({}, dialogs, [&](MainFrame& frame) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.locale);
            frame.runCommand(languageCommand(c.locale));
            // A new box is built after each switch, so its button text comes from whatever
            // translation is installed at that point.
            QMessageBox question; // As the catalog asks before it deletes.
            question.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(question.button(QMessageBox::Yes)->text().toStdString(), c.yes);
        }
    });
    EXPECT_EQ(code, 0);
}

TEST_F(LanguageProgramTest, ArabicMirrorsTheProgramAndItsLaterDialogsAndEnglishRestoresThem)
{
    const std::optional<StringTable> arabic = shippedTable(kArabic);
    if (!arabic) {
        GTEST_SKIP() << "no Arabic table ships";
    }
    // The dialog is created after the switch, so its direction shows what newly opened windows
    // take on, next to the frame and its menu bar.
    const auto directions = [](MainFrame& frame) {
        const QDialog later(&frame);
        return std::vector{frame.layoutDirection(), frame.menuBar()->layoutDirection(), later.layoutDirection()};
    };
    const int code = testsupport::RunProgramWith({}, dialogs, [&](MainFrame& frame) {
        frame.runCommand(languageCommand(kArabic));
        EXPECT_EQ(frame.menuBar()->actions().front()->text(), tableText(*arabic, 35100, 0));
        EXPECT_EQ(directions(frame), std::vector(3, Qt::RightToLeft));
        frame.runCommand(languageCommand(kEnglish));
        EXPECT_EQ(directions(frame), std::vector(3, Qt::LeftToRight));
    });
    EXPECT_EQ(code, 0);
}

TEST_F(LanguageProgramTest, ToolButtonsShowTheirCommandsWithoutTheMenusMnemonic)
{
    // Each expected text is the command's name as the tool button shows it, with no mnemonic
    // marker.
    const struct {
        LCID locale;
        cmd::Id command;
        const char16_t* shown;
    } buttons[] = {
        {1041, cmd::StartPractice, u"練習を開始"},
        {1041, cmd::FileOpen, u"開く"},
        {1041, cmd::FileSave, u"保存"},
        {2052, cmd::FileOpen, u"打开"},
        {kArabic, cmd::FileOpen, u"فتح"},
        {kGerman, cmd::FileOpen, u"Öffnen"},
    };
    const int code = testsupport::RunProgramWith({}, dialogs, [&](MainFrame& frame) {
        for (const auto& button : buttons) {
            SCOPED_TRACE(button.locale);
            frame.runCommand(languageCommand(button.locale));
            EXPECT_EQ(buttonTextOf(frame, button.command).toStdString(),
                      QString::fromStdU16String(button.shown).toStdString());
        }
    });
    EXPECT_EQ(code, 0);
}

TEST_F(LanguageProgramTest, ThePracticeMenuNamesItsKeysInTheUsersLanguage)
{
    const int code = testsupport::RunProgramWith({}, dialogs, [&](MainFrame& frame) {
        frame.runCommand(languageCommand(1049));
        // The Practice menu is taken as menu-bar index 2.
        QMenu* practice = frame.menuBar()->actions().at(2)->menu();
        // The menu is never shown, so it is sized to its items before being rendered into
        // DrawnText.
        practice->adjustSize();
        DrawnText drawn;
        practice->render(&drawn);
        std::vector<std::string> texts;
        for (const QString& run : drawn.runs) {
            texts.push_back(run.toStdString());
        }
        // The shortcut key names must be drawn in Russian, and the English key names must not be
        // drawn at all.
        EXPECT_THAT(texts, ::testing::IsSupersetOf({"Пробел", "Ввод"}));
        EXPECT_THAT(texts, ::testing::Not(::testing::Contains(::testing::AnyOf("Space", "Return"))));
    });
    EXPECT_EQ(code, 0);
}

TEST_F(LanguageProgramTest, AnEventNameKeepsItsOwnDirectionInARightToLeftList)
{
    // The start-practice dialog lists the device's serial ports, so that it stays open.
    COptions options;
    // Saved before the program starts, so the start-practice dialog lists the device's serial
    // ports and stays open.
    options.enableRS232 = 1;
    ASSERT_TRUE(options.Save(*OpenSettingsRoot()).hasValue());
    QString shown;
    QFont font;
    const int code = testsupport::RunProgramWith({}, dialogs, [&](MainFrame& frame) {
        registerFakeDevice();
        frame.runCommand(languageCommand(kArabic));
        EXPECT_TRUE(whileModal([&] { frame.runCommand(cmd::StartPractice); },
                               [&](QWidget& dialog) {
                                   // The events list is found by the object name "1004".
                                   auto* events = dialog.findChild<QListWidget*>(QStringLiteral("1004"));
                                   ASSERT_NE(events, nullptr);
                                   font = events->font();
                                   // MatchContains, because the item text may carry extra
                                   // characters around the event name, such as the isolate marks
                                   // the next test expects.
                                   const auto found = events->findItems(QStringLiteral("Rapid Fire Pistol 10 s, .22"),
                                                                        Qt::MatchContains);
                                   ASSERT_FALSE(found.isEmpty());
                                   shown = found.front()->text();
                               }));
        frame.runCommand(languageCommand(kEnglish));
    });
    EXPECT_EQ(code, 0);
    // Drawn in the list's right-to-left paragraph: ".22" reads ".22", and the calibre follows the name.
    const QList<qreal> x = drawnRightToLeft(shown, font);
    const qsizetype point = shown.indexOf(QStringLiteral(".22"));
    EXPECT_LT(x[point], x[point + 1]) << "the point stands after 22";
    EXPECT_LT(x[shown.indexOf(QStringLiteral("Rapid"))], x[shown.indexOf(QLatin1Char('('))]) << "the calibre leads";
}

TEST_F(LanguageProgramTest, UnderArabicTheStartDialogTakesTheEventTheCommandLineNamesByItsDisplayName)
{
    if (!shippedTable(kArabic)) {
        GTEST_SKIP() << "no Arabic table ships";
    }
    const auto root = OpenSettingsRoot();
    // The Arabic locale is written to settings before the program starts, so it starts in Arabic.
    ASSERT_TRUE(root->setDword(u"Locale", kArabic).hasValue());
    // The name as the user reads it in the list, and types it.
    const std::u16string name = u"Air Rifle 10 Meters (4.5 مم)";
    // A sensor keeps the dialog open; without a shooter it waits for the user.
    auto simulator = sensorsim::SensorSimulator::create(300);
    ASSERT_TRUE(simulator);
    // Maps the COM7 port to the simulator's program, so the program finds a sensor there.
    setEnvironment("TALVO_SERIAL_PORTS", ("COM7=" + (*simulator)->programPath()).c_str());
    COptions options;
    options.enableRS232 = 1;
    ASSERT_TRUE(options.Save(*root).hasValue());
    QString chosen;
    QFont font;
    const std::string given = platform::com::utf16ToUtf8(name);
    const std::vector<std::string_view> arguments{"-n", given};
    int code = -1;
    // whileModal wraps the whole program run: the start dialog that "-n" opens at startup is the
    // modal that gets caught and rejected, after which the program ends.
    EXPECT_TRUE(whileModal([&] { code = RunProgram(arguments, dialogs); },
                           [&](QWidget& dialog) {
                               const auto* events = dialog.findChild<QListWidget*>(QStringLiteral("1004"));
                               ASSERT_NE(events, nullptr);
                               ASSERT_NE(events->currentItem(), nullptr) << "no event preselected";
                               EXPECT_TRUE(events->currentItem()->isSelected());
                               chosen = events->currentItem()->text();
                               font = events->font();
                           }));
    EXPECT_EQ(code, 0); // Cancelled: the program ends.
    // The item is the name in an isolate of its own, drawn in the list's right-to-left paragraph.
    EXPECT_EQ(chosen.toStdU16String(), u"\u2068" + name + u"\u2069");
    const QList<qreal> x = drawnRightToLeft(chosen, font);
    const qsizetype point = chosen.indexOf(QStringLiteral("4.5"));
    // ASSERT, because a missing "4.5" would make the indexes below invalid.
    ASSERT_GT(point, 0);
    EXPECT_LT(x[point], x[point + 1]) << "the point stands after 4";
    EXPECT_LT(x[chosen.indexOf(QStringLiteral("Air"))], x[chosen.indexOf(QLatin1Char('('))]) << "the calibre leads";
}

/// The margin Page Setup shows first (the left one, 20 mm), without its unit.
QString pageSetupMargin(MainFrame& frame)
{
    // Opens Page Setup through its command and reads the "left" spin box's cleanText, which leaves
    // out any prefix and suffix; if the box is not found, the marker is kept.
    QString shown = QStringLiteral("(no Page Setup)");
    whileModal([&] { frame.runCommand(cmd::PrintSetup); },
               [&](QWidget& dialog) {
                   if (const auto* left = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("left"))) {
                       shown = left->cleanText();
                   }
               });
    return shown;
}

TEST_F(LanguageProgramTest, QtsWidgetsWriteNumbersAsTheLanguageSwitchedToWritesThem)
{
    if (!shippedTable(kArabic) || !shippedTable(1041)) {
        GTEST_SKIP() << "no Arabic or Japanese table ships";
    }
    // Written before start, so the first step (switchedTo 0) sees the number format the program
    // picks at startup.
    ASSERT_TRUE(OpenSettingsRoot()->setDword(u"Locale", 0x0C01).hasValue()); // A user in Egypt.
    const struct {
        LCID switchedTo; // 0: as the program started.
        const char16_t* margin;
    } steps[] = {{0, u"٢٠٫٠"}, {1041, u"20.0"}, {kArabic, u"٢٠٫٠"}, {1049, u"20,0"}, {kEnglish, u"20.0"}};
    const int code = testsupport::RunProgramWith({}, dialogs, [&](MainFrame& frame) {
        for (const auto& step : steps) {
            SCOPED_TRACE(step.switchedTo);
            if (step.switchedTo != 0) {
                frame.runCommand(languageCommand(step.switchedTo));
            }
            EXPECT_EQ(pageSetupMargin(frame).toStdU16String(), step.margin);
            // The window open since the start writes them so too.
            EXPECT_EQ(frame.locale().toString(20.0, 'f', 1).toStdU16String(), step.margin);
        }
    });
    EXPECT_EQ(code, 0);
}

TEST_F(LanguageProgramTest, TheWatchersTrayAndTheCatalogBrowserFollowTheProgramsLanguageSwitch)
{
    const int code = testsupport::RunProgramWith({}, dialogs, [&](MainFrame& frame) {
        // As talvowatch shows its tray and talvo-catalog its window, beside the program.
        const talvowatch::SystemTray shownTray(tray);
        const talvoshell::CatalogBrowser browser({});
        const auto* icon = shownTray.findChild<QSystemTrayIcon*>();
        ASSERT_NE(icon, nullptr);
        const auto readTexts = [&] {
            return std::vector<QString>{icon->toolTip(), shownTray.menu()->actions().front()->text(),
                                        browser.window().windowTitle()};
        };
        for (const LCID locale : {LCID{1041}, LCID{1049}, kEnglish}) {
            SCOPED_TRACE(locale);
            const std::optional<StringTable> table = shippedTable(locale);
            // Languages without a shipped table are skipped and never switched to.
            if (!table) {
                continue;
            }
            frame.runCommand(languageCommand(locale));
            // The catalog folder holds no practice.
            const std::vector<QString> expected{
                tableText(*table, catalogcache::kTrayTipText).replace(QStringLiteral("%i"), QStringLiteral("0")),
                tableText(*table, catalogcache::kOpenCatalogText),
                tableText(*table, catalogcache::kCatalogCaptionText)};
            // Polls for up to 5000 ms, because the tray and browser may update after the switch
            // command returns; on failure it prints the first and last texts read.
            EXPECT_TRUE(QTest::qWaitFor([&] { return readTexts() == expected; }, 5000))
                << readTexts().front().toStdString() << " | " << readTexts().back().toStdString();
        }
    });
    EXPECT_EQ(code, 0);
}

TEST(ArabicMenusTest, EveryMnemonicOfTheArabicTableIsDrawnWithItsWordsWhole)
{
    // The Arabic table is loaded straight from its file in the data folder, without running the
    // program.
    const auto arabic = StringTable::load(platform::fs::dataFolder("lang") / "talvoara.lang");
    ASSERT_TRUE(arabic) << arabic.error().detail;
    int marked = 0;
    for (const auto& [number, text] : arabic->texts()) {
        const QString item = QString::fromStdU16String(text);
        // Only texts that carry a mnemonic are drawn; the rest are not counted.
        if (QKeySequence::mnemonic(item).isEmpty()) {
            continue;
        }
        ++marked;
        SCOPED_TRACE(number);
        // Drawn as a menu item draws it: the marked letter underlined.
        QMenu menu;
        // Rendered as in a mirrored menu, where underlining the marked letter can split the text
        // into separate runs.
        menu.setLayoutDirection(Qt::RightToLeft);
        menu.addAction(item);
        DrawnText drawn;
        menu.render(&drawn);
        QString shown = item;
        // The first "&" is removed, so runs are matched against the text as it is drawn.
        shown.remove(shown.indexOf(QLatin1Char('&')), 1);
        // No run may begin or end inside a word, since Arabic letters on either side of such an
        // edge lose the forms that join them.
        EXPECT_THAT(wordsCut(shown, drawn.runs), ::testing::IsEmpty());
    }
    EXPECT_GT(marked, 0);
}

TEST(MenuMnemonicsTest, NoTableGivesTwoItemsOfAMenuOneMnemonicUnlessEnglishDoes)
{
    const StringTable& english = StringTable::english();
    const std::vector<std::vector<std::uint32_t>> menus = menuTexts();
    int tables = 0;
    for (const auto& entry : fs::directory_iterator(platform::fs::dataFolder("lang"))) {
        // Files whose stem ends in ".en" are skipped, and so is anything that is not a ".lang"
        // file.
        if (entry.path().extension() != ".lang" || entry.path().stem().extension() == ".en") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        ++tables;
        const auto table = StringTable::load(entry.path());
        ASSERT_TRUE(table) << table.error().detail;
        for (const std::vector<std::uint32_t>& menu : menus) {
            // A pair that already shares a key in the English table is allowed, so a table is only
            // blamed for collisions that English does not have.
            const auto allowed = sharedMnemonics(english, menu);
            for (const auto& [first, second] : sharedMnemonics(*table, menu)) {
                if (!allowed.contains({first, second})) {
                    ADD_FAILURE() << tableText(*table, first, 0).toStdString() << " and "
                                  << tableText(*table, second, 0).toStdString();
                }
            }
        }
    }
    // Guards against a data folder with no tables, which would otherwise pass with nothing
    // checked.
    EXPECT_GT(tables, 0);
}

TEST(ScriptFontsTest, EveryScriptOfTheShippedLanguagesIsDrawnWithGlyphsOfAnInstalledFont)
{
    const struct {
        const char* script;
        const char16_t* sample;
    } samples[] = {
        {"Arabic", u"بدء التدريب"},
        {"Chinese (simplified)", u"开始练习"},
        {"Chinese (traditional)", u"開始練習"},
        {"Japanese", u"練習を開始します"},
        {"Korean", u"연습 시작"},
        {"Thai", u"เริ่มการฝึกซ้อม"},
        {"Cyrillic", u"Начать тренировку"},
        {"Vietnamese", u"Bắt đầu luyện tập"},
    };
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.script);
        // Laid out with the application font, so Qt's font fallback picks whatever font covers
        // each script.
        QTextLayout layout(QString::fromStdU16String(sample.sample), QApplication::font());
        layout.beginLayout();
        (void)layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_FALSE(runs.isEmpty());
        for (const QGlyphRun& run : runs) {
            // Glyph 0 is a font's box for a character it lacks.
            EXPECT_FALSE(run.glyphIndexes().contains(0U)) << run.rawFont().familyName().toStdString();
        }
    }
}

/// "QLabel "text": needs 120 x 16, has 100 x 16" when the text does not fit its room.
void noteClipped(std::vector<std::string>& clipped, const QWidget& widget, const QString& text, QSize needed,
                 QSize room)
{
    // A needed size of 0 in one dimension never exceeds the room, so callers check only width or
    // only height.
    if (needed.width() > room.width() || needed.height() > room.height()) {
        clipped.push_back(QStringLiteral("%1 \"%2\": needs %3 x %4, has %5 x %6")
                              .arg(QString::fromLatin1(widget.metaObject()->className()), text)
                              .arg(needed.width())
                              .arg(needed.height())
                              .arg(room.width())
                              .arg(room.height())
                              .toStdString());
    }
}

/// A single-line label by its width, a word-wrapped one by its height at its width.
void checkLabel(std::vector<std::string>& clipped, const QLabel& label)
{
    const int margin = label.margin();
    // The room is the contents rect shrunk by the label's margin on every side.
    const QRect room = label.contentsRect().adjusted(margin, margin, -margin, -margin);
    // Follows how QLabel decides on rich text for AutoText, so HTML labels are measured by their
    // plain text.
    const bool rich =
        label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    const QString text = rich ? QTextDocumentFragment::fromHtml(label.text()).toPlainText() : label.text();
    // A label shows its mnemonic only for a buddy; else the "&" is drawn.
    const int mnemonic = label.buddy() != nullptr ? Qt::TextShowMnemonic : 0;
    if (label.wordWrap()) {
        // A very tall rect at the room's width gives the wrapped height; width 0 is passed, so
        // only the height is compared.
        const QRect needed =
            label.fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap | mnemonic, text);
        noteClipped(clipped, label, text, {0, needed.height()}, room.size());
    } else {
        // On an unbounded rect only the single-line width is compared.
        const QRect needed = label.fontMetrics().boundingRect(QRect(0, 0, 1 << 20, 1 << 20), mnemonic, text);
        noteClipped(clipped, label, text, {needed.width(), 0}, room.size());
    }
}

/// A push button, check box or radio button by the width of the part its style draws the text in.
void checkButton(std::vector<std::string>& clipped, const QAbstractButton& button)
{
    // Push buttons use the push-button contents area, while check boxes and radio buttons use
    // their own contents elements.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(&button) != nullptr) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton*>(&button) != nullptr) {
        contents = QStyle::SE_RadioButtonContents;
    } else if (qobject_cast<const QPushButton*>(&button) == nullptr) {
        return; // Tool buttons show icons and tips.
    }
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    // The style's rect for the chosen element is the room the text and icon are drawn in.
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    int needed =
        button.fontMetrics().boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::TextShowMnemonic, button.text()).width();
    if (!button.icon().isNull()) {
        // An icon takes its width plus 4 pixels from the same room.
        needed += button.iconSize().width() + 4;
    }
    noteClipped(clipped, button, button.text(), {needed, 0}, room.size());
}

/// The texts of the window's labels, buttons and check boxes in view that do not fit where they are drawn.
std::vector<std::string> clippedTexts(const QWidget& window)
{
    std::vector<std::string> clipped;
    // isVisibleTo skips widgets hidden inside the window, such as those on other pages, and empty
    // texts are not checked.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&window) && !label->text().isEmpty()) {
            checkLabel(clipped, *label);
        }
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&window) && !button->text().isEmpty()) {
            checkButton(clipped, *button);
        }
    }
    return clipped;
}

/// Checks that every text of the window fits, and keeps its picture as `<language>/<name>.png`.
void lookAt(QWidget& window, const std::string& language, const std::string& name)
{
    SCOPED_TRACE(language + " " + name);
    // Each text that does not fit is its own non-fatal failure; the picture is saved either way.
    for (const std::string& clipped : clippedTexts(window)) {
        ADD_FAILURE() << clipped;
    }
    // Screenshots are grouped in one folder per language under screenshotFolder.
    const fs::path folder = screenshotFolder() / language;
    fs::create_directories(folder);
    EXPECT_TRUE(window.grab().save(QString::fromStdString((folder / (name + ".png")).string())));
}

struct Language {
    const char* name;
    LCID locale;
};

TEST_F(LanguageProgramTest, EveryDialogsTextsFitInEveryShippedLanguageOfTheLongestScripts)
{
    // The practice file is opened at start and opened again at the end of each language, so every
    // language begins in the same state.
    const fs::path file = practice();
    // The start-practice dialog lists the device's serial ports, so that it stays open.
    COptions options;
    options.enableRS232 = 1;
    ASSERT_TRUE(options.Save(*OpenSettingsRoot()).hasValue());
    struct Dialog {
        const char* name;
        cmd::Id command;
    };
    const Dialog modal[] = {
        {"about", cmd::About},
        {"options", cmd::Options},
        {"shots-parameters", cmd::ShotsParameters},
        {"catalog-open", cmd::FileOpen},
        {"page-setup", cmd::PrintSetup},
        {"print-target", cmd::PrintTarget},
        {"start-practice", cmd::StartPractice},
    };
    const Language languages[] = {{"English", kEnglish}, {"German", kGerman}, {"Russian", 1049},
                                  {"Arabic", kArabic},   {"Japanese", 1041},  {"Thai", 1054}};
    std::cout << "screenshots: " << screenshotFolder().string() << '\n';
    const int code = testsupport::RunProgramWith({file.string()}, dialogs, [&](MainFrame& frame) {
        registerFakeDevice();
        for (const Language& language : languages) {
            // A language without a shipped table is reported on stdout and skipped, not failed.
            if (!shippedTable(language.locale)) {
                std::cout << "no " << language.name << " table ships: its dialogs are not looked at\n";
                continue;
            }
            frame.runCommand(languageCommand(language.locale));
            // The language item must be checked, which shows that the switch took effect.
            ASSERT_TRUE(frame.action(languageCommand(language.locale))->isChecked()) << language.name;
            // Builds a look callback per dialog name; it holds the loop's language by reference,
            // which stays alive while whileModal runs.
            const auto look = [&](const char* name) {
                return [&language, name](QWidget& window) { lookAt(window, language.name, name); };
            };
            for (const Dialog& dialog : modal) {
                EXPECT_TRUE(whileModal([&] { frame.runCommand(dialog.command); }, look(dialog.name)))
                    << language.name << " " << dialog.name << " did not open";
            }
            // Print preview is not modal, so the frame itself is looked at after a short wait and
            // the preview is closed by command.
            frame.runCommand(cmd::PrintPreview);
            QTest::qWait(100); // The pane is laid out and its first page drawn.
            lookAt(frame, language.name, "print-preview");
            frame.runCommand(cmd::PreviewClose);

            // Cleared so DeleteAllShots shows a real box to look at; whileModal closes it, and the
            // No answerer is set again afterwards.
            SetMessageBoxAnswerer({}); // The box itself, not its answer.
            EXPECT_TRUE(whileModal([&] { frame.runCommand(cmd::DeleteAllShots); }, look("message-box")));
            SetMessageBoxAnswerer([](const MessageBoxRequest&) { return IDNO; });

            // connect is set only for this start, so the practice begins with the fake device
            // connected and no dialog; it is reset at once, so the next language's start-practice
            // dialog is the real one.
            dialogs.connect = true;
            frame.runCommand(cmd::StartPractice);
            dialogs.connect = false;
            EXPECT_TRUE(frame.devicePresent());
            // Sensor calibration is looked at while a device is connected.
            EXPECT_TRUE(whileModal([&] { frame.runCommand(cmd::AdjustSensor); }, look("calibration")));
            // The practice is stopped and the file opened again, ready for the next language.
            frame.runCommand(cmd::StopPractice);
            EXPECT_TRUE(frame.openFile(file));
        }
        // The last switch returns the program to English before it ends.
        frame.runCommand(languageCommand(kEnglish));
    });
    EXPECT_EQ(code, 0);
}

} // namespace
