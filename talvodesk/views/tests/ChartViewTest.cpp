/*
 * Tests that the distance, coordination and probability chart views defer document hints while
 * hidden and compute them once when shown. They also check that the control-interval and
 * fraction-mode boxes store their state and recompute, and check the probability view's splitter
 * layout. A recording frame logs each computation as a text entry, and the tests count those
 * entries. A separate test drives a chart window's hit testing with real mouse events.
 */
#include "talvodesk/core/analysis/chart/ChartImpl.h"
#include "talvodesk/core/document/TalvoData.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/core/testing/PracticeFiles.h"
#include "talvodesk/core/testing/RecordingFrame.h"
#include "talvodesk/views/ChartWindow.h"
#include "talvodesk/views/CoordinationView.h"
#include "talvodesk/views/DistanceView.h"
#include "talvodesk/views/ProbabilityView.h"

#include "talvodata/tests/support/TempFolder.h"

#include "interfaces/talvodata/IAiming.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace talvodesk {
namespace {

// Members are built in declaration order, so the document, the options and the frame exist before
// services refers to them, and services exists before the views that take it.
class ChartViewTest : public ::testing::Test {
protected:
    ChartViewTest()
    {
        // Following the helper's use elsewhere, this writes three match shots and one sighting
        // shot; a failed open is reported but does not stop the fixture.
        const auto path = testsupport::writePractice(folder.path() / "practice.tlv", 3, 1);
        EXPECT_TRUE(data.Open(path.get()));
        // Registering each view lets UpdateAllViews reach it; the 600 x 500 size is what the
        // splitter test measures against.
        for (CChartView* view : std::initializer_list<CChartView*>{&distance, &coordination, &probability}) {
            data.AddView(view);
            view->resize(600, 500);
        }
    }

    /// How many coordination and probability computations ran.
    long computations(std::string_view begin) const
    {
        // Only entries equal to the whole text are counted; an entry that merely starts with it is
        // not.
        return std::count(frame.calls.begin(), frame.calls.end(), std::string(begin));
    }

    talvodata::testsupport::TempFolder folder;
    testsupport::RecordingFrame frame;
    CTalvoData data;
    COptions options;
    ChartServices services{data, options, nullptr, &frame};
    // Every sample gets zero dispersion, so the probability view's results do not depend on random
    // spread.
    const DispersionSource still = [](float& dx, float& dy, float) { dx = dy = 0; };
    CDistanceView distance{services};
    CCoordinationView coordination{services};
    CProbabilityView probability{services, nullptr, still};
};

TEST_F(ChartViewTest, HiddenViewsKeepTheirHintsAndComputeOnceWhenShown)
{
    data.UpdateAllViews(nullptr, HintReset);
    data.UpdateAllViews(nullptr, HintShotParameters);
    data.UpdateAllViews(nullptr, HintModel);
    // No computation runs while every view is hidden; the hints only accumulate as pending parts.
    EXPECT_TRUE(frame.calls.empty());
    EXPECT_EQ(coordination.pendingParts(), CoordinationGraph::kAllParts);
    EXPECT_NE(probability.pendingParts(), 0U);

    coordination.show();
    probability.show();
    // Three hints were queued, yet showing each view runs its computation exactly once.
    EXPECT_EQ(computations("begin 61510"), 1);
    EXPECT_EQ(computations("begin 61514"), 1);
    // Returns false because showing already applied everything that was pending.
    EXPECT_FALSE(coordination.ApplyPendingUpdate());

    // Shown, a hint computes at once; a concluded aiming without shots changes nothing.
    data.UpdateAllViews(nullptr, HintConcludeAiming);
    data.UpdateAllViews(nullptr, HintCurrentShot);
    // Neither hint added a computation here.
    EXPECT_EQ(computations("begin 61510"), 1);
    data.UpdateAllViews(nullptr, HintModel);
    // A model hint reaches both views, but only one of the two logged computations ran again.
    EXPECT_EQ(computations("begin 61510"), 2);
    EXPECT_EQ(computations("begin 61514"), 1);
}

TEST_F(ChartViewTest, TheControlIntervalBoxStoresTheOptionAndEveryViewRecomputes)
{
    distance.show();
    coordination.show();
    // Clearing the option and broadcasting a parameters hint makes both boxes start unchecked.
    options.showControlInterval2 = 0;
    data.UpdateAllViews(nullptr, HintShotParameters);
    QCheckBox* box = distance.controlIntervalBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(coordination.controlIntervalBox()->isChecked());
    // This baseline counts only what the click below causes.
    const long before = computations("begin 61510");

    QTest::mouseClick(box, Qt::LeftButton);
    // One click on one view's box sets the shared option, recomputes once and checks the other
    // view's box too.
    EXPECT_EQ(options.showControlInterval2, 1U);
    EXPECT_EQ(computations("begin 61510"), before + 1);
    EXPECT_TRUE(coordination.controlIntervalBox()->isChecked());
    // The default second interval of 2 s opens both views' windows.
    EXPECT_EQ(coordination.graph().chart().m_xMin, -2.0);
    EXPECT_EQ(distance.graph().distance().m_xMin, -2.0);
    // The probability view was hidden: it computes when shown.
    EXPECT_NE(probability.pendingParts(), 0U);
}

TEST_F(ChartViewTest, FractionModeRecomputesTheProbabilityView)
{
    probability.show();
    // Flushing first keeps the pending work from showing up in the count taken after the click.
    probability.ApplyPendingUpdate();
    const long before = computations("begin 61514");
    QCheckBox* box = probability.fractionModeBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(probability.fractionMode());
    EXPECT_EQ(computations("begin 61514"), before + 1);

    probability.hide();
    // While hidden, the click only marks work as pending; the single computation runs when the
    // view is shown again.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(computations("begin 61514"), before + 1);
    probability.show();
    EXPECT_EQ(computations("begin 61514"), before + 2);
}

TEST_F(ChartViewTest, TwoChartViewsSplitAtThreeFifthsWithTheBoxAtTheTopRight)
{
    probability.show();
    QSplitter* splitter = probability.splitter();
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->geometry(), QRect(0, 0, 600, 500));
    // With a 5-pixel handle the first pane gets (500 - 5) * 3 / 5 = 297 pixels.
    EXPECT_EQ(splitter->sizes().front(), (500 - splitter->handleWidth()) * 3 / 5);
    QCheckBox* box = probability.fractionModeBox();
    EXPECT_EQ(box->parentWidget(), probability.probabilityWindow());
    // QRect::right() is left + width - 1, so adding 1 gives the box's outer edge, which is 5
    // pixels in from the window's edge.
    EXPECT_EQ(box->geometry().right() + 1, probability.probabilityWindow()->width() - 5);
    EXPECT_EQ(box->geometry().top(), 5);
    // Only the probability view is split; the coordination view has no splitter.
    EXPECT_EQ(coordination.splitter(), nullptr);
}

/// A move of the pointer with no button held, delivered as the window system would.
void moveMouse(QWidget* widget, QPoint at)
{
    // sendEvent delivers the move at once, so the cursor shape can be checked on the next line.
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

TEST(ChartWindowTest, TheCursorAndAClickOnABarReportItsSeriesThePulseCurvesToo)
{
    // Id 0 is tried as well as 7, so a zero series id is still reported as a hit.
    for (const int id : {7, 0}) {
        SCOPED_TRACE(id);
        CChartImpl chart;
        chart.m_xMin = -10;
        chart.m_xMax = 10;
        chart.m_yMin = -10;
        chart.m_yMax = 10;
        chart.AddSeries(id, 0x0000FF, 15, true); // A bar at x 238 from y 78 to 223 in a 400 x 300 window at 96 dpi.
        chart.AddPoint(id, 2, -5);
        chart.AddPoint(id, 2, 5);
        CChartWindow window(chart);
        window.resize(400, 300);
        window.setHitTesting(true);
        QSignalSpy clicked(&window, &CChartWindow::seriesClicked);
        // The window's centre misses the bar: the cursor stays an arrow and a click emits nothing.
        moveMouse(&window, QPoint(200, 150));
        EXPECT_EQ(Qt::ArrowCursor, window.cursor().shape());
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(200, 150));
        EXPECT_EQ(clicked.count(), 0);
        // x 239 lies one pixel right of the bar's x, and y 20 lies above its drawn top, yet
        // hovering and clicking there hit the series.
        moveMouse(&window, QPoint(239, 20));
        EXPECT_EQ(Qt::PointingHandCursor, window.cursor().shape());
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(239, 20));
        ASSERT_EQ(clicked.count(), 1);
        EXPECT_EQ(clicked.front().front().toInt(), id);
    }
}

} // namespace
} // namespace talvodesk
