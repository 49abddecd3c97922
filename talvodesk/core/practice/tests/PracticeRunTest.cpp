/*
 * Drives a PracticeRun through fake devices whose events reach it through a DeviceEventSink, then
 * checks what comes out. The outputs are hints recorded by two views, posts to a live poster,
 * calls on a recording frame, shots and pulse samples in the CTalvoData document, and practice
 * files in a catalog folder. The fixture builds these in declaration order: the document, then the
 * run built on it, then the sink built on the run. Each test calls start() to reset the document,
 * open a new practice and advise a fresh device before firing events. A manual clock fixes every
 * time stamp.
 */
#include "talvodesk/core/practice/PracticeRun.h"

#include "talvodesk/core/document/PulseLog.h"
#include "talvodesk/core/practice/DeviceEventSink.h"
#include "talvodesk/core/testing/FakeDevice.h"
#include "talvodesk/core/testing/RecordingFrame.h"
#include "talvodesk/core/testing/RecordingView.h"

#include "talvodata/tests/support/Events.h"

#include "interfaces/talvolink/DispIds.h"
#include "platform/com/Variant.h"
#include "platform/registry/tests/support/RegistryFixture.h"
#include "platform/time/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace talvodesk;
using namespace talvodesk::testsupport;
using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

// A fixed DATE the manual clock starts from. DATE counts days, so the tests add seconds as
// fractions of 86400.
constexpr DATE kNow = 46000.5;

class PracticeRunTest : public platform::registry::testing::RegistryFixture {
protected:
    PracticeRunTest()
    {
        // Saves put the catalog under HOME, as the expected path in the blocked-catalog case
        // shows. Pointing HOME at the fixture folder keeps every file the run writes inside it.
        setEnvironment("HOME", folder().c_str());
        std::filesystem::create_directories(catalog());
        // frameView is also handed to the run below, and hints sent through it skip it. Comparing
        // the two views therefore shows which hints went that way.
        data.AddView(&frameView);
        data.AddView(&view);
    }

    std::filesystem::path catalog() const { return folder() / "Talvo catalog"; }

    /// A new practice of the event with a device of that event advised; the hints so far are forgotten.
    FakeDevice& start(const char* event = "AR10", bool match = true, long subTarget = 0)
    {
        // Replacing the pointer destroys the previous fake, so a reference returned by an earlier
        // start must not be used after the next one.
        device = std::make_unique<FakeDevice>(event);
        device->advise(sink.get());
        // Reset comes before NewPractice so the document holds only this practice's aimings and
        // shots; the per-case counts below rely on that.
        data.Reset();
        EXPECT_TRUE(data.NewPractice(talvodata::testsupport::shippedEvent(event).get(), Bstr("Ann").get(), 0,
                                     Bstr("fake").get(), 12));
        run.Start(device.get(), match, subTarget);
        // Cleared after Start, so whatever Start itself hinted or posted is never part of a test's
        // expectations.
        view.received.clear();
        live.posts.clear();
        return *device;
    }

    // Counts the shots in the document's match collection, or in its sighting collection when
    // match is false.
    long countOf(bool match)
    {
        ComPtr<IShotCollection> shots;
        LONG count = 0;
        EXPECT_TRUE(match ? data.GetMatchShots(shots) : data.GetSightingShots(shots));
        EXPECT_EQ(S_OK, shots->get_Count(&count));
        return count;
    }

    platform::time::ManualClock clock{kNow};
    RecordingFrame frame;
    RecordingLivePoster live;
    RecordingView frameView;
    RecordingView view;
    COptions options;
    // The recording frame is the document's frame, so saves, status texts and saved-elsewhere
    // notices all show up in frame.calls.
    CTalvoData data{{&frame, nullptr, nullptr, {}}};
    PracticeRun run{{data, options, clock, &frameView, &live}};
    // Built on run, so it must be declared after it. Every event a fake device fires reaches the
    // run through this sink's Invoke.
    ComPtr<DeviceEventSink> sink = platform::com::makeComObject<DeviceEventSink>(run);
    std::unique_ptr<FakeDevice> device;
};

TEST_F(PracticeRunTest, WholeAimingsSendTheirHintsAndLiveDataInOrder)
{
    FakeDevice& fake = start();
    (void)fake.aiming(/*before=*/20, /*shots=*/1, /*batch=*/10);
    (void)fake.aiming(20, 1, 10);
    // The second aiming's list is the first one with one extra value in front. frameView gets the
    // same values with every 11 left out.
    const std::vector<int> expected{10, 11, 11, 12, 4, 11, 13, 14, 4, 10, 11, 11, 12, 4, 11, 13, 14};
    EXPECT_EQ(expected, view.hints());
    // The frame's own view sent the coordinates: it hears everything else.
    EXPECT_EQ((std::vector<int>{10, 12, 4, 13, 14, 4, 10, 12, 4, 13, 14}), frameView.hints());
    const std::vector<std::string> posts{"state 1", "state 2",   "points 10", "points 10",
                                         "shot",    "points 40", "state 3",   "state 4"};
    // Only the first eight of the sixteen posts are compared.
    ASSERT_EQ(16u, live.posts.size());
    EXPECT_EQ(posts, std::vector<std::string>(live.posts.begin(), live.posts.begin() + 8));
    EXPECT_EQ(2, countOf(true));
    // One match shot per aiming moves the automatic-save counter to 2, even though this test
    // changes no save options.
    EXPECT_EQ(2, run.AutoSaveCounter());
    EXPECT_TRUE(data.IsModified());
    EXPECT_EQ(nullptr, run.CurrentAiming());
    run.Stop();
    // Stopping the run adds a final state post after all the aiming posts.
    EXPECT_EQ("state 5", live.posts.back());
}

TEST_F(PracticeRunTest, AnUnseenAimingIsStartedAndTheCurrentOneConcludedFirst)
{
    struct Case {
        const char* name;
        bool otherCurrent;
        int event; // 0 coordinates, 1 shot, 2 conclusion
        std::vector<int> hints;
    };
    // In the "after another" cases, the list starts with the value the plain conclusion case ends
    // with. The current aiming is concluded before the unseen one is started.
    const Case cases[] = {
        {"coordinates", false, 0, {10, 11}}, {"coordinates after another", true, 0, {13, 10, 11}},
        {"shot", false, 1, {10, 12, 4}},     {"shot after another", true, 1, {13, 10, 12, 4}},
        {"conclusion", false, 2, {10, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDevice& fake = start();
        if (c.otherCurrent) {
            fake.startAiming(fake.newAiming().get());
            // Clearing here keeps the first aiming's own start hints out of the comparison.
            view.received.clear();
        }
        ComPtr<IAiming> unseen = fake.newAiming();
        if (c.event == 0) {
            fake.coordinates(unseen.get(), 5);
        } else if (c.event == 1) {
            (void)fake.shot(unseen.get());
            EXPECT_EQ(1, countOf(true)) << "the aiming is in the document";
        } else {
            fake.conclude(unseen.get());
        }
        EXPECT_EQ(c.hints, view.hints());
        run.Stop();
    }
}

TEST_F(PracticeRunTest, MatchModeFollowsTheAimingUntilItsFirstShot)
{
    FakeDevice& fake = start("AR10", /*match=*/false);
    ComPtr<IAiming> aiming = fake.newAiming();
    ComPtr<IAimingAttr> attributes;
    ASSERT_EQ(S_OK, aiming->get_Attr(attributes.put()));
    VARIANT_BOOL match = VARIANT_TRUE;
    // Because the run was started in sighting mode, the aiming is stamped as not a match when it
    // starts.
    fake.startAiming(aiming.get());
    EXPECT_EQ(S_OK, attributes->get_Match(&match));
    EXPECT_EQ(VARIANT_FALSE, match);
    run.SetMatchMode(true);
    // No shot has been fired yet, so the mode switched above is applied to the aiming at this
    // coordinates event.
    fake.coordinates(aiming.get(), 3);
    EXPECT_EQ(S_OK, attributes->get_Match(&match));
    EXPECT_EQ(VARIANT_TRUE, match);
    (void)fake.shot(aiming.get());
    run.SetMatchMode(false);
    fake.coordinates(aiming.get(), 3);
    EXPECT_EQ(S_OK, attributes->get_Match(&match));
    EXPECT_EQ(VARIANT_TRUE, match) << "after the first shot the mode no longer changes the aiming";
    LONG coefficient = 0;
    EXPECT_EQ(S_OK, attributes->get_FCoefficient(&coefficient));
    EXPECT_EQ(12, coefficient);
}

TEST_F(PracticeRunTest, AutomaticSavingFiresWhenTheCounterReachesOrPassesTheMark)
{
    struct Case {
        int shotsPerAiming;
        int aimings;
        int expectedSaves;
    };
    // With three shots an aiming the counter reads 3, 6, 9, 12: equality with 10 is never met.
    for (const Case c : {Case{1, 9, 0}, Case{1, 25, 2}, Case{3, 8, 2}}) {
        SCOPED_TRACE(c.shotsPerAiming);
        options.enableAutoSaveAfterShot = 1;
        // Set again before each start with a mark of 10. One shot an aiming then saves twice in 25
        // aimings and never in 9, and three shots an aiming save twice in 8 aimings.
        options.autoSaveAfterShot = 10;
        FakeDevice& fake = start("SP2");
        // Calls made while starting are dropped, so only saves caused by the shots are counted.
        frame.calls.clear();
        run.SetMatchMode(false);
        (void)fake.aiming(10, 2, 10); // Sighting shots never count.
        run.SetMatchMode(true);
        for (int i = 0; i < c.aimings; ++i) {
            (void)fake.aiming(10, c.shotsPerAiming, 10);
        }
        // Each save shows up as one frame call equal to this string, so counting that string
        // counts the saves.
        EXPECT_EQ(c.expectedSaves, std::count(frame.calls.begin(), frame.calls.end(), "begin 32841"));
        run.Stop();
    }
    // The last save wrote the practice under a unique name in the catalog; it loads back as it was saved.
    std::vector<std::filesystem::path> files;
    // The catalog under the fixture's HOME must hold at least one saved practice.
    for (const auto& entry : std::filesystem::directory_iterator(catalog())) {
        files.push_back(entry.path());
    }
    ASSERT_FALSE(files.empty());
    Bstr saved;
    // After an automatic save, the document's file name is the catalog file it wrote. That file is
    // opened into a separate document for comparison.
    ASSERT_TRUE(data.GetFileName(saved));
    CTalvoData loaded;
    ASSERT_TRUE(loaded.Open(saved.get()));
    ComPtr<IShotCollection> before;
    ComPtr<IShotCollection> after;
    ASSERT_TRUE(loaded.GetShots(after));
    ASSERT_TRUE(data.GetShots(before));
    LONG savedCount = 0;
    LONG loadedCount = 0;
    EXPECT_EQ(S_OK, after->get_Count(&loadedCount));
    EXPECT_EQ(S_OK, before->get_Count(&savedCount));
    // 3 shots times 8 aimings gives 24 match shots, plus the 2 sighting shots, for 26.
    EXPECT_EQ(3 * 8 + 2, loadedCount) << "the practice of the last case, saved after its 8th aiming";
    EXPECT_EQ(savedCount, loadedCount);
    // Shot items are numbered from 1, and each breach position must come back exactly after the
    // round trip.
    for (LONG i = 1; i <= loadedCount; ++i) {
        ComPtr<IShot> a;
        ComPtr<IShot> b;
        ASSERT_EQ(S_OK, before->get_Item(i, a.put()));
        ASSERT_EQ(S_OK, after->get_Item(i, b.put()));
        float ax = 0, ay = 0, bx = 0, by = 0;
        EXPECT_EQ(S_OK, a->Breach(&ax, &ay));
        EXPECT_EQ(S_OK, b->Breach(&bx, &by));
        EXPECT_EQ(ax, bx);
        EXPECT_EQ(ay, by);
    }
}

TEST_F(PracticeRunTest, AShotOrAnAutomaticSaveThatFailsOrGoesElsewhereIsShownOnTheStatusLine)
{
    // A plain file named blocked makes every folder below it impossible to create, which the
    // blocked-catalog case relies on.
    const std::filesystem::path blocked = folder() / "blocked";
    std::ofstream(blocked) << "a file where a folder should be";
    // No folder named gone is ever created, so a practice file set to this path cannot be written
    // where it names.
    const std::filesystem::path gone = folder() / "gone" / "ann.talvo";
    struct Case {
        const char* name;
        const char* deviceEvent; // The practice is of AR10.
        std::filesystem::path home;
        std::filesystem::path own; // The practice's file; empty for none.
        long matchShots;
        std::string status; // Empty: nothing on the status line. "%copy" stands for the catalog's copy.
        bool toldAtStop;    // The status line's message comes in a box once the practice stops.
    };
    const Case cases[] = {
        {"shot and save", "AR10", folder(), {}, 1, "", false},
        {"shot of another event", "AP10", folder(), {}, 0, "The shot could not be added to the practice.", false},
        {"catalog folder blocked",
         "AR10",
         blocked / "home",
         {},
         1,
         "Unable to save the file. The catalog folder \"" + (blocked / "home" / "Talvo catalog").string() +
             "/\" cannot be made: a file is in the way.",
         false},
        {"own folder gone", "AR10", folder(), gone, 1,
         "The practice could not be saved to \"" + gone.string() +
             "\": the folder no longer exists.\nIt was saved as \"%copy\" instead.",
         true},
    };
    options.enableAutoSaveAfterShot = 1;
    // A mark of one saves after every match shot, so each case's single shot can cause one save at
    // most.
    options.autoSaveAfterShot = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The catalog follows HOME, which the blocked case moves to a folder under the blocked
        // file.
        setEnvironment("HOME", c.home.c_str());
        (void)start();
        // An empty path gives the practice no file of its own. The last case names a file in a
        // folder that does not exist.
        ASSERT_EQ(S_OK, data.document()->put_FileName(Bstr(c.own.string()).get()));
        // A second device of the case's event shares the sink, so the AP10 case sends a shot of
        // another event into the AR10 practice.
        FakeDevice shooter(c.deviceEvent);
        shooter.advise(sink.get());
        frame.calls.clear();
        (void)shooter.aiming(10, 1, 10);
        EXPECT_EQ(c.matchShots, countOf(true));
        Bstr copy;
        ASSERT_TRUE(data.GetFileName(copy));
        std::string message = c.status;
        // The catalog copy's name is known only after the save, so it is taken from the document's
        // file name now; 5 is the length of "%copy".
        if (const auto at = message.find("%copy"); at != std::string::npos) {
            message.replace(at, 5, copy.toUtf8());
        }
        std::string status = message;
        // The status line shows the message on one line, with newlines turned into spaces. The box
        // shown at Stop keeps the newlines.
        std::replace(status.begin(), status.end(), '\n', ' ');
        std::vector<std::string> shown;
        std::copy_if(frame.calls.begin(), frame.calls.end(), std::back_inserter(shown),
                     [](const std::string& call) { return call.starts_with("status "); });
        EXPECT_EQ(status.empty() ? std::vector<std::string>{} : std::vector<std::string>{"status " + status}, shown);
        if (!shown.empty()) {
            EXPECT_EQ(shown.back(), frame.calls.back()) << "no later save puts its own text over it";
        }
        run.Stop();
        // The saved-elsewhere box appears only at Stop, and the second Stop below must not show it
        // again.
        const auto told = std::count(frame.calls.begin(), frame.calls.end(), "saved elsewhere " + message);
        EXPECT_EQ(c.toldAtStop ? 1 : 0, told);
        run.Stop();
        EXPECT_EQ(told, std::count(frame.calls.begin(), frame.calls.end(), "saved elsewhere " + message)) << "once";
    }
}

TEST_F(PracticeRunTest, TriggerReadingsReachTheViewsOnlyForAPositiveCountAndAreCapped)
{
    struct Case {
        long count;
        std::size_t readings; // 0: no hint at all
    };
    FakeDevice& fake = start();
    // Every reading is 7, so the hook can check that the last delivered reading came from the
    // device in every case.
    fake.triggerReadings.assign(5000, 7);
    // Zero and negative counts send nothing and 3 sends 3. Both 5000 and the largest LONG are cut
    // to 4096.
    for (const Case c : {Case{0, 0}, Case{-3, 0}, Case{3, 3}, Case{5000, 4096}, Case{0x7FFFFFFF, 4096}}) {
        SCOPED_TRACE(c.count);
        view.received.clear();
        fake.triggerIndexes.clear();
        // The hook runs while the hint is being delivered, so the payload is checked at that
        // moment.
        view.hook = [&](const ReceivedHint& hint) { EXPECT_EQ(7, hint.payload.get<TriggerHint>()->readings.back()); };
        fake.triggerCount(c.count);
        view.hook = nullptr;
        if (c.readings == 0) {
            EXPECT_TRUE(view.received.empty());
            continue;
        }
        ASSERT_EQ(1u, view.received.size());
        EXPECT_EQ(HintTrigger, view.received[0].hint);
        EXPECT_EQ(c.readings, view.received[0].payload.get<TriggerHint>()->readings.size());
        // The device is asked for readings from index 1 up to the delivered count, so indexes
        // start at 1.
        EXPECT_EQ(1, fake.triggerIndexes.front());
        EXPECT_EQ(static_cast<long>(c.readings), fake.triggerIndexes.back());
    }
}

TEST_F(PracticeRunTest, AFlatTriggerChannelIsDroppedAtConclusion)
{
    // The trigger channel holds 100, 100, 100 + span, 100. A spread of 0 or 5 drops the channel at
    // conclusion, and a spread of 6 keeps it.
    for (const long span : {0L, 5L, 6L}) {
        SCOPED_TRACE(span);
        FakeDevice& fake = start();
        ComPtr<IAiming> aiming = fake.newAiming();
        ComPtr<IAimingTrace> trace;
        ASSERT_EQ(S_OK, aiming->get_Trace(trace.put()));
        fake.startAiming(aiming.get());
        fake.coordinates(aiming.get(), 4);
        LONG channel = 0;
        ASSERT_EQ(S_OK, trace->AddUserData(Bstr("_trigger").get(), &channel));
        for (LONG i = 0; i < 4; ++i) {
            EXPECT_EQ(S_OK, trace->put_UserData(channel, i, 100 + (i == 2 ? span : 0)));
        }
        fake.conclude(aiming.get());
        // The channel index is read back by name, and an index above zero means the channel
        // survived conclusion.
        EXPECT_EQ(S_OK, trace->GetUserData(Bstr("_trigger").get(), &channel));
        EXPECT_EQ(span > 5, channel > 0);
        run.Stop();
    }
}

TEST_F(PracticeRunTest, PulseIsLoggedInMatchModeWithoutRepeatsAndKeptOnShots)
{
    FakeDevice& fake = start("AR10", /*match=*/false);
    fake.pulse(70);
    // In sighting mode nothing is logged, but the shot still carries the last pulse as a 16-bit
    // integer under "_pulse".
    ComPtr<IAiming> sighting = fake.aiming(10, 1, 10);
    EXPECT_EQ(0, data.GetPulseCount()) << "sighting mode logs nothing";
    ComPtr<IShot> shot;
    ASSERT_EQ(S_OK, sighting->get_Shot(1, shot.put()));
    platform::com::Variant value;
    EXPECT_EQ(S_OK, shot->get_Value(Bstr("_pulse").get(), value.put()));
    EXPECT_EQ(VT_I2, value.type());
    EXPECT_EQ(70, value.get().iVal);

    run.SetMatchMode(true);
    fake.pulse(72); // No match shot yet: not logged.
    EXPECT_EQ(0, data.GetPulseCount());
    (void)fake.aiming(10, 1, 10); // The first match shot logs the pulse known then.
    // One second later, the repeated 72 adds no sample and 75 adds the second one. Its time stamp
    // is kNow plus 1/86400 of a day.
    clock.advance(std::chrono::seconds(1));
    for (const long pulse : {72L, 72L, 75L}) {
        fake.pulse(pulse);
    }
    ASSERT_EQ(2, data.GetPulseCount());
    DATE time = 0;
    long pulse = 0;
    // Samples are indexed from 0, so index 1 is the second sample and index 2 is past the end.
    ASSERT_TRUE(data.GetPulseSample(1, time, pulse));
    EXPECT_EQ(75, pulse);
    EXPECT_DOUBLE_EQ(kNow + 1.0 / 86400.0, time);
    EXPECT_FALSE(data.GetPulseSample(2, time, pulse));
}

TEST_F(PracticeRunTest, HeartBeatsGoToTheCurrentAimingAndToEveryView)
{
    FakeDevice& fake = start();
    fake.heartBeat(1.0, 2.0); // No aiming: only told.
    ComPtr<IAiming> aiming = fake.newAiming();
    fake.startAiming(aiming.get());
    view.received.clear();
    frameView.received.clear();
    std::vector<std::pair<DATE, DATE>> told;
    view.hook = [&](const ReceivedHint& hint) {
        EXPECT_EQ(HintHeartBeat, hint.hint);
        const auto* beat = hint.payload.get<HeartBeatHint>();
        told.emplace_back(beat->earliest, beat->latest);
    };
    fake.heartBeat(3.0, 3.5);
    fake.heartBeat(5.0, 4.0); // Ends before it starts: told, not logged.
    view.hook = nullptr;
    EXPECT_EQ((std::vector<std::pair<DATE, DATE>>{{3.0, 3.5}, {5.0, 4.0}}), told);
    ComPtr<IAimingAttr> attributes;
    ASSERT_EQ(S_OK, aiming->get_Attr(attributes.put()));
    // Only the 3.0 to 3.5 beat is logged on the aiming. The first beat came before any aiming, and
    // the last ends before it starts.
    EXPECT_EQ(1, GetPulseSampleCount(attributes.get()));
    DATE earliest = 0;
    DATE latest = 0;
    EXPECT_TRUE(GetPulseMinMax(attributes.get(), 0, earliest, latest));
    EXPECT_EQ(std::make_pair(3.0, 3.5), std::make_pair(earliest, latest));
    // All three beats are posted live, including the one before any aiming.
    EXPECT_EQ(3, std::count(live.posts.begin(), live.posts.end(), "heartbeat"));
    EXPECT_TRUE(frameView.received.empty()) << "the frame sent the beats";
}

TEST_F(PracticeRunTest, AimingEventsAreIgnoredOutsideAPracticeAndAShootingWindow)
{
    FakeDevice& fake = start();
    // A closed shooting window drops aiming events while the practice is running.
    run.SetShootingWindowOpen(false);
    (void)fake.aiming(10, 1, 10);
    EXPECT_TRUE(view.received.empty());
    // After Stop the same events are dropped because no practice is running; only the pulse still
    // reaches the views.
    run.Stop();
    live.posts.clear();
    (void)fake.aiming(10, 1, 10);
    fake.pulse(80);
    EXPECT_EQ(std::vector<int>{HintPulse}, view.hints()) << "the pulse is handled always";
    EXPECT_TRUE(live.posts.empty());
    EXPECT_EQ(0, countOf(true));
}

TEST_F(PracticeRunTest, EventRulesSetTheAimingsSubTargetAndSeriesTimes)
{
    // Biathlon with sub-target 2, on a device that has a light.
    FakeDevice& biathlon = start("BTLN", true, /*subTarget=*/2);
    biathlon.semaphoreAvailable = true;
    ComPtr<IAiming> aiming = biathlon.newAiming();
    biathlon.startAiming(aiming.get());
    ComPtr<IAimingAttr> attributes;
    ASSERT_EQ(S_OK, aiming->get_Attr(attributes.put()));
    LONG subTarget = 0;
    EXPECT_EQ(S_OK, attributes->get_SubTarget(&subTarget));
    EXPECT_EQ(2, subTarget);
    // By the time the aiming has started, the device has received exactly one light command,
    // SemaphoreOff.
    EXPECT_EQ(std::vector<enumSemaphoreMode>{SemaphoreOff}, biathlon.semaphores);
    run.Stop();

    FakeDevice& timed = start("SP2");
    // A minute passes before green, so the series start is kNow plus 60/86400 of a day.
    clock.advance(std::chrono::minutes(1));
    run.SemaphoreGreen(); // The device has no light: the series still starts now.
    EXPECT_TRUE(timed.semaphores.empty());
    const DATE green = kNow + 60.0 / 86400.0;
    EXPECT_DOUBLE_EQ(green, run.SeriesStartTime());
    aiming = timed.newAiming();
    timed.startAiming(aiming.get());
    ASSERT_EQ(S_OK, aiming->get_Attr(attributes.put()));
    DATE startTime = 0;
    DATE enterTime = 0;
    EXPECT_EQ(S_OK, attributes->get_StartTime(&startTime));
    EXPECT_EQ(S_OK, attributes->get_EnterTime(&enterTime));
    EXPECT_DOUBLE_EQ(green, startTime);
    // A new aiming in the series takes the green time as both its start time and its enter time.
    EXPECT_DOUBLE_EQ(green, enterTime);
}

TEST_F(PracticeRunTest, EventsWithArgumentsThatDoNotFitChangeNothing)
{
    (void)start();
    // Too few arguments, too many, and a number where the aiming belongs.
    const std::pair<DISPID, UINT> cases[] = {
        {DISPID_TALVODEVICEEVENTS_STARTAIMING, 0},
        {DISPID_TALVODEVICEEVENTS_STARTAIMING, 1},
        {DISPID_TALVODEVICEEVENTS_STARTAIMING, 2},
        {DISPID_TALVODEVICEEVENTS_NEWCOORDINATES, 2},
        {DISPID_TALVODEVICEEVENTS_NEWCOORDINATES, 3},
        {DISPID_TALVODEVICEEVENTS_SHOT, 3},
        {DISPID_TALVODEVICEEVENTS_SHOT, 4},
        {DISPID_TALVODEVICEEVENTS_CONCLUDEAIMING, 2},
        {DISPID_TALVODEVICEEVENTS_FINALCONCLUDEAIMING, 0},
        {DISPID_TALVODEVICEEVENTS_FINALCONCLUDEAIMING, 2},
        {DISPID_TALVODEVICEEVENTS_PULSECHANGED, 1},
        {DISPID_TALVODEVICEEVENTS_TRIGGER, 3},
        {DISPID_TALVODEVICEEVENTS_HEARTBEAT, 2},
        {DISPID_TALVODEVICEEVENTS_HEARTBEAT, 4},
    };
    // Every argument is the integer 1, so even a case with the right count fails where an aiming
    // object is expected.
    for (const auto& [id, count] : cases) {
        SCOPED_TRACE(testing::Message() << "DISPID " << id << ", " << count << " arguments");
        std::vector<VARIANT> arguments(count);
        for (VARIANT& argument : arguments) {
            argument.vt = VT_I4;
            argument.lVal = 1;
        }
        DISPPARAMS params;
        params.rgvarg = arguments.data();
        params.cArgs = count;
        // Malformed calls still answer S_OK, yet the views and the live poster must stay
        // untouched.
        EXPECT_EQ(S_OK, sink->Invoke(id, IID{}, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr));
    }
    EXPECT_TRUE(view.received.empty());
    EXPECT_TRUE(live.posts.empty());
    // Only a call with no parameters at all is refused, with E_INVALIDARG.
    EXPECT_EQ(E_INVALIDARG, sink->Invoke(DISPID_TALVODEVICEEVENTS_SHOT, IID{}, 0, DISPATCH_METHOD, nullptr, nullptr,
                                         nullptr, nullptr));
}

} // namespace
