#include "talvodesk/app/FrameDialogs.h"
#include "talvodesk/app/MainFrame.h"
#include "talvodesk/app/MessageBoxes.h"
#include "talvodesk/app/tests/support/ProgramRun.h"
#include "talvodesk/app/tests/support/ShippedLanguages.h"
#include "talvodesk/core/testing/ChartSeries.h"
#include "talvodesk/core/testing/PracticeFiles.h"
#include "talvodesk/views/ChartWindow.h"
#include "talvodesk/views/CoordinationView.h"
#include "talvodesk/views/DistanceView.h"
#include "talvodesk/views/ProbabilityView.h"
#include "talvodesk/views/ShotDetailsPane.h"
#include "talvodesk/views/SpeedView.h"
#include "talvodesk/views/TimeIntervalsView.h"
#include "talvodesk/views/TimeShiftView.h"

#include "platform/gfx/DrawContext.h"
#include "platform/registry/tests/support/RegistryFixture.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

#include <filesystem>
#include <optional>

using namespace talvodesk;
using talvodesk::testsupport::FindSeries;
namespace fs = std::filesystem;

namespace {

/// The catalog answers the open-model command with one practice.
class ModelDialogs final : public FrameDialogs {
public:
    // Whatever the choice, openFromCatalog returns this one path, so the open-model command loads
    // it without showing a dialog.
    explicit ModelDialogs(fs::path model) : m_model(std::move(model)) {}
    std::optional<fs::path> openFromCatalog(QWidget*, const CatalogChoice&) override { return m_model; }

private:
    fs::path m_model;
};

class ChartViewsProgramTest : public platform::registry::testing::RegistryFixture {
protected:
    ChartViewsProgramTest()
    {
        // HOME points at the test's folder and XDG_DATA_HOME is unset, and a folder named Talvo
        // catalog is created there before the program runs.
        setEnvironment("HOME", folder().c_str());
        setEnvironment("XDG_DATA_HOME", nullptr);
        fs::create_directories(folder() / "Talvo catalog");
        // Every message box is answered No and its text is kept; runOn fails if any box was shown.
        SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
            boxes.push_back(box.text.toStdString());
            return IDNO;
        });
    }
    // The answerer captures this fixture, so it is removed before the fixture goes.
    ~ChartViewsProgramTest() override { SetMessageBoxAnswerer({}); }

    /// Runs the program on `practice` as main() does; `check` runs in it once the frame is up, then it exits.
    void runOn(const fs::path& practice, FrameDialogs& dialogs, const std::function<void(MainFrame*)>& check)
    {
        // The program must exit with 0, and the frame reaches check as a pointer.
        EXPECT_EQ(0,
                  testsupport::RunProgramWith({practice.string()}, dialogs, [&](MainFrame& frame) { check(&frame); }));
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }

    std::vector<std::string> boxes;
};

struct ViewPage {
    // The command that shows the page, and the object name its widget is found by.
    cmd::Id command;
    const char* name;
};

/// Shows the page through its view command, checks that it computed what it was told while hidden, and saves it.
template <typename View> View* showPage(MainFrame* frame, const ViewPage& page, const std::string& artifact)
{
    // The view is found by object name and cast to View; a widget of the wrong type gives null
    // just as a missing name does.
    auto* view = dynamic_cast<View*>(frame->findChild<QWidget*>(QString::fromLatin1(page.name)));
    EXPECT_NE(view, nullptr);
    if (!view) {
        return nullptr;
    }
    // A hidden view holds what it is told as pending parts. Running its command shows it, and
    // showing computes them, so the count goes from nonzero to 0.
    EXPECT_NE(view->pendingParts(), 0U);
    frame->runCommand(page.command);
    EXPECT_EQ(frame->currentView(), page.command);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->pendingParts(), 0U);
    // The short wait lets the view paint before it is grabbed and saved as artifact.png under
    // TALVO_TEST_ARTIFACTS.
    QTest::qWait(50);
    const fs::path artifacts = fs::path(TALVO_TEST_ARTIFACTS);
    fs::create_directories(artifacts);
    EXPECT_TRUE(view->grab().save(QString::fromStdString((artifacts / (artifact + ".png")).string())));
    return view;
}

// Returns the number of points in the series with `id` in the chart.
long pointsOf(CChartImpl& chart, std::int32_t id)
{
    return static_cast<long>(FindSeries(chart, id)->points.size());
}

TEST_F(ChartViewsProgramTest, TheThreeGraphsOfASixtyShotPracticeWithAModelAreShownThroughTheViewCommands)
{
    const fs::path practice = folder() / "practice.talvo";
    const fs::path model = folder() / "model.talvo";
    (void)testsupport::writePractice(practice, 60, 2);
    (void)testsupport::writePractice(model, 60, 4);
    ModelDialogs dialogs(model);

    bool checked = false;
    const auto check = [&](MainFrame* frame) {
        // The model is opened first, so the coordination graph has series for both the document's
        // and the model's 60 match shots.
        frame->runCommand(cmd::OpenModel);
        EXPECT_TRUE(frame->snapshot().modelValid);
        const fs::path artifacts = fs::path(TALVO_TEST_ARTIFACTS);
        fs::create_directories(artifacts);
        struct Page {
            cmd::Id command;
            const char* name;
        };
        // These are the same steps as showPage, written out against the base chart view type.
        for (const Page& page :
             {Page{cmd::ViewDistance, "DistanceView"}, Page{cmd::ViewCoordination, "CoordinationView"},
              Page{cmd::ViewProbability, "ProbabilityView"}}) {
            SCOPED_TRACE(page.name);
            auto* view = dynamic_cast<CChartView*>(frame->findChild<QWidget*>(QString::fromLatin1(page.name)));
            ASSERT_NE(view, nullptr);
            // Hidden until now, the view kept what it was told and computes as it is shown.
            EXPECT_NE(view->pendingParts(), 0U);
            frame->runCommand(page.command);
            EXPECT_EQ(frame->currentView(), page.command);
            EXPECT_TRUE(view->isVisible());
            EXPECT_EQ(view->pendingParts(), 0U);
            QTest::qWait(50);
            EXPECT_TRUE(
                view->grab().save(QString::fromStdString((artifacts / (std::string(page.name) + ".png")).string())));
        }
        auto* distance = dynamic_cast<CDistanceView*>(frame->findChild<QWidget*>(QStringLiteral("DistanceView")));
        auto* coordination =
            dynamic_cast<CCoordinationView*>(frame->findChild<QWidget*>(QStringLiteral("CoordinationView")));
        auto* probability =
            dynamic_cast<CProbabilityView*>(frame->findChild<QWidget*>(QStringLiteral("ProbabilityView")));
        ASSERT_TRUE(distance && coordination && probability);
        // The first match shot is current: the default 2 s window holds all 300 samples before the shot, and 40
        // follow it.
        EXPECT_EQ(pointsOf(distance->graph().distance(), DistanceGraph::kAbsoluteDistance), 300 + 40);
        EXPECT_EQ(FindSeries(coordination->graph().chart(), CoordinationGraph::kDocumentFinal)->name,
                  u"Coordination: 60 match shots");
        EXPECT_EQ(FindSeries(coordination->graph().chart(), CoordinationGraph::kModelFinal)->name,
                  u"Model: 60 match shots");
        EXPECT_GT(pointsOf(coordination->graph().chart(), CoordinationGraph::kModelFinal) +
                      pointsOf(coordination->graph().chart(), CoordinationGraph::kModelBefore),
                  0);
        EXPECT_EQ(pointsOf(probability->graph().probability(), ProbabilityGraph::kAtLeast), 41);
        checked = true;
    };
    runOn(practice, dialogs, check);
    EXPECT_TRUE(checked);
}

TEST_F(ChartViewsProgramTest, TheTimeViewsOfASixtyShotPracticeWithAModelAreShownThroughTheViewCommands)
{
    const fs::path practice = folder() / "practice.talvo";
    const fs::path model = folder() / "model.talvo";
    (void)testsupport::writeTimedPractice(practice, 60, 2);
    (void)testsupport::writeTimedPractice(model, 60, 4);
    ModelDialogs dialogs(model);
    runOn(practice, dialogs, [](MainFrame* frame) {
        frame->runCommand(cmd::OpenModel);
        EXPECT_TRUE(frame->snapshot().modelValid);
        // The time views are shown through showPage. The shift graph names its document and model
        // series and gets a y range that is not empty, and the intervals view shows its details
        // pane with a shot number.
        auto* shift = showPage<CTimeShiftView>(frame, {cmd::ViewShift, "TimeShiftView"}, "TimeShiftView");
        auto* speed = showPage<CSpeedView>(frame, {cmd::ViewSpeed, "SpeedView"}, "SpeedView");
        auto* intervals =
            showPage<CTimeIntervalsView>(frame, {cmd::ViewIntervals, "TimeIntervalsView"}, "TimeIntervalsView");
        ASSERT_TRUE(shift && speed && intervals);
        const CChartImpl& totals = shift->graph().chart();
        EXPECT_EQ(FindSeries(totals, TimeShiftGraph::kDocument)->name, u"Time shift: 60 match shots");
        EXPECT_EQ(FindSeries(totals, TimeShiftGraph::kModel)->name, u"Model: 60 match shots");
        // The default 2 s window holds all 300 samples before the shot, and 40 follow it.
        EXPECT_EQ(pointsOf(shift->graph().chart(), TimeShiftGraph::kDocument), 300 + 40);
        EXPECT_LT(totals.m_yMin, totals.m_yMax);
        EXPECT_GT(pointsOf(speed->graph().shots(), SpeedGraph::kModel), 0);
        EXPECT_GT(pointsOf(speed->graph().currentShot(), SpeedGraph::kCurrentShot), 0);
        EXPECT_EQ(intervals->graph().count(), 60);
        EXPECT_GT(pointsOf(intervals->graph().chart(), TimeIntervalsGraph::kPulse), 0);
        EXPECT_TRUE(intervals->detailsPane()->isVisible());
        std::u16string number;
        EXPECT_TRUE(intervals->detailsPane()->page().GetElementText(u"idShotNumber", number));
        EXPECT_FALSE(number.empty());
    });
}

TEST_F(ChartViewsProgramTest, TheTimeIntervalsOfABiathlonPracticeLayTheStagesOverOneAnother)
{
    const fs::path practice = folder() / "biathlon.talvo";
    (void)testsupport::writeTimedPractice(practice, 20, 0, "BTLN");
    // The dialogs are given the practice itself, but the open-model command is never run in this
    // test.
    ModelDialogs dialogs(practice);
    runOn(practice, dialogs, [](MainFrame* frame) {
        auto* intervals =
            showPage<CTimeIntervalsView>(frame, {cmd::ViewIntervals, "TimeIntervalsView"}, "TimeIntervalsViewBiathlon");
        ASSERT_NE(intervals, nullptr);
        // For a biathlon practice the details pane stays hidden; the chart has one series per
        // shot, 20 in all, and its y maximum is 100.
        EXPECT_FALSE(intervals->detailsPane()->isVisible());
        EXPECT_EQ(intervals->graph().chart().series().size(), 20U);
        EXPECT_EQ(intervals->graph().chart().m_yMax, 100);
    });
}

/// Keeps every text drawn with the clip it was drawn under; every character 6 x 10 pixels.
class TextLog final : public platform::gfx::DrawContext {
public:
    struct Drawn {
        // The text as passed to textOut or drawText.
        std::u16string text;
        // The clip that was set when the text was drawn.
        platform::gfx::Rect clip;
    };
    std::vector<Drawn> texts;

    platform::gfx::Resolution resolution() const override { return {}; }
    void polyline(std::span<const platform::gfx::Point>) override {}
    void polygon(std::span<const platform::gfx::Point>) override {}
    void rectangle(const platform::gfx::Rect&) override {}
    void ellipse(const platform::gfx::Rect&) override {}
    void fillRect(const platform::gfx::Rect&, COLORREF) override {}
    void shadeRect(const platform::gfx::Rect&) override {}
    // The fixed metrics make layout the same on every machine, whatever fonts are installed.
    platform::gfx::TextMetrics textMetrics() const override { return {10, 8, 2, 2, 0, 6, 6}; }
    platform::gfx::Size textExtent(std::u16string_view text) const override
    {
        return {static_cast<LONG>(text.size()) * 6, 10};
    }
    void textOut(platform::gfx::Point, std::u16string_view text) override
    {
        // Nothing is drawn; textOut and drawText both record the text with the clip current at
        // that moment.
        texts.push_back({std::u16string(text), m_clip});
    }
    LONG drawText(std::u16string_view text, platform::gfx::Rect&, UINT) override
    {
        texts.push_back({std::u16string(text), m_clip});
        return 0;
    }
    void setClipRect(const platform::gfx::Rect& rect) override { m_clip = rect; }
    // After clearClip, texts are recorded with a default-constructed rectangle.
    void clearClip() override { m_clip = {}; }
    void beginPath() override {}
    void endPath() override {}
    void selectClipPath(platform::gfx::ClipCombine) override {}
    void drawPicture(const platform::gfx::Picture&, const platform::gfx::Rect&) override {}
    void drawBitmap(const platform::gfx::Bitmap&, const platform::gfx::Rect&) override {}

private:
    void onSave() override {}
    void onRestore() override {}

    platform::gfx::Rect m_clip;
};

/// The legend a chart draws on screen, entry by entry.
std::vector<QString> drawnLegend(const CChartImpl& chart)
{
    // The chart is laid out and drawn in an 800 x 400 rectangle with 5-pixel margins. Layout gives
    // the legend row, and each text drawn while the clip equals that row is taken as one legend
    // entry, in drawing order.
    constexpr platform::gfx::Rect kRect{0, 0, 800, 400};
    constexpr ChartMargins kMargins{5, 5, 5, 5};
    TextLog log;
    const platform::gfx::Rect row = chart.Layout(log, kRect, kMargins, true, false, chart.fonts()).legendRow;
    chart.Draw(log, kRect, kMargins, true, false);
    std::vector<QString> legend;
    for (const TextLog::Drawn& drawn : log.texts) {
        if (drawn.clip == row) {
            legend.push_back(QString::fromStdU16String(drawn.text));
        }
    }
    return legend;
}

/// A legend entry as the table gives it: the text with `count` in place of its one number, or followed by a date.
struct LegendEntry {
    // The id of the entry's text in the string table.
    std::uint32_t number;
    std::optional<int> count = std::nullopt;
    bool dated = false;
};

struct GraphLegend {
    const char* view;
    cmd::Id command;
    // A captureless lambda, converted to a plain function pointer, that casts the found view and
    // picks one of its charts.
    CChartImpl& (*chart)(QWidget&);
    std::vector<LegendEntry> entries;
};

template <typename View> View& viewOf(QWidget& widget)
{
    return dynamic_cast<View&>(widget);
}

/// Pictures of the three graphs whose legends count shots, for a reader to look at.
void saveGraphs(MainFrame& frame, const fs::path& folder)
{
    fs::create_directories(folder);
    // The coordination, time shift and speed views are shown in turn, each given 50 ms to paint,
    // and saved by name under `folder`.
    for (const auto& [command, name] :
         {std::pair{cmd::ViewCoordination, "CoordinationView"}, std::pair{cmd::ViewShift, "TimeShiftView"},
          std::pair{cmd::ViewSpeed, "SpeedView"}}) {
        frame.runCommand(command);
        QTest::qWait(50);
        auto* view = frame.findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_TRUE(view->grab().save(QString::fromStdString((folder / (std::string(name) + ".png")).string())));
    }
}

TEST_F(ChartViewsProgramTest, EveryGraphsLegendDrawsTheTablesTextsInRussianArabicAndJapanese)
{
    const fs::path practice = folder() / "practice.talvo";
    const fs::path model = folder() / "model.talvo";
    (void)testsupport::writeTimedPractice(practice, 60, 2);
    (void)testsupport::writeTimedPractice(model, 60, 4);
    ModelDialogs dialogs(model);
    // Each row names a view, the command that shows it, the chart to read and the legend it must
    // draw. The distance and speed views appear twice, once for each of their two charts, and the
    // probability graph must draw no legend entries at all.
    const GraphLegend graphs[] = {
        {"DistanceView",
         cmd::ViewDistance,
         [](QWidget& view) -> CChartImpl& { return viewOf<CDistanceView>(view).graph().displacement(); },
         {{61502}, {61503}}},
        {"DistanceView",
         cmd::ViewDistance,
         [](QWidget& view) -> CChartImpl& { return viewOf<CDistanceView>(view).graph().distance(); },
         {{61504}}},
        {"CoordinationView",
         cmd::ViewCoordination,
         [](QWidget& view) -> CChartImpl& { return viewOf<CCoordinationView>(view).graph().chart(); },
         {{61508, 60}, {61509, 60}}},
        {"TimeShiftView",
         cmd::ViewShift,
         [](QWidget& view) -> CChartImpl& { return viewOf<CTimeShiftView>(view).graph().chart(); },
         {{32834, 60}, {32830, 60}}},
        {"SpeedView",
         cmd::ViewSpeed,
         [](QWidget& view) -> CChartImpl& { return viewOf<CSpeedView>(view).graph().shots(); },
         {{32836, 60}, {32830, 60}}},
        {"SpeedView",
         cmd::ViewSpeed,
         [](QWidget& view) -> CChartImpl& { return viewOf<CSpeedView>(view).graph().currentShot(); },
         {{61281}}},
        {"TimeIntervalsView",
         cmd::ViewIntervals,
         [](QWidget& view) -> CChartImpl& { return viewOf<CTimeIntervalsView>(view).graph().chart(); },
         {{32858, {}, true}, {32859, {}, true}, {61287}}},
        {"ProbabilityView",
         cmd::ViewProbability,
         [](QWidget& view) -> CChartImpl& { return viewOf<CProbabilityView>(view).graph().probability(); },
         {}},
    };
    // Each locale id selects both the shipped table and the language command for that language.
    const struct {
        const char* name;
        LCID locale;
    } languages[] = {{"Russian", 1049}, {"Arabic", 1025}, {"Japanese", 1041}};
    // Matches one printf-style integer such as %d or %3d, so a table text like "%d match shots"
    // with count 60 reads "60 match shots".
    const QRegularExpression number(QStringLiteral("%[-+ #0]*[0-9]*[di]"));
    runOn(practice, dialogs, [&](MainFrame* frame) {
        frame->runCommand(cmd::OpenModel);
        for (const auto& language : languages) {
            const std::optional<StringTable> table = testsupport::shippedTable(language.locale);
            ASSERT_TRUE(table) << language.name;
            // The language is switched through its command before the graphs are drawn, so each
            // legend below is drawn in the new language.
            frame->runCommand(testsupport::languageCommand(language.locale));
            for (const GraphLegend& graph : graphs) {
                SCOPED_TRACE(std::string(language.name) + " " + graph.view);
                auto* view = frame->findChild<QWidget*>(QString::fromLatin1(graph.view));
                ASSERT_NE(view, nullptr);
                // Running the view's command shows the view, so its pending parts are computed
                // before its legend is drawn.
                frame->runCommand(graph.command);
                const std::vector<QString> drawn = drawnLegend(graph.chart(*view));
                // The drawn entries must match the expected ones in number and in order.
                ASSERT_EQ(drawn.size(), graph.entries.size());
                for (std::size_t i = 0; i < drawn.size(); ++i) {
                    const LegendEntry& entry = graph.entries[i];
                    QString expected = testsupport::tableText(*table, entry.number);
                    ASSERT_FALSE(expected.isEmpty()) << entry.number;
                    if (entry.count) {
                        expected.replace(number, QString::number(*entry.count));
                    }
                    if (entry.dated) {
                        // For a dated entry only the start is compared, because the drawn text
                        // goes on after the space.
                        EXPECT_TRUE(drawn[i].startsWith(expected + QLatin1Char(' '))) << drawn[i].toStdString();
                    } else {
                        EXPECT_EQ(drawn[i].toStdString(), expected.toStdString());
                    }
                }
            }
            // Pictures are saved for the Russian graphs only.
            if (std::string_view(language.name) == "Russian") {
                saveGraphs(*frame, testsupport::screenshotFolder() / language.name);
            }
        }
        // English is chosen again before the check returns and the program exits.
        frame->runCommand(testsupport::languageCommand(testsupport::kEnglish));
    });
}

} // namespace
