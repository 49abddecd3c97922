/*
 * Tests for InfoViewLogic that save practice documents built from planned shots, open them through
 * CTalvoData, and check the summary the logic computes, the page elements it writes, the hints it
 * sends to other views and when it reports edits. The fixture registers the logic and a
 * RecordingView with the data and loads the logic's page before any test runs, so every update
 * fills the page at once. RecordingHost stands in for the window and records commands, layouts and
 * wake deadlines. A ManualClock drives both the shot times and the edit-report timer.
 */
#include "talvodesk/core/analysis/InfoViewLogic.h"

#include "talvodesk/core/document/TalvoData.h"
#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/core/testing/RecordingView.h"

#include "talvodata/tests/support/AimingBuilder.h"
#include "talvodata/tests/support/Events.h"

#include "interfaces/talvodata/IAimingAttr.h"
#include "platform/com/Bstr.h"
#include "platform/registry/tests/support/RegistryFixture.h"
#include "platform/time/ManualClock.h"
#include "talvodata/TalvoDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

using namespace talvodesk;
using namespace talvodesk::testsupport;
using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

// One second as a fraction of a day, the unit DATE counts in; every shot and entry time is kStart
// plus a multiple of it.
constexpr double kSecond = 1.0 / 86400.0;
constexpr DATE kStart = 46000.5;

/// A shot resting at (x, y) hundredths of a millimetre through its whole trace, so its breach and its aiming
/// point over the control interval are that point and its trace has no length.
struct PlannedShot {
    // Seconds after kStart at which the shot is fired; writeDocument enters its aiming five
    // seconds earlier.
    double seconds;
    LONG x = 0;
    LONG y = 0;
    bool missed = false;
    bool hidden = false;
    // A non-match aiming stays out of the match summary, as the shot at 2 s does in the first
    // test.
    bool match = true;
    // Written to the aiming's attributes as given; the biathlon case uses 1 and 2.
    LONG subTarget = 1;
};

PlannedShot missedAt(double seconds)
{
    // Aggregate order fills seconds, x, y and missed; hidden, match and subTarget keep their
    // defaults.
    return {seconds, 0, 0, true};
}

/// Saves a practice of those shots, each in its own aiming entered five seconds before the shot.
Bstr writeDocument(const std::filesystem::path& path, const char* event, const std::vector<PlannedShot>& shots)
{
    auto document = talvodata::CTalvoDocument::create().value();
    // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // returning void, and this one returns the name.
    EXPECT_EQ(S_OK, document->put_Event(talvodata::testsupport::shippedEvent(event).get()));
    EXPECT_EQ(S_OK, document->put_ShooterName(Bstr("Ann").get()));
    ComPtr<IAimingCollection> aimings;
    EXPECT_EQ(S_OK, document->get_Aimings(aimings.put()));
    for (const PlannedShot& planned : shots) {
        ComPtr<IAiming> aiming = talvodata::testsupport::AimingBuilder(event)
                                     .at(planned.x, planned.y)
                                     .samples(300)
                                     .shot(planned.missed)
                                     .conclude()
                                     .build();
        ComPtr<IAimingAttr> attributes;
        EXPECT_EQ(S_OK, aiming->get_Attr(attributes.put()));
        EXPECT_EQ(S_OK, attributes->put_Match(planned.match ? VARIANT_TRUE : VARIANT_FALSE));
        // The entry time is what total shooting time is measured from, so it must come before the
        // shot time.
        EXPECT_EQ(S_OK, attributes->put_EnterTime(kStart + (planned.seconds - 5) * kSecond));
        EXPECT_EQ(S_OK, attributes->put_SubTarget(planned.subTarget));
        ComPtr<IShot> shot;
        // The builder makes one shot, which is item 1.
        EXPECT_EQ(S_OK, aiming->get_Shot(1, shot.put()));
        EXPECT_EQ(S_OK, shot->put_ShotTime(kStart + planned.seconds * kSecond));
        EXPECT_EQ(S_OK, shot->put_Hidden(planned.hidden ? VARIANT_TRUE : VARIANT_FALSE));
        EXPECT_EQ(S_OK, aimings->Add(aiming.get()));
    }
    // Returned so the caller can pass the same name to Open or OpenModel.
    Bstr name(path.string());
    EXPECT_EQ(S_OK, document->put_FileName(name.get()));
    EXPECT_EQ(S_OK, document->Save());
    return name;
}

/// The window side, recorded.
class RecordingHost final : public InfoViewHost {
public:
    bool isPageVisible() override { return visible; }
    void postCommand(std::uint16_t command) override { posted.push_back(command); }
    void setWaitCursor(bool) override {}
    void layoutPage() override { ++layouts; }
    void wakeAt(std::chrono::milliseconds deadline) override { wake = deadline; }

    bool visible = true;
    std::vector<int> posted;
    int layouts = 0;
    // -1 ms marks that no wake has been requested yet.
    std::chrono::milliseconds wake{-1};
};

class InfoViewLogicTest : public platform::registry::testing::RegistryFixture {
protected:
    InfoViewLogicTest()
    {
        // The page is loaded here, so updates fill it straight away; a view whose page is not
        // loaded only remembers to refresh, as the last test shows.
        data.AddView(&logic);
        data.AddView(&other);
        logic.PageLoaded();
    }
    // Both views are removed before the members are destroyed; other and logic are destroyed
    // before data, so data never holds a pointer to a destroyed view.
    ~InfoViewLogicTest() override
    {
        data.RemoveView(&logic);
        data.RemoveView(&other);
    }

    void open(const char* event, const std::vector<PlannedShot>& shots)
    {
        ASSERT_TRUE(data.Open(writeDocument(folder() / "practice.talvo", event, shots).get()));
    }
    std::string html(std::u16string_view id) const
    {
        return platform::com::utf16ToUtf8(logic.page().GetElement(id)->html);
    }
    std::string display(std::u16string_view id) const
    {
        return platform::com::utf16ToUtf8(logic.page().GetElement(id)->display);
    }

    // Declaration order is construction order: logic takes host, module, options and clock by
    // reference, so they must come first.
    RecordingHost host;
    CTalvoAppModule module;
    COptions options;
    platform::time::ManualClock clock{kStart};
    CTalvoData data;
    InfoViewLogic logic{host, module, options, clock};
    RecordingView other;
};

TEST_F(InfoViewLogicTest, SummarizesTheMatchShotsBesideTheModelsShownShots)
{
    // Scores on the air rifle face: the centre 10.9, 1.25 mm off 10.5, 2.5 mm off 10.0.
    open("AR10", {{2, 0, 0, false, false, /*match=*/false},
                  {10, 0, 0},
                  {20, 125, 0},
                  missedAt(30),
                  {40, 300, 0, false, /*hidden=*/true}});
    ASSERT_TRUE(data.OpenModel(writeDocument(folder() / "model.talvo", "AR10",
                                             {{10, 0, 0}, {20, 0, 250}, {30, 500, 500, false, /*hidden=*/true}})
                                   .get()));
    // sides[0] is the opened practice and sides[1] the model.
    const SideSummary& doc = logic.summary().sides[0];
    const SideSummary& model = logic.summary().sides[1];
    // Hidden shot and non-match shot left out: hits at 10 s and 20 s plus the miss at 30 s gives 3
    // shots and 2 hits.
    EXPECT_EQ(3, doc.shotCount);
    EXPECT_EQ(2, doc.hitCount);
    EXPECT_EQ(20, doc.integerResult);
    // 10.9 + 10.5 = 21.4 and 10 + 10 = 20 whole points; the average 21.4 / 3 = 7.133 counts the
    // miss.
    EXPECT_FLOAT_EQ(21.4F, doc.fractionalResult);
    EXPECT_FLOAT_EQ(7.133F, doc.averageResult);
    // The centre lies midway between x = 0 and x = 1.25 mm, and the group size is the 1.25 mm
    // between the two hits.
    EXPECT_FLOAT_EQ(0.625F, doc.centreX);
    EXPECT_FLOAT_EQ(0.625F, doc.accuracy);
    EXPECT_FLOAT_EQ(1.25F, doc.groupSize);
    EXPECT_FLOAT_EQ(1.25F, doc.aimingStability);
    EXPECT_EQ(100, doc.steadiness);
    EXPECT_FLOAT_EQ(21.4F, doc.coincidedResult); // Both 0.625 mm from the group centre: 10.7 each.
    EXPECT_TRUE(doc.timesValid);
    // Entry of the shot at 10 s is at 5 s, and the last counted shot is at 30 s, giving 25 s.
    EXPECT_NEAR(25 * kSecond, doc.totalTime, 1e-9); // From the first match aiming's entry.
    EXPECT_NEAR(10 * kSecond, doc.longestInterval, 1e-9);
    EXPECT_EQ(100, doc.intervalStability);
    EXPECT_EQ(2, model.shotCount);
    // The model's hidden shot never counts: 10.9 + 10.0 = 20.9, averaging 10.45, with 2.5 mm
    // between the hits.
    EXPECT_FLOAT_EQ(20.9F, model.fractionalResult);
    EXPECT_FLOAT_EQ(10.45F, model.averageResult);
    EXPECT_FLOAT_EQ(2.5F, model.groupSize);
    // The model's value follows the document's in red parentheses.
    EXPECT_EQ("3<font color=red> (2)</font>", html(u"idShotCount"));
    // The bracketed figure is the coincided result minus the fractional one; the model's hits lie
    // 1.25 mm from their centre, 10.5 each, so 21.0 − 20.9 gives +0.1.
    EXPECT_EQ("21.4 (+0.0)<font color=red> (21.0 (+0.1))</font>", html(u"idResultIntCoinsided"));
    EXPECT_EQ("block", display(u"idAllInfo"));
    EXPECT_EQ("none", display(u"idIntro"));

    // Hidden shots count once they are shown; the model's never do.
    ASSERT_TRUE(data.SetIncludeHidden(true));
    // The hidden hit 3 mm off now counts: 4 shots, 3 hits.
    EXPECT_EQ(4, logic.summary().sides[0].shotCount);
    EXPECT_EQ(3, logic.summary().sides[0].hitCount);
    EXPECT_EQ(2, logic.summary().sides[1].shotCount);
    EXPECT_EQ("4<font color=red> (2)</font>", html(u"idShotCount"));
}

TEST_F(InfoViewLogicTest, APhaseOutsideASamplePeriodLeavesNoInfinityOnThePage)
{
    /// The id of every element the page sets.
    struct Recorder final : PageElements::Observer {
        void elementChanged(const std::u16string& id, const PageElements::Element&) override { ids.insert(id); }
        std::set<std::u16string> ids;
    };
    Recorder recorder;
    logic.page().setObserver(&recorder);
    const double cases[] = {1e30, -1e30, 1.5, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (const double phase : cases) {
        SCOPED_TRACE(phase);
        // The aim moves, so the phase carries the breach along the trace; the second shot's phase is sound.
        auto document = talvodata::CTalvoDocument::create().value();
        ComPtr<IAimingCollection> aimings;
        ASSERT_EQ(S_OK, document->put_Event(talvodata::testsupport::shippedEvent("AR10").get()));
        ASSERT_EQ(S_OK, document->get_Aimings(aimings.put()));
        for (int k = 0; k < 2; ++k) {
            ComPtr<IAiming> aiming =
                talvodata::testsupport::AimingBuilder("AR10").samples(300, 3, -2).shot().conclude().build();
            ComPtr<IAimingAttr> attributes;
            ASSERT_EQ(S_OK, aiming->get_Attr(attributes.put()));
            ASSERT_EQ(S_OK, attributes->put_Match(VARIANT_TRUE));
            // Entries at 0 s and 10 s, each shot 5 s after its entry.
            ASSERT_EQ(S_OK, attributes->put_EnterTime(kStart + k * 10 * kSecond));
            ComPtr<IShot> shot;
            ASSERT_EQ(S_OK, aiming->get_Shot(1, shot.put()));
            ASSERT_EQ(S_OK, shot->put_ShotTime(kStart + (k * 10 + 5) * kSecond));
            // Only the first aiming gets the case's phase; 0.5 keeps the second shot's phase
            // sound.
            ASSERT_EQ(S_OK, shot->put_Value(Bstr("_microphone_phase").get(),
                                            platform::com::Variant::fromDouble(k == 0 ? phase : 0.5).get()));
            ASSERT_EQ(S_OK, aimings->Add(aiming.get()));
        }
        const Bstr name((folder() / "phase.talvo").string());
        ASSERT_EQ(S_OK, document->put_FileName(name.get()));
        ASSERT_EQ(S_OK, document->Save());
        ASSERT_TRUE(data.Open(name.get()));
        // Without any recorded ids the checks below would pass without testing anything.
        ASSERT_FALSE(recorder.ids.empty());
        for (const std::u16string& id : recorder.ids) {
            const std::string text = html(id);
            // The lowercase text that non-finite values print as must appear nowhere on the page.
            EXPECT_EQ(text.find("inf"), std::string::npos) << platform::com::utf16ToUtf8(id) << ": " << text;
            EXPECT_EQ(text.find("nan"), std::string::npos) << platform::com::utf16ToUtf8(id) << ": " << text;
        }
        const SideSummary& summary = logic.summary().sides[0];
        EXPECT_TRUE(std::isfinite(summary.groupSize) && std::isfinite(summary.accuracy) &&
                    std::isfinite(summary.centreX) && std::isfinite(summary.centreY));
    }
    // The local recorder goes out of scope at the end of the test while the page lives on in the
    // fixture, so it is detached first.
    logic.page().setObserver(nullptr);
}

TEST_F(InfoViewLogicTest, BiathlonAndUnorderedPracticesLayTheirPageOut)
{
    struct Case {
        const char* name;
        const char* event;
        std::vector<PlannedShot> shots;
        std::vector<std::pair<std::u16string_view, std::string>> html;
        std::vector<std::pair<std::u16string_view, std::string>> display;
    };
    // The cases share the fixture and one file path, so each later open replaces the practice of
    // the case before it.
    const Case cases[] = {
        {"biathlon",
         "BTLN",
         {{10, -33000, 0, false, false, true, 1}, missedAt(20), {30, -33000, 0, false, false, true, 2}},
         {{u"idShotCount", "3"},
          {u"idResultInt", "20"},
          {u"idResultFractional", ""},
          {u"idAvgTimePerShot", "00:00:08"}},
         {{u"idTargetRow1", "none"},
          {u"idTargetStandingRow1", "block"},
          {u"idTargetProneRow1", "block"},
          {u"idResultFractionalTitle", "none"},
          {u"idResultIntCoinsidedRow", "none"},
          {u"idDiametralDispersionRow", "none"},
          {u"idAvgLenRow", "block"}}},
        {"unordered times",
         "AR10",
         {{10, 0, 0}, {30, 0, 0}, {20, 0, 0}},
         {{u"idDateTime", "n/a"},
          {u"idTotalShootingTime", "n/a"},
          {u"idAvgTimePerShot", "n/a"},
          {u"idStabilityOfTimeInterval", "n/a"},
          {u"idResultAverage", "10.900"}},
         {{u"idTargetRow1", "block"}, {u"idTargetStandingRow1", "none"}, {u"idStabilityOfTimeIntervalRow", "block"}}},
        {"all missed",
         "AR10",
         {missedAt(10), missedAt(20)},
         {{u"idShotCount", "2"}, {u"idResultInt", "0"}, {u"idResultAverage", "0.000 "}},
         {{u"idStatRow", "block"}, {u"idDiametralDispersionRow", "none"}, {u"idAvgLenRow", "none"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.event, c.shots);
        for (const auto& [id, text] : c.html) {
            EXPECT_EQ(text, html(id)) << platform::com::utf16ToUtf8(id);
        }
        for (const auto& [id, shown] : c.display) {
            EXPECT_EQ(shown, display(id)) << platform::com::utf16ToUtf8(id);
        }
    }
}

TEST_F(InfoViewLogicTest, ScriptInterfaceChangesThePracticeAndTellsOnlyTheOtherViews)
{
    // Without a practice every member does nothing but the tiles, which post the frame's commands.
    logic.UIShooterNameChange(u"Bob");
    logic.UISelectionChanged(nullptr);
    logic.UIStartPractice();
    logic.UIOpen();
    EXPECT_EQ((std::vector<int>{0x8004, 0xE101}), host.posted);
    EXPECT_EQ("block", display(u"idIntro"));

    open("AR10", {{10, 0, 0}, {20, 0, 0}});
    ComPtr<IShotCollection> shots;
    ComPtr<IShot> second;
    ASSERT_TRUE(data.GetMatchShots(shots));
    // Item 2 of the match shots is the shot at 20 s.
    ASSERT_EQ(S_OK, shots->get_Item(2, second.put()));
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<int> hints;
    };
    // The cases run in order against one practice: "the same name" sends no hint only because "a
    // new name" already set Bob.
    const Case cases[] = {
        {"a new name", [&] { logic.UIShooterNameChange(u"Bob"); }, {HintShooterName}},
        {"the same name", [&] { logic.UIShooterNameChange(u"Bob"); }, {}},
        {"comments", [&] { logic.UICommentChange(u"windy <gusts>"); }, {HintComments}},
        {"a selection", [&] { logic.UISelectionChanged(second.get()); }, {HintCurrentShot}},
        {"no selection", [&] { logic.UISelectionChanged(nullptr); }, {HintCurrentShot}},
        {"a double click on nothing", [&] { logic.UIDblClickShot(nullptr); }, {}},
        {"a double click",
         [&] { logic.UIDblClickShot(second.get()); },
         {HintCurrentShot, HintReplayQuery, HintReplayStart}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each action so each case sees only the hints its own action caused.
        other.received.clear();
        c.act();
        // Only other is checked: the logic is not told of changes it makes itself.
        EXPECT_EQ(c.hints, other.hints());
    }
    Bstr name;
    Bstr comments;
    EXPECT_TRUE(data.GetShooterName(name));
    EXPECT_TRUE(data.GetComments(comments));
    EXPECT_EQ(u"Bob", name.view());
    EXPECT_EQ(u"windy <gusts>", comments.view());
    // Every change made through the script interface marks the document modified.
    EXPECT_TRUE(data.IsModified());
}

TEST_F(InfoViewLogicTest, AnEditIsReportedWholeOnceTheDelayAfterEachKeyRelease)
{
    open("AR10", {{10, 0, 0}});
    // Opening fills the shooter-name field with the saved name.
    EXPECT_EQ("Ann", platform::com::utf16ToUtf8(logic.page().GetElement(u"idShooterName")->value));
    // Three keys typed quickly: three reports, each with the whole value, of which only the first changes it.
    for (const char16_t* typed : {u"AnnB", u"AnnBo", u"AnnBob"}) {
        logic.page().SetElementValue(u"idShooterName", typed);
        logic.OnKeyRelease(InfoViewLogic::Field::ShooterName);
        clock.advance(std::chrono::milliseconds(10));
    }
    // Releases at 0, 10 and 20 ms; the first report is due 100 ms after the first release.
    EXPECT_EQ(std::chrono::milliseconds(100), host.wake);
    other.received.clear();
    // The clock is at 30 ms after the loop, so this brings it to 99 ms, one short of the deadline.
    clock.advance(std::chrono::milliseconds(69)); // 99 ms after the first release
    logic.OnWake();
    EXPECT_TRUE(other.received.empty());
    clock.advance(std::chrono::milliseconds(1));
    // At 100 ms the report carries the field's whole current value, AnnBob, and the next wake
    // moves to 110 ms, after the second release.
    logic.OnWake();
    EXPECT_EQ(std::vector<int>{HintShooterName}, other.hints());
    EXPECT_EQ(std::chrono::milliseconds(110), host.wake);
    clock.advance(std::chrono::milliseconds(20));
    // At 120 ms the later reports fall due, but they carry the same value, so no further hint is
    // sent.
    logic.OnWake();
    EXPECT_EQ(std::vector<int>{HintShooterName}, other.hints());
    Bstr name;
    EXPECT_TRUE(data.GetShooterName(name));
    EXPECT_EQ(u"AnnBob", name.view());

    // Newlines and the trailing space must reach the document unchanged.
    logic.page().SetElementValue(u"idComments", u"line one\nline two ");
    logic.OnKeyRelease(InfoViewLogic::Field::Comments);
    // Advancing by exactly the delay is enough for the report to fall due.
    clock.advance(InfoViewLogic::kEditReportDelay);
    logic.OnWake();
    Bstr comments;
    EXPECT_TRUE(data.GetComments(comments));
    EXPECT_EQ(u"line one\nline two ", comments.view());
}

// Each batch lets the page's window lay itself out once instead of at every change.
TEST_F(InfoViewLogicTest, EveryUpdateWritesThePageInOneBatch)
{
    struct Recorder final : PageElements::Observer {
        void elementChanged(const std::u16string&, const PageElements::Element&) override
        {
            // Each change is counted inside or outside a batch, by whether changesBegin has been
            // seen without its changesEnd.
            ++(inBatch ? inside : outside);
        }
        void changesBegin() override
        {
            inBatch = true;
            ++batches;
        }
        void changesEnd() override { inBatch = false; }
        bool inBatch = false;
        int batches = 0;
        int inside = 0;
        int outside = 0;
    };
    const struct {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"open",
         [&] {
             open("AR10", {{10, 0, 0}, {20, 300, 0}});
         }},
        {"model",
         [&] {
             ASSERT_TRUE(
                 data.OpenModel(writeDocument(folder() / "model.talvo", "AR10", {{10, 0, 0}, {20, 0, 0}}).get()));
         }},
        {"a shot",
         [&] {
             ComPtr<IAiming> aiming = talvodata::testsupport::AimingBuilder("AR10").samples(300).shot().build();
             ComPtr<IShot> shot;
             ASSERT_EQ(S_OK, aiming->get_Shot(1, shot.put()));
             ASSERT_TRUE(data.AddShot(shot.get(), aiming.get()));
             // AddShot alone does not refresh the views; concluding the aiming through
             // UpdateAllViews does.
             data.UpdateAllViews(nullptr, HintConcludeAiming, AimingHint{aiming.get()});
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        Recorder recorder;
        logic.page().setObserver(&recorder);
        step.act();
        logic.page().setObserver(nullptr);
        // Each step yields exactly one batch, holding every change, and that batch is closed.
        EXPECT_EQ(1, recorder.batches);
        EXPECT_GT(recorder.inside, 0);
        EXPECT_EQ(0, recorder.outside);
        EXPECT_FALSE(recorder.inBatch);
    }
}

TEST_F(InfoViewLogicTest, AHiddenViewFillsItsPendingPartsOnceWhenShown)
{
    open("AR10", {{10, 0, 0}});
    // Only the host's visibility changes; the logic stays registered and keeps receiving updates.
    host.visible = false;
    const int layouts = host.layouts;
    ASSERT_TRUE(data.OpenModel(writeDocument(folder() / "model.talvo", "AR10", {{10, 0, 0}, {20, 0, 0}}).get()));
    ComPtr<IAiming> aiming = talvodata::testsupport::AimingBuilder("AR10").samples(300).shot().build();
    ComPtr<IShot> shot;
    ASSERT_EQ(S_OK, aiming->get_Shot(1, shot.put()));
    ASSERT_TRUE(data.AddShot(shot.get(), aiming.get()));
    data.UpdateAllViews(nullptr, HintConcludeAiming, AimingHint{aiming.get()});
    // No layout while hidden, and the model side still shows no shots.
    EXPECT_EQ(layouts, host.layouts);
    EXPECT_TRUE(logic.hasPendingUpdate());
    EXPECT_EQ(0, logic.summary().sides[1].shotCount);

    host.visible = true;
    // Once visible, one apply brings in both the model and the added shot with a single layout.
    EXPECT_TRUE(logic.ApplyPendingUpdate());
    EXPECT_EQ(layouts + 1, host.layouts);
    EXPECT_EQ(2, logic.summary().sides[0].shotCount);
    EXPECT_EQ(2, logic.summary().sides[1].shotCount);
    EXPECT_TRUE(logic.ApplyPendingUpdate());
    // Nothing is left pending, so a second apply lays nothing out.
    EXPECT_EQ(layouts + 1, host.layouts) << "applied once";

    // Before its page is loaded a view only remembers to refresh; loading fills it.
    InfoViewLogic late(host, module, options, clock);
    data.AddView(&late);
    data.UpdateAllViews(nullptr, HintModel);
    EXPECT_EQ(0, late.summary().sides[0].shotCount);
    late.PageLoaded();
    // Loading the page fills the summary from the data already open: the practice now has 2 shots.
    EXPECT_EQ(2, late.summary().sides[0].shotCount);
    EXPECT_EQ("Number of match shots", platform::com::utf16ToUtf8(late.titles()[0]));
    // titles() is indexed by row; rows 0 and 19 are checked.
    EXPECT_EQ("Control interval", platform::com::utf16ToUtf8(late.titles()[19]));
    // Removed before the local view goes out of scope, so data never holds a pointer to a
    // destroyed view.
    data.RemoveView(&late);
}

} // namespace
