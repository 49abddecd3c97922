/*
 * Drives SeriesViewLogic through a real CTalvoData document: each test starts a practice of a
 * shipped event, registers the view with AddView and adds shots built by test support, so the view
 * learns of them through document updates. FakeHost stands in for the window, reporting client
 * size, visibility, device and match mode and counting scroll-bar settings, serie windows made,
 * menus and repaints; FakeSerieWindow records the geometry and visibility given to each block
 * around a real target. Helpers flatten a view into strings of cell texts, target properties and
 * placements, so views built by different paths, appended or rebuilt, resized or laid out
 * directly, can be compared whole. A ManualClock makes the keyboard selection delay testable.
 */
#include "talvodesk/core/analysis/SeriesViewLogic.h"
#include "talvodesk/core/analysis/SeriesStatistics.h"
#include "talvodesk/core/document/TalvoData.h"
#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/core/options/StringTable.h"
#include "talvodesk/core/report/ReportPrintout.h"
#include "talvodesk/core/testing/RecordingTraceHost.h"
#include "talvodesk/core/testing/RecordingView.h"
#include "talvodesk/core/testing/ReportBuilderFixture.h"
#include "talvodesk/core/testing/SeriesPractice.h"

#include "talvoboard/tests/support/Targets.h"
#include "talvodata/ShotCollection.h"
#include "talvodata/tests/support/Events.h"
#include "talvodata/tests/support/ShotBuilder.h"

#include "interfaces/talvodata/IEventParams.h"
#include "platform/com/Bstr.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/DrawContextQt.h"
#include "platform/gfx/PictureObject.h"
#include "platform/time/ManualClock.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace talvodesk {
namespace {

using platform::com::Bstr;
using platform::com::ComPtr;
using testsupport::SeriesShot;
using namespace std::chrono_literals;

// Holds a real target so tests can read what the view set on it, and records the rect and
// visibility the view gives the block.
class FakeSerieWindow final : public SerieWindow {
public:
    FakeSerieWindow() : m_target(talvoboard::testsupport::makeTarget()) {}
    ITarget* target() const override { return m_target.get(); }
    void setGeometry(const platform::gfx::Rect& rect) override { geometry = rect; }
    void setVisible(bool show) override { visible = show; }

    platform::gfx::Rect geometry;
    bool visible = false;

private:
    ComPtr<ITarget> m_target;
};

class FakeHost final : public SeriesViewHost {
public:
    // Counts windows so tests can tell how many blocks got one; each is a FakeSerieWindow, which
    // tests downcast to read its geometry.
    std::unique_ptr<SerieWindow> createSerieWindow() override
    {
        ++windows;
        return std::make_unique<FakeSerieWindow>();
    }
    platform::gfx::Size clientSize() override { return size; }
    bool shown() override { return onScreen; }
    platform::gfx::DrawContext& measureContext() override { return context; }
    void setScrollBars(const SeriesScrollBars& set) override
    {
        bars = set;
        ++barSettings;
    }
    void repaint(const platform::gfx::Rect* /*client*/) override { ++repaints; }
    bool devicePresent() override { return device; }
    bool matchMode() override { return match; }
    // Stores the next timer interval the view asks for; the keyboard test expects nullopt once the
    // selection has been sent.
    void timersChanged(std::optional<std::chrono::milliseconds> next) override { deadline = next; }
    void showShotMenu() override { ++menus; }
    void setRowCursor(bool onRow) override { rowCursor = onRow; }

    // A 1 x 1 canvas backs the measuring context; the tests never read its pixels.
    QImage image{1, 1, QImage::Format_RGB32};
    platform::gfx::DrawContextQt context{image};
    platform::gfx::Size size{300, 700};
    SeriesScrollBars bars;
    int windows = 0;
    int barSettings = 0;
    int repaints = 0;
    int menus = 0;
    bool device = false;
    bool match = false;
    bool rowCursor = false;
    // Visible with a 300 x 700 client by default; the layout tests change these to check when
    // layout happens.
    bool onScreen = true;
    std::optional<std::chrono::milliseconds> deadline;
};

// Keeps only the low byte of each UTF-16 unit, so the result is only meaningful for ASCII text, as
// all texts compared here are.
std::string narrow(std::u16string_view text)
{
    return {text.begin(), text.end()};
}

/// What a serie block's target shows, a line: its aimings, caption, marks, zoom, colours and selection.
std::string shownBy(const CSerie& serie)
{
    // A block whose window was never made reads as "no window", which the deferred-window test
    // relies on.
    if (!serie.window || !serie.window->target()) {
        return "no window";
    }
    ITarget& target = *serie.window->target();
    LONG aimings = 0;
    LONG elements = 0;
    Bstr label;
    float zoom = 0;
    std::array<float, 4> visible{};
    VARIANT_BOOL traces = VARIANT_FALSE;
    VARIANT_BOOL match = VARIANT_FALSE;
    OLE_COLOR breach = 0;
    ComPtr<IShot> selected;
    // The && chain stops at the first failing getter; values not read keep their zero starts and
    // the line is prefixed "unreadable", so a failure still shows in a comparison.
    const bool read = SUCCEEDED(target.get_Count(&aimings)) && SUCCEEDED(target.get_ElementCount(&elements)) &&
                      SUCCEEDED(target.get_Label(1, label.put())) && SUCCEEDED(target.get_Zoom(&zoom)) &&
                      SUCCEEDED(target.get_VisibleLeft(&visible[0])) && SUCCEEDED(target.get_VisibleTop(&visible[1])) &&
                      SUCCEEDED(target.get_VisibleWidth(&visible[2])) &&
                      SUCCEEDED(target.get_VisibleHeight(&visible[3])) && SUCCEEDED(target.get_DisplayTrace(&traces)) &&
                      SUCCEEDED(target.get_Match(&match)) && SUCCEEDED(target.get_BreachColor(&breach)) &&
                      SUCCEEDED(target.get_SelectedShot(selected.put()));
    std::string line = read ? "" : "unreadable ";
    line += std::to_string(aimings) + " aimings, " + std::to_string(elements) + " marks, " +
            narrow(std::u16string(label.view())) + ", zoom " + std::to_string(zoom);
    for (const float side : visible) {
        line += " " + std::to_string(side);
    }
    return line + (traces == VARIANT_TRUE ? ", traces" : "") + (match == VARIANT_TRUE ? ", match" : "") + ", breach " +
           std::to_string(breach) + (selected ? ", selected" : "");
}

/// The texts of a row's cells, "|"-joined.
std::string texts(const CStatisticsRow& row)
{
    std::string joined;
    for (const CTextCell& cell : row.cells) {
        joined += (joined.empty() ? "" : "|") + narrow(cell.text);
    }
    return joined;
}

/// Every number, total and title of both groups, a line each.
std::vector<std::string> everything(const SeriesViewLogic& logic)
{
    std::vector<std::string> lines;
    for (int g = 0; g < 2; ++g) {
        const CGroup& group = logic.group(g);
        lines.push_back(narrow(group.title.text));
        for (const auto& serie : group.series) {
            for (const CStatisticsRow& row : serie->rows) {
                lines.push_back(row.shot ? texts(row) : "-");
            }
            lines.push_back(texts(serie->total));
        }
        lines.push_back(texts(group.total));
    }
    return lines;
}

class SeriesViewLogicTest : public testing::Test {
protected:
    // logic is declared after host, options, clock and data, so they exist when it is built from
    // them; the option changes below take effect only through UpdateColumnVisibility.
    SeriesViewLogicTest() : clock(46000.5), logic({host, options, clock, english, 1})
    {
        options.advancedMode = 1;
        // Every column shown.
        options.shotListSteadiness6 = options.shotListSteadiness9 = options.shotListSteadiness10p5center = 1;
        options.shotListSteadiness10p5 = 1;
        logic.UpdateColumnVisibility();
    }

    void start(const char* event)
    {
        // A failing ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(data.NewPractice(talvodata::testsupport::shippedEvent(event).get(), Bstr(u"Ann").get(), -1,
                                     Bstr(u"").get(), 0));
        // The view is registered only once the practice exists, and the reset hint makes it build
        // from that practice.
        data.AddView(&logic);
        data.UpdateAllViews(nullptr, HintReset);
    }
    void add(const char* event, const SeriesShot& spec, int index)
    {
        // Each index gives an aiming time later than the one before.
        const ComPtr<IAiming> aiming = testsupport::seriesAiming(event, spec, 46000.25 + index / 1440.0);
        // Shots are numbered from 1; each is added with its aiming, so a spec of several shots
        // fills several rows.
        for (LONG i = 1; i <= spec.shots; ++i) {
            ComPtr<IShot> shot;
            ASSERT_EQ(S_OK, aiming->get_Shot(i, shot.put()));
            ASSERT_TRUE(data.AddShot(shot.get(), aiming.get()));
        }
    }

    /// An AR10 practice of `count` plain aimings of one shot each.
    void startWithShots(int count)
    {
        start("AR10");
        for (int i = 0; i < count; ++i) {
            add("AR10", SeriesShot{}, i);
        }
    }

    // The cells' direction is the process's.
    ~SeriesViewLogicTest() override { ShotListColumnTable().rightToLeft = false; }

    static std::u16string english(std::uint32_t id) { return std::u16string(StringTable::englishText(id)); }

    FakeHost host;
    COptions options;
    platform::time::ManualClock clock;
    CTalvoData data;
    SeriesViewLogic logic;
};

TEST_F(SeriesViewLogicTest, RowsAndTotalsOfSightingMatchMissedAndHiddenShots)
{
    start("AR10");
    SeriesShot shot;
    shot.match = false;
    add("AR10", shot, 0); // Sighting, still at the centre.
    shot.match = true;
    add("AR10", shot, 1); // Still at the centre.
    shot.x = 300;
    shot.seconds = 5;
    add("AR10", shot, 2); // Still 3 mm right: 0.5 mm outside the 10 ring's 2.5 mm.
    shot.x = 0;
    shot.stepX = 10;
    add("AR10", shot, 3); // 0.1 mm a sample to the right: off the face at 30 mm
    shot.stepX = 0;
    shot.missed = true;
    add("AR10", shot, 4);
    shot.missed = false;
    shot.x = -300;
    add("AR10", shot, 5);
    ComPtr<IShotCollection> match;
    ComPtr<IShot> last;
    // Match shots count from 1, so item 5 is the shot 3 mm left; hiding it leaves the row after
    // the miss empty.
    ASSERT_TRUE(data.GetMatchShots(match));
    ASSERT_EQ(S_OK, match->get_Item(5, last.put()));
    ASSERT_TRUE(data.SetShotHidden(last.get(), true));

    // The moving trace: 200 samples of 0.1 mm in the last second (20 mm/s, as in its last 250 ms), its average
    // point at 20 mm, 10 mm short of the breach; 9a0 holds 15..25 mm (50 %), 10a0 17.5..22.5 mm (25 %), 10a5
    // 18.75..21.25 mm (12.5 %). Totals: 10 + 9 + 0 = 19, 10.9 + 9.8 + 0.0 = 20.7, times (4 + 5 + 5) / 3.
    const std::vector<std::string> expected{
        "Sighting, 1 shot(s)",
        "1|10.9|4.0|100%|100%|100%|100%|100%|100%|0.0|0.0|0.0",
        "-",
        "-",
        "-",
        "-",
        "-",
        "-",
        "-",
        "-",
        "-",
        "10|10.9|4.0|100%|100%|100%|100%|100%|100%|0.0|0.0|0.0",
        "10|10.9|4.0|100%|100%|100%|100%|100%|100%|0.0|0.0|0.0",
        "Match, 3 shot(s)",
        "1|10.9|4.0|100%|100%|100%|100%|100%|100%|0.0|0.0|0.0",
        "2|9.8|5.0|100%|100%|0%|0%|100%|100%|0.0|0.0|0.0",
        "3|0.0|5.0|100%|50%|0%|0%|25%|12%|20.0|20.0|10.0",
        "4|Missed|-|-|-|-|-|-|-|-|-|-",
        "-",
        "-",
        "-",
        "-",
        "-",
        "-",
        "19|20.7|4.7|100%|83%|33%|33%|75%|70%|6.7|6.7|3.3",
        "19|20.7|4.7|100%|83%|33%|33%|75%|70%|6.7|6.7|3.3",
    };
    // Each serie has ten rows, filled or "-", then its own total, and each group ends with its
    // total. Percentages appear truncated: 12.5 % shows as 12 %, and (100 + 100 + 12.5) / 3 = 70.8
    // % as 70 %.
    EXPECT_EQ(expected, everything(logic));
    const CSerie& sighting = *logic.group(0).series.front();
    // Sighting results are greyed while match results are not, and the still sighting shot is
    // expected red in its 10-centre cell.
    EXPECT_TRUE(sighting.rows[0].cells[ColumnResult].grey);
    EXPECT_TRUE(sighting.rows[0].cells[ColumnSteadiness10Centre].red);
    const CSerie& serie = *logic.group(1).series.front();
    EXPECT_FALSE(serie.rows[1].cells[ColumnResult].grey);
    EXPECT_FALSE(serie.rows[1].cells[ColumnSteadiness10Centre].red);
    // The shot 3 mm right has 0 % in the 10 ring, and that cell is red.
    EXPECT_TRUE(serie.rows[1].cells[ColumnSteadiness10].red);
    Bstr label;
    ASSERT_EQ(S_OK, serie.window->target()->get_Label(1, label.put()));
    // The target's label: serie number, decimal total, integer total.
    EXPECT_EQ(u"#1 20.7 (19)", label.view());

    // The hidden shot counts again once hidden shots are shown.
    ASSERT_TRUE(data.SetIncludeHidden(true));
    // The hidden shot, mirrored 3 mm left, scores 9.8 like its twin and becomes row five; the
    // totals gain 9 and 9.8, and the time averages (4 + 5 + 5 + 5) / 4 = 4.75, shown as 4.8.
    EXPECT_EQ("5|9.8|5.0|100%|100%|0%|0%|100%|100%|0.0|0.0|0.0", texts(logic.group(1).series.front()->rows[4]));
    EXPECT_EQ("28|30.5|4.8|100%|87%|25%|25%|81%|78%|5.0|5.0|2.5", texts(logic.group(1).series.front()->total));
    EXPECT_EQ(u"Match, 4 shot(s)", logic.group(1).title.text);
}

TEST_F(SeriesViewLogicTest, ASerieGetsTheCrossOfItsHitsAndNoneWithoutOne)
{
    start("AR10");
    SeriesShot shot;
    shot.missed = true;
    for (int i = 0; i < 10; ++i) {
        add("AR10", shot, i); // A serie of missed shots.
    }
    shot.missed = false;
    add("AR10", shot, 10); // The next serie's one hit.
    // AR10 series hold ten rows, so the eleventh shot opens a second serie.
    ASSERT_EQ(2U, logic.group(1).series.size());
    for (const auto& [serie, lines] : {std::pair{0, 0}, std::pair{1, 2}}) {
        SCOPED_TRACE(serie);
        LONG elements = -1;
        ASSERT_EQ(S_OK, logic.group(1).series[serie]->window->target()->get_ElementCount(&elements));
        // A serie with no hit gets no elements; one hit gives the two lines of its cross.
        EXPECT_EQ(lines, elements);
    }
}

TEST_F(SeriesViewLogicTest, BiathlonSeriesAreAimingsTimedShotToShotAndTotalledWithoutAveragingTheTime)
{
    start("BTLN");
    SeriesShot prone;
    // Sub-target 2 of the biathlon event, three shots in one aiming, 2.5 seconds apart.
    prone.subTarget = 2;
    prone.shots = 3;
    prone.seconds = 2.5;
    add("BTLN", prone, 0);
    SeriesShot standing;
    standing.shots = 1;
    add("BTLN", standing, 1); // A new aiming starts a new block although the first has free rows.

    ASSERT_EQ(2U, logic.group(1).series.size());
    const CSerie& first = *logic.group(1).series.front();
    for (int i = 0; i < 3; ++i) {
        // Each shot is timed from the one before; the result is the plate picture.
        EXPECT_EQ(std::u16string(1, static_cast<char16_t>(u'1' + i)), first.rows[i].cells[ColumnIndex].text);
        EXPECT_EQ(u"2.5", first.rows[i].cells[ColumnTime].text);
        ASSERT_TRUE(first.rows[i].cells[ColumnResult].icon);
        EXPECT_FALSE(first.rows[i].cells[ColumnResult].icon->isEmpty());
    }
    EXPECT_FALSE(first.rows[3].shot);
    EXPECT_EQ(u"", first.total.cells[ColumnIndex].text);
    // Biathlon totals add the times, 3 x 2.5 = 7.5, instead of averaging them, and leave the index
    // empty.
    EXPECT_EQ(u"7.5", first.total.cells[ColumnTime].text);
    EXPECT_EQ(u"1", logic.group(1).series.back()->rows[0].cells[ColumnIndex].text);
    // The steadiness columns are hidden on the shared table for a biathlon practice.
    for (int column = ColumnSteadiness6; column <= ColumnSteadiness10p5; ++column) {
        EXPECT_FALSE(ShotListColumnTable().shown(column)) << column;
    }

    // The full rebuild forms the same blocks, and a biathlon practice always shows the shot list.
    logic.SetShotListMode(false);
    const std::vector<std::string> appended = everything(logic);
    data.UpdateAllViews(nullptr, HintReset);
    EXPECT_TRUE(logic.shotListMode());
    EXPECT_EQ(appended, everything(logic));
}

TEST_F(SeriesViewLogicTest, AppendingAndRebuildingGiveTheSameRowsAfterEveryShot)
{
    // Five shots a serie: appended and rebuilt blocks are both numbered 1-5, 6-10, ...
    start("SP1");
    CTalvoData& document = data;
    // A second view on the same host, rebuilt from scratch after every shot, must match the first
    // view, which only appends.
    SeriesViewLogic rebuilt({host, options, clock, english, 1});
    document.AddView(&rebuilt);
    const std::vector<SeriesShot> shots = testsupport::sixtyShots();
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(i);
        if (shots[i].missed) {
            ComPtr<IShot> missed;
            // Missed shots go through AddMissedShot rather than add, and still fill rows.
            ASSERT_TRUE(document.AddMissedShot(shots[i].match, missed));
        } else {
            SeriesShot shown = shots[i];
            // The hidden flags of the sixty-shot set are cleared so every added shot is counted.
            shown.hidden = false;
            add("SP1", shown, static_cast<int>(i));
        }
        rebuilt.Rebuild();
        ASSERT_EQ(everything(rebuilt), everything(logic));
    }
    // 53 match shots in series of five need 11 blocks; the second block starts at shot 6.
    ASSERT_EQ(11U, logic.group(1).series.size());
    EXPECT_EQ(u"6", logic.group(1).series[1]->rows[0].cells[ColumnIndex].text);
    EXPECT_EQ(u"Match, 53 shot(s)", logic.group(1).title.text);
    // The local view is unregistered before it goes out of scope.
    document.RemoveView(&rebuilt);
}

TEST_F(SeriesViewLogicTest, KeyboardSelectionReachesTheOtherViewsOnlyAfterTheKeysRest)
{
    startWithShots(12);
    testsupport::RecordingView other;
    data.AddView(&other);
    ComPtr<IShotCollection> shots;
    ASSERT_TRUE(data.GetShots(shots));
    const auto shotAt = [&](LONG position) {
        ComPtr<IShot> shot;
        EXPECT_EQ(S_OK, shots->get_Item(position, shot.put()));
        return shot;
    };
    // The document's current shot starts at the first; clearing what other received leaves only
    // what the keys cause.
    ASSERT_TRUE(data.SetCurrentShot(shotAt(1).get()));
    other.received.clear();
    ComPtr<IShot> current;

    // The view's own current shot moves at once; the document's waits for the delay.
    EXPECT_TRUE(logic.TranslateNavigationKey(0x28)); // Down
    EXPECT_EQ(shotAt(2).get(), logic.currentShot());
    // At 499 ms, 1 ms short of the 500 ms delay, nothing is sent; the next key starts the wait
    // again.
    clock.advance(499ms);
    logic.OnTimers();
    EXPECT_TRUE(logic.TranslateNavigationKey(0x22)); // Page Down: the serie's end, and the wait starts again
    EXPECT_EQ(shotAt(10).get(), logic.currentShot());
    clock.advance(499ms);
    logic.OnTimers();
    ASSERT_TRUE(data.GetCurrentShot(current));
    EXPECT_EQ(shotAt(1).get(), current.get());
    EXPECT_TRUE(other.received.empty());

    clock.advance(1ms); // A keyboard delay of 1: half a second.
    logic.OnTimers();
    ASSERT_TRUE(data.GetCurrentShot(current));
    EXPECT_EQ(shotAt(10).get(), current.get());
    // Only the last keyed shot reaches the other view, once, with this view as sender; shot 2,
    // passed over, is never sent.
    ASSERT_EQ(1U, other.received.size());
    EXPECT_EQ(HintCurrentShot, other.received[0].hint);
    EXPECT_EQ(&logic, other.received[0].sender);
    // No timer remains once the selection is sent.
    EXPECT_FALSE(host.deadline);

    EXPECT_TRUE(logic.TranslateNavigationKey(0x24)); // Home
    EXPECT_EQ(shotAt(1).get(), logic.currentShot());
    EXPECT_FALSE(logic.TranslateNavigationKey(0x26)); // Up from the first: nowhere to go
    EXPECT_FALSE(logic.TranslateNavigationKey('X'));
    data.RemoveView(&other);
}

TEST_F(SeriesViewLogicTest, ShotListLaysOutBesideOrAboveAndSeriesModeFillsThePane)
{
    startWithShots(21);
    // The view reads the new size from the host on OnSize.
    host.size = {600, 700};
    logic.OnSize();
    const LONG line = logic.lineHeight();
    const CSerie& serie = *logic.group(1).series.front();
    // Narrow: the target is centred above the table, whose columns share the pane's width.
    EXPECT_EQ(10 * line + 21, serie.targetRect.height());
    EXPECT_EQ((600 - serie.targetRect.width()) / 2, serie.targetRect.left);
    EXPECT_EQ(0, serie.header.rect.left);
    EXPECT_EQ(600, serie.header.rect.right);
    EXPECT_EQ(serie.targetRect.bottom + 3, serie.header.rect.top);
    EXPECT_EQ(serie.rows[0].rect.bottom + 3, serie.rows[1].rect.top);
    EXPECT_EQ(line, serie.rows[1].rect.height());

    host.size = {1200, 700};
    logic.OnSize();
    // At 1200 wide they fit beside: the target is 11 lines + 30 high and the table starts at its
    // right, level with its top.
    EXPECT_EQ(11 * line + 30, serie.targetRect.height());
    EXPECT_EQ(serie.targetRect.right, serie.header.rect.left);
    EXPECT_EQ(serie.targetRect.top, serie.header.rect.top);

    // Three series in a wide, low pane: one row.
    host.size = {900, 200};
    // 21 shots make 3 series; at 900 x 200 they fit one row of (900 - 2 x 5) / 3 = 296-pixel
    // cells, so the third starts at 2 x 301 = 602 and no vertical bar is needed.
    logic.SetShotListMode(false);
    EXPECT_FALSE(host.bars.verticalShown);
    const auto& series = logic.group(1).series;
    EXPECT_EQ((platform::gfx::Rect{0, 0, 296, 200}), series[0]->targetRect);
    EXPECT_EQ((platform::gfx::Rect{602, 0, 898, 200}), series[2]->targetRect);
    // Series mode has no rows to hit.
    EXPECT_FALSE(logic.RowAt({10, 10}));
}

/// The box of what is drawn over `background` in `area`.
platform::gfx::Rect inkIn(const QImage& image, const platform::gfx::Rect& area, COLORREF background)
{
    // Like inkBounds, but the area is first clipped to the image, so rects partly off the pane, as
    // in the mirrored layout, can be scanned.
    const QRgb paper =
        qRgb(platform::gfx::redOf(background), platform::gfx::greenOf(background), platform::gfx::blueOf(background));
    platform::gfx::Rect ink{area.right, area.bottom, area.left, area.top};
    for (LONG y = std::max<LONG>(0, area.top); y < std::min<LONG>(image.height(), area.bottom); ++y) {
        for (LONG x = std::max<LONG>(0, area.left); x < std::min<LONG>(image.width(), area.right); ++x) {
            if (image.pixel(static_cast<int>(x), static_cast<int>(y)) != paper) {
                ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                       std::max(ink.bottom, y + 1)};
            }
        }
    }
    return ink;
}

TEST_F(SeriesViewLogicTest, ARightToLeftPaneDrawsTheShotListAndTheSeriesGridMirrored)
{
    startWithShots(12);
    host.size = {300, 700};
    logic.SetRightToLeft(true);
    const CSerie& serie = *logic.group(1).series.front();
    const CStatisticsRow& first = serie.rows[0];
    // The number column at the right edge, the columns the pane cannot hold beyond its left edge.
    ASSERT_GT(host.bars.horizontalMaximum, 300);
    EXPECT_EQ(300, logic.ToClient(first.cells[ColumnIndex].rect).right);
    const platform::gfx::Rect last = first.cells[ColumnBreachFromAap].rect;
    EXPECT_LT(logic.ToClient(last).right, 0);
    // x 298, near the right edge, is where the mirrored row's first cell lies.
    EXPECT_EQ(&first, logic.RowAt({298, logic.ToClient(first.rect).top}));

    // Drawn: the shot's number at the right of its cell, the group's title at the right of the pane.
    QImage image(300, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        platform::gfx::DrawContextQt context(image);
        logic.Paint(context, nullptr);
    }
    const CTextCell& numberCell = first.cells[ColumnIndex];
    const platform::gfx::Rect number = logic.ToClient(numberCell.GetContentRect());
    const platform::gfx::Rect numberInk = inkIn(image, number, numberCell.background);
    // If the number filled its cell, the right-alignment check below would prove nothing.
    ASSERT_GT(number.width(), 2 * numberInk.width()) << "the number fills its cell";
    EXPECT_GE(numberInk.right, number.right - 2);
    const CTextCell& title = logic.group(1).title;
    const platform::gfx::Rect titleInk = inkIn(image, logic.ToClient(title.GetContentRect()), title.background);
    // The title's ink must reach to within 2 pixels of the pane's right edge less its margin.
    EXPECT_GE(titleInk.right, 300 - title.marginX - 2);

    // At the far end of the bar the last column comes into view at the left.
    logic.OnScrollTo(false, host.bars.horizontalMaximum - host.bars.horizontalPage + 1);
    EXPECT_EQ(0, logic.ToClient(last).left);

    // The series grid fills the pane from its right.
    host.size = {900, 200};
    logic.SetShotListMode(false);
    const auto& series = logic.group(1).series;
    // 12 shots make 2 series of (900 - 5) / 2 = 447-pixel cells, mirrored: the first at the right,
    // 453 to 900, the second 5 pixels to its left, 1 to 448.
    EXPECT_EQ((platform::gfx::Rect{453, 0, 900, 200}), series[0]->targetRect);
    EXPECT_EQ((platform::gfx::Rect{1, 0, 448, 200}), series[1]->targetRect);
    // Switched back so the shared table is left-to-right again; the destructor ensures it too.
    logic.SetRightToLeft(false);
}

TEST_F(SeriesViewLogicTest, TheMouseHitsRowsGrownTwoPixelsAndTheWheelAndBarsScrollTheWholeList)
{
    start("AR10");
    // Straight into the practice, then one rebuild: appending each would lay out the whole list every time.
    ComPtr<IAimingCollection> aimings;
    ASSERT_EQ(S_OK, data.document()->get_Aimings(aimings.put()));
    // 2200 one-shot aimings go straight into the collection, not through AddShot, and the view
    // sees them only on the single reset below.
    for (int i = 0; i < 2200; ++i) {
        ASSERT_EQ(S_OK, aimings->Add(testsupport::seriesAiming("AR10", SeriesShot{}, 46000.25 + i / 1440.0).get()));
    }
    data.ReleaseCollections();
    data.UpdateAllViews(nullptr, HintReset);
    // Over 65535 pixels of list: a bar position past 16 bits lands where it was asked.
    ASSERT_GT(host.bars.verticalMaximum, 70000);
    logic.OnScrollTo(true, 70000);
    EXPECT_EQ(70000, host.bars.verticalPosition);
    logic.OnMouseWheel(-120, 3);
    // A notch back with 3 lines moves 60 pixels down, as in WheelAccumulator's cases.
    EXPECT_EQ(70060, host.bars.verticalPosition);

    const CStatisticsRow* row = nullptr;
    for (const auto& serie : logic.group(1).series) {
        // The first serie whose fifth row starts below 70100 lies just under the scrolled top,
        // inside the 700-pixel client.
        if (serie->rows[4].rect.top > 70100) {
            row = &serie->rows[4];
            break;
        }
    }
    ASSERT_NE(row, nullptr);
    const platform::gfx::Rect client = logic.ToClient(row->rect);
    // Hits are expected one pixel above the row and on the two pixels past its exclusive bottom,
    // but not at bottom + 2.
    EXPECT_EQ(row, logic.RowAt({client.left + 1, client.top - 1}));
    EXPECT_EQ(row, logic.RowAt({client.left + 1, client.bottom + 1}));
    EXPECT_NE(row, logic.RowAt({client.left + 1, client.bottom + 2}));
    // A right press selects the shot in the document, marks the row selected, opens the shot menu
    // and sets the row cursor.
    logic.OnMouse(SeriesViewLogic::Mouse::RightDown, {client.left + 1, client.top});
    ComPtr<IShot> current;
    ASSERT_TRUE(data.GetCurrentShot(current));
    EXPECT_EQ(row->shot.get(), current.get());
    EXPECT_TRUE(row->selected);
    EXPECT_EQ(1, host.menus);
    EXPECT_TRUE(host.rowCursor);

    // A double click replays; a shot selected far above brings its serie back into view.
    testsupport::RecordingView other;
    data.AddView(&other);
    const platform::gfx::Rect now = logic.ToClient(row->rect); // Selecting may have scrolled the row.
    logic.OnMouse(SeriesViewLogic::Mouse::DoubleClick, {now.left + 1, now.top});
    const std::vector<int> hints = other.hints();
    EXPECT_NE(std::find(hints.begin(), hints.end(), HintReplayStart), hints.end());
    data.RemoveView(&other);
    const CSerie& early = *logic.group(1).series[3];
    // Selecting a shot far above the view scrolls so its serie's top is at the top of the client.
    ASSERT_TRUE(data.SetCurrentShot(early.rows[0].shot.get()));
    EXPECT_EQ(early.rect.top, host.bars.verticalPosition);
    // Over no row, the row cursor is cleared.
    logic.OnMouse(SeriesViewLogic::Mouse::Move, {0, 0});
    EXPECT_FALSE(host.rowCursor);
}

TEST_F(SeriesViewLogicTest, ABlockOutOfViewGetsItsWindowWhenFirstShownShowingWhatAWindowMadeAtOnceShows)
{
    FakeHost tall;
    // A 20000-pixel pane holds every block in view, so this view makes all its windows at once and
    // serves as the reference.
    tall.size = {300, 20000};
    SeriesViewLogic everyWindow({tall, options, clock, english, 1});
    start("AR10");
    data.AddView(&everyWindow);
    for (int i = 0; i < 60; ++i) {
        SeriesShot shot;
        shot.x = 50 * (i % 7);
        add("AR10", shot, i);
    }
    const auto& series = logic.group(1).series;
    // 60 shots in ten-shot series make 6 blocks; in the 700-pixel pane fewer than 3 are in view
    // and get windows.
    ASSERT_EQ(6U, series.size());
    EXPECT_EQ(6, tall.windows);
    EXPECT_LT(host.windows, 3);
    EXPECT_EQ("no window", shownBy(*series.back()));

    // What the frame changes on every block reaches the windows made after.
    for (SeriesViewLogic* view : {&logic, &everyWindow}) {
        view->SetDisplayTraces(true);
        ASSERT_TRUE(view->SetTargetsZoom(3));
    }
    options.breachColor = 0x00FF00;
    logic.ApplyBreachColors();
    everyWindow.ApplyBreachColors();
    // Selecting the last shot scrolls its block into view.
    ASSERT_TRUE(data.SetCurrentShot(series.back()->rows[9].shot.get()));
    ASSERT_TRUE(series.back()->window);
    const auto& made = static_cast<const FakeSerieWindow&>(*series.back()->window);
    EXPECT_TRUE(made.visible);
    EXPECT_EQ(logic.ToClient(series.back()->targetRect), made.geometry);
    EXPECT_EQ(shownBy(*everyWindow.group(1).series.back()), shownBy(*series.back()));
    EXPECT_EQ(shownBy(*everyWindow.group(1).series.front()), shownBy(*series.front()));
    data.RemoveView(&everyWindow);
}

TEST_F(SeriesViewLogicTest, APaneIsLaidOutOnlyOnceItShowsWithAnAreaAtTheSizeItHasThen)
{
    struct Case {
        const char* name;
        bool onScreen;
        platform::gfx::Size before;
    };
    // Each case keeps the pane from being laid out: hidden, zero wide or zero high.
    const Case cases[] = {
        {"hidden", false, {600, 700}},
        {"no width yet", true, {0, 700}},
        {"no height yet", true, {600, 0}},
    };
    startWithShots(12);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FakeHost pane;
        pane.onScreen = test.onScreen;
        pane.size = test.before;
        SeriesViewLogic view({pane, options, clock, english, 1});
        data.AddView(&view);
        // Reset and resize reach the view, but with no pane showing an area it sets no bars and
        // makes no windows.
        view.OnUpdate(nullptr, HintReset, {});
        view.OnSize();
        EXPECT_EQ(0, pane.barSettings);
        EXPECT_EQ(0, pane.windows);

        pane.onScreen = true;
        pane.size = {600, 700};
        // A pane already on screen lays out on its next size; a hidden one on OnShow.
        if (test.onScreen) {
            view.OnSize();
        } else {
            view.OnShow();
        }
        const CSerie& serie = *view.group(1).series.front();
        EXPECT_EQ(600, serie.header.rect.right);
        // 12 shots make 2 blocks, both in view at 700 high, so both get windows and the bars are
        // set once.
        EXPECT_EQ(2, pane.windows);
        EXPECT_EQ(1, pane.barSettings);
        view.OnShow(); // Nothing was missed.
        EXPECT_EQ(1, pane.barSettings);
        data.RemoveView(&view);
    }
}

/// Where a view placed its rows and the blocks' windows in view, and its bars, a line.
std::string placed(const SeriesViewLogic& view, const SeriesScrollBars& bars, platform::gfx::Size client)
{
    // Prints left, top, right, bottom with a trailing space.
    const auto rect = [](const platform::gfx::Rect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom) + " ";
    };
    std::string line = "bars " + std::to_string(bars.verticalMaximum) + " " + std::to_string(bars.verticalPage) + " " +
                       std::to_string(bars.horizontalMaximum) + " " + std::to_string(bars.horizontalPage) + ": ";
    const platform::gfx::Rect shown{0, 0, client.cx, client.cy};
    for (const auto& serie : view.group(1).series) {
        line += rect(serie->header.rect) + rect(serie->rows.back().rect) + rect(serie->total.rect);
        const platform::gfx::Rect target = view.ToClient(serie->targetRect);
        // Only blocks in view list their window's geometry, or "none" when they have none; blocks
        // out of view may lack a window.
        if (shown.intersects(target)) {
            line += serie->window ? rect(static_cast<const FakeSerieWindow&>(*serie->window).geometry) : "none ";
        }
    }
    return line;
}

TEST_F(SeriesViewLogicTest, AResizedShotListPlacesWhatOneLaidOutAtItsNewSizePlaces)
{
    struct Case {
        const char* name;
        platform::gfx::Size first;
        platform::gfx::Size resized;
    };
    const Case cases[] = {
        {"shorter", {600, 700}, {600, 300}},
        {"taller: more blocks in view", {600, 300}, {600, 1400}},
        {"narrower", {600, 700}, {400, 700}},
        {"wider and taller", {400, 300}, {700, 1000}},
    };
    startWithShots(60);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FakeHost resizedPane;
        resizedPane.size = test.first;
        // resized is laid out at the first size and then resized; direct is laid out straight at
        // the final size.
        SeriesViewLogic resized({resizedPane, options, clock, english, 1});
        FakeHost directPane;
        directPane.size = test.resized;
        SeriesViewLogic direct({directPane, options, clock, english, 1});
        for (SeriesViewLogic* view : {&resized, &direct}) {
            data.AddView(view);
            view->OnUpdate(nullptr, HintReset, {});
        }
        resizedPane.size = test.resized;
        resized.OnSize();
        // Bars, header, last-row and total rects and the windows in view must all be the same.
        EXPECT_EQ(placed(direct, directPane.bars, test.resized), placed(resized, resizedPane.bars, test.resized));
        for (SeriesViewLogic* view : {&resized, &direct}) {
            data.RemoveView(view);
        }
    }
}

TEST_F(SeriesViewLogicTest, EachSteadinessIsComputedOnlyWhileItsColumnIsShown)
{
    start("AR10");
    add("AR10", SeriesShot{}, 0); // Still at the centre: 100 % in every circle.
    // The flags are listed in the order of the steadiness slots and of the columns from
    // ColumnSteadiness6, which the checks below index by the same number.
    const std::array<std::uint32_t*, 6> flags{
        &options.shotListSteadiness6,          &options.shotListSteadiness9,  &options.shotListSteadiness10center,
        &options.shotListSteadiness10p5center, &options.shotListSteadiness10, &options.shotListSteadiness10p5};
    for (std::size_t shown = 0; shown < flags.size(); ++shown) {
        SCOPED_TRACE(shown);
        for (std::size_t i = 0; i < flags.size(); ++i) {
            *flags[i] = i == shown ? 1 : 0;
        }
        // As the frame does after the options changed.
        logic.UpdateColumnVisibility();
        logic.Rebuild();
        const CStatisticsRow& row = logic.group(1).series.front()->rows[0];
        for (std::size_t slot = 0; slot < flags.size(); ++slot) {
            // A hidden column's value stays 0 even though the still shot would give 100 %.
            EXPECT_EQ(slot == shown ? 100.0F : 0.0F, row.values.steadiness[slot]) << slot;
        }
        EXPECT_EQ(u"100%", row.cells[ColumnSteadiness6 + shown].text);
    }
}

TEST_F(SeriesViewLogicTest, DuringASightingPracticeTheMatchGroupIsHidden)
{
    start("AR10");
    add("AR10", SeriesShot{}, 0);
    EXPECT_TRUE(logic.group(1).visible);
    // A device present and not in match mode: the match group hides and the sighting group stays;
    // match mode brings the match group back.
    host.device = true;
    data.UpdateAllViews(nullptr, HintShowSightings);
    EXPECT_FALSE(logic.group(1).visible);
    EXPECT_TRUE(logic.group(0).visible);
    host.match = true;
    data.UpdateAllViews(nullptr, HintShowSightings);
    EXPECT_TRUE(logic.group(1).visible);
}

/// Another maker's aiming of one shot: its attributes are the shot's.
class OneShotAiming final : public platform::com::ComObject<IAiming> {
public:
    explicit OneShotAiming(ComPtr<IShot> shot) : m_shot(std::move(shot)) {}

    // Attributes and trace are the shot's own; only shot 1 exists, other indices give
    // E_INVALIDARG, and the adding, range and enumeration methods return E_NOTIMPL.
    HRESULT get_Attr(IAimingAttr** pVal) override { return m_shot->get_Attr(pVal); }
    HRESULT get_Trace(IAimingTrace** pVal) override { return m_shot->get_Trace(pVal); }
    HRESULT get_ShotCount(LONG* pVal) override { return platform::com::copyProperty(LONG{1}, pVal); }
    HRESULT get_Shot(LONG nShot, IShot** pVal) override { return nShot == 1 ? m_shot.copyTo(pVal) : E_INVALIDARG; }
    HRESULT AddShot(VARIANT_BOOL, IShot**) override { return E_NOTIMPL; }
    HRESULT Range(float, float, IRange**) override { return E_NOTIMPL; }
    HRESULT AddShot2(VARIANT_BOOL, double, IShot**) override { return E_NOTIMPL; }
    HRESULT get__NewEnum(IUnknown**) override { return E_NOTIMPL; }

private:
    ~OneShotAiming() override = default;

    ComPtr<IShot> m_shot;
};

/// Whether each target picture a report asked for marks match shots.
class MatchOfPictures final : public TargetPictures {
public:
    // Records whether each requested picture marks match shots, and returns an empty picture.
    ComPtr<IPicture> Draw(const TargetPicture& picture) override
    {
        match.push_back(picture.match);
        return platform::gfx::PictureObject::create();
    }

    std::vector<bool> match;
};

TEST_F(SeriesViewLogicTest, AShotWhoseMatchFlagCannotBeReadIsAMatchShotInEveryView)
{
    start("AR10");
    // A device in sighting mode: a view falling back on the mode would mark a sighting shot.
    host.device = true;
    testsupport::RecordingTraceHost traceHost;
    traceHost.device = true;
    TraceViewLogic trace(traceHost, options, clock, nullptr);
    trace.setTarget(talvoboard::testsupport::makeTarget());
    data.AddView(&trace);
    const ComPtr<IEventParams> event = talvodata::testsupport::shippedEvent("AR10");
    // The builder makes a shot whose match flag cannot be read; every view below is expected to
    // treat it as a match shot.
    const ComPtr<IShot> shot = talvodata::testing::ShotBuilder(event.get()).unreadableMatch().build();
    const ComPtr<IAiming> aiming = platform::com::makeComObject<OneShotAiming>(shot);
    ASSERT_TRUE(data.AddShot(shot.get(), aiming.get()));
    // Shown once, then the trace view is removed; its target keeps the match flag read below.
    trace.ShowShot(aiming.get(), shot.get(), /*zoom=*/false);
    data.RemoveView(&trace);

    // No sighting serie is made; the shot lands in the match group with a result not greyed.
    EXPECT_TRUE(logic.group(0).series.empty());
    ASSERT_EQ(1U, logic.group(1).series.size());
    const CStatisticsRow& row = logic.group(1).series.front()->rows[0];
    EXPECT_EQ(shot.get(), row.shot.get());
    EXPECT_FALSE(row.cells[ColumnResult].grey);

    VARIANT_BOOL traceMatch = VARIANT_FALSE;
    ASSERT_EQ(S_OK, trace.target()->get_Match(&traceMatch));
    EXPECT_EQ(VARIANT_TRUE, traceMatch);

    const CTalvoAppModule module;
    MatchOfPictures pictures;
    // Each shot collection the report asks for is made for the event it names.
    const ShotCollectionFactory newShots = [](ComPtr<IEventParams> shotsEvent) -> ComPtr<IShotCollection> {
        auto shots = talvodata::CShotCollection::create();
        shots->setEvent(std::move(shotsEvent));
        return shots;
    };
    platform::gfx::testing::FixedMeasure measure;
    // Pages are recorded at 600 x 600 with fixed text measures, on A4.
    platform::gfx::PictureRecorder printer{{600, 600}, &measure};
    ReportFonts fonts;
    Printout printout;
    const ReportRequest request{data,    options, module,   pictures,         newShots,
                                nullptr, printer, &measure, testsupport::kA4, {}};
    ASSERT_TRUE(BuildShotPrintout(request, *shot, fonts, printout));
    // One picture is asked for, and it marks match shots.
    EXPECT_EQ(std::vector<bool>{true}, pictures.match);
}

} // namespace
} // namespace talvodesk
